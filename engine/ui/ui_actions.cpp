// Widget actions by path: look the widget up, then act as its own methods do.
#include "engine/ui/ui_actions.h"

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"

namespace td {
namespace {

// Lets code operate buttons and sliders without a touch: each call finds the object afresh from
// its path, takes the widget from it and reports a missing object or widget as false.
Button* button_at(World& world, std::string_view path) {
    SceneObject* o = world.find_path(path);
    return o ? o->get_component<Button>() : nullptr;
}

}  // namespace

bool press_button(World& world, std::string_view path) {
    Button* b = button_at(world, path);
    return b && b->press();
}

bool pointer_down(World& world, std::string_view path) {
    Button* b = button_at(world, path);
    return b && b->pointer_down();
}

bool pointer_up(World& world, std::string_view path) {
    Button* b = button_at(world, path);
    return b && b->pointer_up();
}

bool set_slider(World& world, std::string_view path, float value) {
    SceneObject* o = world.find_path(path);
    Slider* s = o ? o->get_component<Slider>() : nullptr;
    // Checked here because set_value does not ask whether the slider is active. Past this point
    // the result is true even if the value stays the same.
    if (!s || !s->is_active_and_enabled()) return false;
    s->set_value(value);
    return true;
}

}  // namespace td
