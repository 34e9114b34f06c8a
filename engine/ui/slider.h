// Slider: a value between min_value and max_value (whole numbers if asked), set by code, by a
// headless driver, or by a finger dragging across its RectTransform from left (min) to right (max).
// A change of value runs the on-value-changed bindings (see binding.h), fields changed_targets,
// changed_classes, changed_ops and changed_args: an entry without a constant passes the new value
// to an operation that takes a float. A finger that comes down on it (see canvas.h: it is a raycast
// target unless raycast_target is off) sets the value at once and drags it until it lifts.
//
// Keys and axes move it too, at `input_speed` of its range per second of real time: while a key of
// `increase_keys` is held it rises, while one of `decrease_keys` is held it falls, and the named axes
// `increase_axis` and `decrease_axis` (a controller's triggers: "Right Trigger") push it by their
// value; the sum is held to [-1, 1]. Names resolve when the slider loads (td::SceneError for one
// that is no key or axis).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/binding.h"
#include "engine/ui/canvas.h"
#include "engine/ui/key_binding.h"
#include "engine/ui/rect_transform.h"

namespace td {

class Slider : public GameComponent {
  public:
    float value = 0.0f;
    float min_value = 0.0f;
    float max_value = 1.0f;
    bool whole_numbers = false;
    bool touch_input = true;  // follow fingers on the RectTransform (with the Input and Canvas systems)
    bool raycast_target = true;
    std::vector<std::string> changed_targets;
    std::vector<std::string> changed_classes;
    std::vector<std::string> changed_ops;
    std::vector<std::string> changed_args;
    std::vector<std::string> increase_keys;
    std::vector<std::string> decrease_keys;
    std::string increase_axis;
    std::string decrease_axis;
    float input_speed = 1.0f;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("value", &Slider::value);
        c.field("min_value", &Slider::min_value);
        c.field("max_value", &Slider::max_value);
        c.field("whole_numbers", &Slider::whole_numbers);
        c.field("touch_input", &Slider::touch_input);
        c.field("raycast_target", &Slider::raycast_target);
        c.field("changed_targets", &Slider::changed_targets);
        c.field("changed_classes", &Slider::changed_classes);
        c.field("changed_ops", &Slider::changed_ops);
        c.field("changed_args", &Slider::changed_args);
        c.field("increase_keys", &Slider::increase_keys);
        c.field("decrease_keys", &Slider::decrease_keys);
        c.field("increase_axis", &Slider::increase_axis);
        c.field("decrease_axis", &Slider::decrease_axis);
        c.field("input_speed", &Slider::input_speed);
        c.template op<&Slider::set_value>("set_value");
    }

    void on_load() override;

    void validate_scene_data() override;
    void on_disable() override;
    void update() override;

    // Clamps (and rounds, with whole_numbers) and, when the value changed, runs the bindings.
    // NaN is ignored.
    void set_value(float v);
    void set_value_without_notify(float v);
    // 0 at min_value, 1 at max_value.
    float normalized_value() const;
    void set_normalized_value(float t);

    // Appends a binding to the on-value-changed lists; see binding.h for the argument text.
    void add_changed_binding(std::string target, std::string component_class, std::string op,
                             std::string arg = "");
    // Resolves the bindings now (throws td::SceneError); loading does this too.
    void resolve_bindings();

    bool dragging() const { return latch_.held(); }

  private:
    float constrain(float v) const;
    void drag_to(float screen_x);
    void resolve_inputs();
    void follow_keys();

    BoundCalls changed_;
    RectCache rect_cache_;
    FingerLatch latch_;
    KeyBits increase_bits_ = 0, decrease_bits_ = 0;
    int increase_axis_ = -1, decrease_axis_ = -1;
};

}  // namespace td
