// The --size argument of `touchdown shot`; in the lean binary too, so a bad size is refused before
// the window program is started.
#include "apps/touchdown/shot.h"

#include <charconv>

namespace touchdown {

bool parse_size(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const auto number = [](std::string_view s, int& v) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return !s.empty() && ec == std::errc() && end == s.data() + s.size() && v >= 16 && v <= 4096;
    };
    return number(std::string_view(text).substr(0, x), width) &&
           number(std::string_view(text).substr(x + 1), height);
}

}  // namespace touchdown
