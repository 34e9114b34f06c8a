// Keys and axes that scene data binds to a widget by name: a Button's `keys`, a Slider's
// `increase_keys` and `increase_axis`. Names are td::Key names ("G", "Space", "ControllerA") and the
// named axes ("Right Trigger"); a widget resolves them once, when it loads, and compares bits after.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_state.h"

namespace td {

class SceneObject;

// The set of the named keys. Throws td::SceneError naming the widget's object path, the field and
// the name that is no key.
KeyBits resolve_key_names(const std::vector<std::string>& names, const SceneObject& owner,
                          std::string_view widget, std::string_view field);
// The axis index of `name`, -1 for an empty name. Throws td::SceneError for a name that is no axis.
int resolve_axis_name(const std::string& name, const SceneObject& owner, std::string_view widget,
                      std::string_view field);

// What a widget's keys did since the last frame, taken together: they went down (one of them went
// down while none was held the frame before) and went up (none is held now, and one went up).
// A key pressed and let go between two frames does both.
struct KeyEdges {
    bool down = false;
    bool up = false;
};
KeyEdges key_edges(const InputState& now, const InputState& before, KeyBits keys);

}  // namespace td
