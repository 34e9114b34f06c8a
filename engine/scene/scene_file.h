// Scene files: JSON descriptions of a scene's objects, their components and field values, with
// prefab includes. The reader knows component classes only through the class registry.
//
//   { "scene": "Menu",
//     "objects": [
//       { "name": "Canvas", "tag": "Untagged", "layer": 5, "active": true,
//         "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1], "keep_across_scenes": false,
//         "components": [ { "class": "Text", "enabled": true, "fields": { "text": "CASH: " } } ],
//         "children": [ ... ] },
//       { "prefab": "mission_ui", "name": "UI", "position": [0, 0, 0],
//         "overrides": { "Pause/Resume": { "active": false, "components": { "Text": { "text": "x" } } } } } ]
//         }
//
// Rotations are Euler degrees. Field values take the forms listed in field_value.h; a field the
// file does not set keeps its default from code. Reference paths are read after every object
// exists, so they may point forwards and into prefab instances:
//   - in a scene file, a path starts at the scene's root objects ("Canvas/Pause");
//   - in a prefab file, a path starts at the prefab instance ("Pause/Resume"; "." is the
//     instance itself), so it stays right whatever the instance is named;
//   - a leading "/" starts at the scene's root objects from either kind of file.
// A value always resolves in the scope of the file it is written in: an override in a scene file
// reads its paths from the scene's roots.
//
// Prefabs (content/prefabs/NAME.json) hold one object, or a list under "objects" that is placed
// under a new object named after the include. An include takes "name", "tag", "layer", "active",
// the transform keys and "keep_across_scenes" for the instance root, plus "overrides" keyed by
// paths inside the prefab ("" or "." for the root). An override (and the include itself) may set
// "active", "tag", "layer", the transform keys, "components" ({ClassName: {field: value}} for the
// first component of that class there; "enabled" sets the component's enabled flag unless the
// class has a field of that name), "add_components" (a list like "components" of an object) and
// "children" (more objects). Prefabs may include prefabs; a cycle is an error. A prefab name may
// reach into a subfolder ("fields/runway") but never out of the prefab folder: an absolute path or
// a ".." part is an error.
//
// Every error is a SceneError naming the file (and the files that included it), the object path,
// the component class and the field where they apply, and what was wrong. Unknown keys, classes
// and fields are errors, never skipped.
#pragma once

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_manager.h"

namespace td {

class World;

// A scene whose build reads `file` at load time (so edits show on the next load). The name is
// the file's "scene" value, or the file's stem when the file cannot be read now (the build then
// reports why).
SceneDef scene_from_file(std::filesystem::path file, std::filesystem::path prefab_dir);

// The scene list of `content_dir`/scenes/index.json:
//   {"scenes": [{"name": "Start", "file": "start.json"}, ...]}
// Files are relative to the scenes folder (absolute paths and ".." parts are errors) and prefabs
// come from `content_dir`/prefabs. A file
// whose "scene" value differs from its name in the list fails to build. Throws SceneError for an
// unreadable or malformed list.
std::vector<SceneDef> load_scene_list(const std::filesystem::path& content_dir);

// Builds the objects `doc` describes into `world`. Inside an open world build (as the scene
// manager runs it) a failure leaves cleaning up to that build's owner; otherwise this opens its
// own build and drops everything it made when it fails. Static fields set by a failed build are
// put back. `file_label` names the document in messages.
void build_scene_json(World& world, const nlohmann::json& doc, const std::string& file_label,
                      const std::filesystem::path& prefab_dir);

// Builds the scene `file` describes into `world`, as a scene list entry's build does. A file's
// first build reads its JSON; its second keeps what it made as a template, and later builds copy
// the template while the scene file and every prefab file it read still hold the same text (else
// the files are read again). Copies get the same objects, components and field values, in the
// same order, as a build from the JSON. Fails like build_scene_json.
void build_scene_file(World& world, const std::filesystem::path& file,
                      const std::filesystem::path& prefab_dir);

// The deepest nesting of arrays and objects a file read from outside may have. Real files stay
// near 20; the limit keeps every recursive walk over a document (building, printing) far from the
// end of the stack.
inline constexpr int kMaxJsonDepth = 100;
// How deep objects may nest in one scene; a prefab include counts as a level of its own.
inline constexpr int kMaxObjectDepth = 100;

// Reads and parses a JSON file; a SceneError names the file and, for bad JSON, the line and column.
// Every failure is a SceneError: a folder, an unreadable file, anything but a regular file, a file
// larger than kMaxContentFileBytes (16 MiB), bad JSON, a number too large for a double, nesting
// deeper than kMaxJsonDepth.
nlohmann::json read_json_file(const std::filesystem::path& file, const std::string& label);
// The same for text already in memory.
nlohmann::json parse_json_text(std::string_view text, const std::string& label);

}  // namespace td
