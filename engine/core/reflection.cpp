// The class registry and lookups on class descriptions.
#include "engine/core/reflection.h"

#include <algorithm>
#include <iterator>

#include "engine/core/component.h"

namespace td {

namespace {
std::uint64_t reflected_write_count = 0;
}  // namespace

std::uint64_t reflected_writes() {
    return reflected_write_count;
}
void note_reflected_write() {
    ++reflected_write_count;
}

// The assertion ties the names to FieldValue, and reflection.h ties that to ValueKind, so a kind
// added without a name here does not compile.
const char* to_string(ValueKind kind) {
    static constexpr const char* kNames[] = {"bool", "int",   "float", "string", "vec2",
                                             "vec3", "color", "quat",  "object", "component"};
    static_assert(std::size(kNames) == std::variant_size_v<FieldValue>);
    const auto index = static_cast<std::size_t>(kind);
    return index < std::size(kNames) ? kNames[index] : "?";
}

const char* to_string(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "none";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
    }
    return "?";
}

// The index pairs an id with a position in ops: with entries (3, 0) and (7, 2), id 7 gives ops[2].
// Delayed calls keep the returned pointer, so ops must not change once the class is registered.
const OpInfo* ClassInfo::find_op(NameId id) const {
    auto it = std::lower_bound(op_index.begin(), op_index.end(), id,
                               [](const auto& entry, NameId key) { return entry.first < key; });
    if (it == op_index.end() || it->first != id) return nullptr;
    return &ops[it->second];
}

// Looks the name up without interning it, so asking for unknown names does not grow the name
// table.
const OpInfo* ClassInfo::find_op(std::string_view op_name) const {
    NameId id = NameId::find(op_name);
    return id.valid() ? find_op(id) : nullptr;
}

// The first field of a name is found, whereas for operations the last one listed counts.
const FieldInfo* ClassInfo::find_field(std::string_view field_name) const {
    for (auto& f : fields)
        if (f.name == field_name) return &f;
    return nullptr;
}

ClassRegistry& ClassRegistry::global() {
    static ClassRegistry registry;
    return registry;
}

const ClassInfo& ClassRegistry::finish(std::unique_ptr<ClassInfo> info) {
    // A later description of the same name (a derived class re-listing a base operation) wins.
    for (std::size_t i = 0; i < info->ops.size(); ++i) {
        // If ops 0 and 1 share an id, its one index entry ends up at 1; both stay in ops. The
        // search is linear because the index is sorted only after this loop.
        auto id = info->ops[i].id;
        auto it = std::find_if(info->op_index.begin(), info->op_index.end(),
                               [&](auto& e) { return e.first == id; });
        if (it != info->op_index.end())
            it->second = i;
        else
            info->op_index.emplace_back(id, i);
    }
    std::sort(info->op_index.begin(), info->op_index.end());
    // Checked before any table changes, so a refused class leaves the registry as it was. The same
    // type added twice does not get here, as add() returns the existing entry.
    if (by_name_.count(info->name))
        throw std::logic_error("two component classes share the name " + info->name);
    // Stays valid after the move below: the description lives on the heap, and a growing classes_
    // moves only the owning pointers.
    const ClassInfo* raw = info.get();
    by_name_.emplace(raw->name, raw);
    by_type_.emplace(raw->type, raw);
    classes_.push_back(std::move(info));
    return *raw;
}

// Matches the exact type, so an unregistered class derived from a registered one throws.
const ClassInfo& registered_class(const std::type_info& type) {
    if (const ClassInfo* info = ClassRegistry::global().find(std::type_index(type))) return *info;
    throw std::logic_error("component class is not registered: " + std::string(type.name()));
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    // This map has no transparent hash, so the lookup needs a real std::string.
    auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassRegistry::all() const {
    std::vector<const ClassInfo*> out;
    for (auto& c : classes_) out.push_back(c.get());
    // Names are unique, so the result does not depend on the order of registration.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

}  // namespace td
