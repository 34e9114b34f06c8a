// Scenario checks on what a player sees move and appear:
//
//   "position": {"object name": [x, y, z]}       world position, each axis within 0.001 units
//               {"object name": {"is": [x, y, z], "within": 0.05}}
//   "rotation": {"object name": [x, y, z]}       world rotation as Euler degrees, written as scene
//               files write them (pitch x, yaw y, roll z); compared as turns, so [0, 0, -30] and
//               [0, 0, 330] are the same: the angle between the two must be within 0.01 degrees
//               (or "within" degrees). Reports give the Euler angles found, each in [0, 360).
//   "scale":    {"object name": [x, y, z]}       world scale, each axis within 0.001 (or "within")
//   "shown":    ["object name", ...]             active in the hierarchy, and a renderer on the
//                                                object itself (mesh, sprite, image or text) enabled
//   "hidden":   ["object name", ...]             not shown
//
// In place of [x, y, z] a pose check may say "keep" or "unchanged" (also {"is": "unchanged",
// "within": d}), for motion whose exact pose a script cannot know, such as where a propeller
// stopped after a crash: "keep" holds whenever the object is there, and "unchanged" holds when
// the pose is what the last check of that kind on that object (of any form) found in an earlier
// step.
//
// Objects are named as in every other check (a path, "@Class", "@Class.field[i]").
#pragma once

namespace touchdown {

void register_motion_checks();

}  // namespace touchdown
