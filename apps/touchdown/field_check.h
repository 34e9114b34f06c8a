// The structural check of a mission scene: what every playing field must hold for the mission
// flow, the flight rules and the bot to work, checked on the built scene before anything runs.
// The bot runs it before it flies, so a broken field is reported instead of flown into a crash.
// Each problem is one line naming the file, the object, the component and the field, in the form
// the scene reader uses for its own errors.
#pragma once

#include <string>
#include <vector>

namespace td {
class World;
}

namespace touchdown {

// `world` holds the scene built from `file` (not started); `scene_index` is its place in the scene
// list, which the mission manager's `current_Level` must equal.
std::vector<std::string> check_mission_scene(const td::World& world, const std::string& file,
                                             int scene_index);

}  // namespace touchdown
