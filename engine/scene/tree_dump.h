// The tree dump: the object tree of a world as text, with every component's reflected
// fields and their current values, for the command line and for test failure messages.
#pragma once

#include <iosfwd>
#include <string>

namespace td {

class World;
class SceneObject;

// One object per line, indented by depth: name, tag, layer, active flag (and "kept" for objects
// kept across scenes), then its transform and each component with its fields, e.g.
//
//   Canvas [tag Untagged, layer 5, active]
//     transform position [0.0, 0.0, 0.0] rotation [0.0, 0.0, 0.0] scale [1.0, 1.0, 1.0]
//     Text
//       text = "CASH: "
//       target = "Canvas/Pause"
//     Pause [tag Untagged, layer 5, inactive]
//
// Values use the scene file forms; references show as paths, null or "<destroyed>".
void describe_tree(std::ostream& out, const World& world);
std::string describe_tree(const World& world);

}  // namespace td
