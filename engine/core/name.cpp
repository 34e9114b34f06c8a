// The process-wide table behind NameId. Names are only added while classes register or scenes
// bind, never per frame.
#include "engine/core/name.h"

#include <deque>
#include <unordered_map>

namespace td {
namespace {

struct NameTable {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::deque<std::string> texts{std::string()};  // id 0 is the invalid name
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids;
};

NameTable& table() {
    static NameTable t;
    return t;
}

}  // namespace

NameId NameId::intern(std::string_view text) {
    auto& t = table();
    if (auto it = t.ids.find(text); it != t.ids.end()) return NameId(it->second);
    auto id = static_cast<std::uint32_t>(t.texts.size());
    t.texts.emplace_back(text);
    t.ids.emplace(t.texts.back(), id);
    return NameId(id);
}

NameId NameId::find(std::string_view text) {
    auto& t = table();
    if (auto it = t.ids.find(text); it != t.ids.end()) return NameId(it->second);
    return NameId();
}

const std::string& NameId::text() const {
    return table().texts[value_];
}

}  // namespace td
