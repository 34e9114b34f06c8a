// Resolving key and axis names for widgets, and the edges of a widget's keys.
#include "engine/ui/key_binding.h"

#include "engine/core/scene_object.h"
#include "engine/scene/scene_manager.h"

namespace td {

// Turns key and axis names from scene data into key bits and an axis index, and compares two
// frames of input against such bits. Resolving stops at the first unknown name with an error that
// gives the object's path. An empty list gives no bits, for which key_edges reports neither edge.
KeyBits resolve_key_names(const std::vector<std::string>& names, const SceneObject& owner,
                          std::string_view widget, std::string_view field) {
    KeyBits keys = 0;
    for (const std::string& name : names) {
        const int k = key_index(name);
        if (k < 0)
            throw SceneError(
                owner.path() + ": " + std::string(widget) + " " + std::string(field) + ": '" + name +
                "' is no key (keys are named like \"G\", \"Space\", \"PageUp\", \"ControllerA\")");
        keys |= key_bit(static_cast<Key>(k));
    }
    return keys;
}

int resolve_axis_name(const std::string& name, const SceneObject& owner, std::string_view widget,
                      std::string_view field) {
    // Tested before the lookup, so that an unbound axis is not reported as an error.
    if (name.empty()) return -1;
    const int index = InputState::axis_index(name);
    if (index < 0)
        throw SceneError(owner.path() + ": " + std::string(widget) + " " + std::string(field) + ": '" + name +
                         "' is no input axis");
    return index;
}

KeyEdges key_edges(const InputState& now, const InputState& before, KeyBits keys) {
    KeyEdges e;
    // With G held, pressing Space gives no down, and releasing G while Space stays held gives no
    // up.
    e.down = (now.keys_down & keys) != 0 && (before.keys_held & keys) == 0;
    e.up = (now.keys_up & keys) != 0 && (now.keys_held & keys) == 0;
    return e;
}

}  // namespace td
