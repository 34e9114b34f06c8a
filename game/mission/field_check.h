// The structural check of a mission scene: what every playing field must hold for the mission
// flow, the flight rules and the bot to work, checked on the built scene before anything runs.
// The bot runs it as the scene manager's gate before it flies, so a broken field is refused
// before its hooks run and reported instead of flown into a crash.
// Each problem is one line naming the file, the object, the component and the field, in the form
// the scene reader uses for its own errors.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace td {
class SceneManager;
class SceneObject;
}  // namespace td

namespace game {

// The check's fast paths, for pinning them against the plain ones: `plain_ground` tests every
// ground cell with the full contact test; `ground_steps`, when set, receives each walked start's
// cell steps, and `fast_answers` counts the cells told without the full test.
struct FieldCheckPaths {
    bool plain_ground = false;
    std::vector<std::vector<int>>* ground_steps = nullptr;
    std::size_t* fast_answers = nullptr;
};

// `objects` are the scene built from `file`, in creation order: the objects of one build, before
// it goes live or just after (nothing started yet); nothing else in the world is looked at.
// `scene_index` is its place in the scene list, which the mission manager's `current_Level` must
// equal. Returns one line per problem, none for a playable field.
std::vector<std::string> check_mission_scene(const std::vector<td::SceneObject*>& objects,
                                             const std::string& file, int scene_index,
                                             const FieldCheckPaths& paths = {});

// Loads scene `index` at once if it passes the check. A scene that fails to build or fails the
// check is refused before any of its hooks run (td::SceneError; for a failed check its first
// problem) and the current scene stays. Later loads are not checked.
void load_checked_mission(td::SceneManager& scenes, int index);

}  // namespace game
