// Widget actions by object path, for headless drivers, scenarios and tests: what a finger on the
// screen would do, without the geometry. Paths run from the world root ("Canvas/Pause/Resume").
// These look objects up by name, so they are not for per-frame code.
#pragma once

#include <string_view>

namespace td {

class World;

// Each returns false when there is no such object, it has no such widget, or the widget did not
// act (an inactive object, a disabled or non-interactable button).
bool press_button(World& world, std::string_view path);
bool pointer_down(World& world, std::string_view path);
bool pointer_up(World& world, std::string_view path);
// Sets the slider on an active object (clamped, notifying on change).
bool set_slider(World& world, std::string_view path, float value);

}  // namespace td
