// The object tree dump, written through the class registry's field descriptions.
#include "engine/scene/tree_dump.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "engine/core/world.h"
#include "engine/scene/field_value.h"

namespace td {

namespace {

// Vectors and rotations in the form of field values.
std::string text_of(FieldValue v) {
    return value_text(format_value(v));
}

// Writes the object, then its components, then its children at depth + 1, so output is parent
// first. The same live set goes down the whole recursion for reading reference fields.
void describe(std::ostream& out, const SceneObject& o, int depth, const LiveSet& live) {
    const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
    out << pad << o.name() << " [tag " << o.tag() << ", layer " << o.layer() << ", "
        << (o.active_self() ? "active" : "inactive");
    // Only an object whose own flag is on gets this note, since otherwise "active" would mislead.
    // One switched off itself just reads "inactive", whatever its parents do.
    if (o.active_self() && !o.active_in_hierarchy() && o.parent() && !o.parent()->active_in_hierarchy())
        out << " (parent inactive)";
    if (o.persistent()) out << ", kept";
    if (o.destroyed()) out << ", destroyed";
    out << "]\n";
    const Transform& t = o.transform();
    out << pad << "  transform position " << text_of(t.local_position()) << " rotation "
        << text_of(t.local_rotation()) << " scale " << text_of(t.local_scale()) << "\n";
    for (auto& c : o.components()) {
        // Destroyed components are left out, whereas a destroyed object is still printed and
        // marked.
        if (c->destroyed()) continue;
        out << pad << "  " << c->class_info().name << (c->enabled() ? "" : " (disabled)") << "\n";
        // A static field is repeated under each component of its class, with the suffix showing
        // that the value is shared.
        for (const FieldInfo& f : c->class_info().fields)
            out << pad << "    " << f.name << " = " << value_text(read_field_value(f, c.get(), &live))
                << (f.is_static ? "  (static)" : "") << "\n";
    }
    for (const SceneObject* child : o.children()) describe(out, *child, depth + 1, live);
}

}  // namespace

void describe_tree(std::ostream& out, const World& world) {
    // Built once before the walk, so all roots are read against one set.
    const LiveSet live(world);
    for (const SceneObject* root : world.roots()) describe(out, *root, 0, live);
}

std::string describe_tree(const World& world) {
    std::ostringstream out;
    describe_tree(out, world);
    return out.str();
}

}  // namespace td
