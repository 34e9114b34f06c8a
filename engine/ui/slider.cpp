// Slider: clamping, notification of changes and finger dragging.
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/rect_transform.h"

namespace td {

// Brings the loaded value into range without running the changed bindings.
void Slider::on_load() {
    value = constrain(value);
    resolve_bindings();
    resolve_inputs();
}

void Slider::validate_scene_data() {
    resolve_bindings();
    resolve_inputs();
}

// Turns names into key masks and axis indexes once, so that update tests only numbers; an index
// below 0 counts as no axis. Lists changed afterwards take effect when this runs again.
void Slider::resolve_inputs() {
    increase_bits_ = resolve_key_names(increase_keys, object(), "Slider", "increase_keys");
    decrease_bits_ = resolve_key_names(decrease_keys, object(), "Slider", "decrease_keys");
    increase_axis_ = resolve_axis_name(increase_axis, object(), "Slider", "increase_axis");
    decrease_axis_ = resolve_axis_name(decrease_axis, object(), "Slider", "decrease_axis");
}

void Slider::follow_keys() {
    const Input* input = engine().system<Input>();
    if (!input) return;
    const InputState& s = input->state();
    // Keys held in both directions cancel to 0.
    float push = static_cast<float>((s.keys_held & increase_bits_) != 0) -
                 static_cast<float>((s.keys_held & decrease_bits_) != 0);
    push = push + s.axis(increase_axis_) - s.axis(decrease_axis_);
    const float rate = clamp(push, -1.0f, 1.0f) * input_speed;
    // Half a push over a range of 0 to 10 at input_speed 1 adds 0.1 in a 0.02 s frame. Where
    // max_value is below min_value the difference is negative, so increase still heads for
    // max_value.
    if (rate != 0.0f) set_value(value + rate * (max_value - min_value) * engine().time().unscaled_delta_time);
}

void Slider::on_disable() {
    latch_.release();
}

// Orders the ends first, so a slider whose min_value is the larger one still clamps.
float Slider::constrain(float v) const {
    const float lo = std::fmin(min_value, max_value);
    const float hi = std::fmax(min_value, max_value);
    v = clamp(v, lo, hi);
    if (whole_numbers) v = std::round(v);
    return v;
}

void Slider::set_value_without_notify(float v) {
    if (std::isnan(v)) return;
    value = constrain(v);
}

void Slider::set_value(float v) {
    if (std::isnan(v)) return;
    const float next = constrain(v);
    // Compared after constraining, so pushing on against an end runs no bindings.
    if (next == value) return;
    // Stored before the bindings run, so a listener that reads the slider sees the new value, and
    // one that sets the same value again stops at the test above.
    value = next;
    if (!changed_.current(changed_targets.size())) resolve_bindings();
    changed_.run(world(), handle(), value);
}

float Slider::normalized_value() const {
    return inverse_lerp(min_value, max_value, value);
}

// Goes through set_value, so the bindings run: 0.25 on a range of 0 to 10 sets 2.5, or 3 with
// whole_numbers.
void Slider::set_normalized_value(float t) {
    set_value(lerp(min_value, max_value, t));
}

void Slider::add_changed_binding(std::string target, std::string component_class, std::string op,
                                 std::string arg) {
    append_binding(changed_targets, changed_classes, changed_ops, changed_args, std::move(target),
                   std::move(component_class), std::move(op), std::move(arg));
    changed_.invalidate();
}

void Slider::resolve_bindings() {
    changed_.resolve(world(), object(), "Slider", "on_value_changed",
                     {changed_targets, changed_classes, changed_ops, changed_args}, true);
}

void Slider::drag_to(float screen_x) {
    const RectTransform* r = find_rect_transform(*this, rect_cache_);
    if (!r) return;
    const Rect shown = r->screen_rect();
    // A panel scaled to zero leaves no width to divide by, so the value stays as it is.
    if (!(shown.width > 0.0f)) return;
    // With the slider shown from x 100 and 200 wide, a finger at 150 gives 0.25. A finger beyond
    // either side ends up at that end.
    set_normalized_value((screen_x - shown.x) / shown.width);
}

void Slider::update() {
    // Checked before touch_input, so keys and axes work with fingers switched off; a finger that
    // moves in the same frame has the last word.
    if (increase_bits_ != 0 || decrease_bits_ != 0 || increase_axis_ >= 0 || decrease_axis_ >= 0)
        follow_keys();
    if (!touch_input) return;
    const FingerLatch::Result f = latch_.follow(*this);
    switch (f.step) {
        case FingerLatch::Step::Down:
            drag_to(f.touch->position.x);
            break;
        case FingerLatch::Step::Held:
            // A finger at rest does not write, so it leaves alone a value set meanwhile by keys or
            // code.
            if (f.touch->phase == TouchPhase::Moved) drag_to(f.touch->position.x);
            break;
        case FingerLatch::Step::Up:
            drag_to(f.touch->position.x);
            break;
        case FingerLatch::Step::None:
        case FingerLatch::Step::Lost:
            break;
    }
}

}  // namespace td
