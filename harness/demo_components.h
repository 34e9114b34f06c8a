// Two small components for the sample scene and the runner's own tests, so that scripted runs
// have something to turn, press, read and store before the game's classes exist.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace touchdown {

// Turns its object about `axis` at a steady rate of game time and counts its updates.
class DemoSpinner : public td::GameComponent {
  public:
    float degrees_per_second = 90.0f;
    td::Vec3 axis{0.0f, 1.0f, 0.0f};
    float turned = 0.0f;  // degrees so far
    int updates = 0;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        c.field("degrees_per_second", &DemoSpinner::degrees_per_second);
        c.field("axis", &DemoSpinner::axis);
        c.field("turned", &DemoSpinner::turned);
        c.field("updates", &DemoSpinner::updates);
        c.template op<&DemoSpinner::reverse>("reverse");
    }

    void update() override;
    void reverse() { degrees_per_second = -degrees_per_second; }
};

// Each press shows or hides `target`, counts the press (also under `store_key` in the settings
// store) and bumps the class-wide total; it can also stop the spinner and change the time scale.
class DemoSwitch : public td::GameComponent {
  public:
    static int total_presses;

    td::SceneObject* target = nullptr;
    std::vector<td::SceneObject*> lamps;
    DemoSpinner* spinner = nullptr;
    std::string label = "switch";
    std::string store_key = "demo.presses";
    int presses = 0;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        c.field("target", &DemoSwitch::target);
        c.field("lamps", &DemoSwitch::lamps);
        c.field("spinner", &DemoSwitch::spinner);
        c.field("label", &DemoSwitch::label);
        c.field("store_key", &DemoSwitch::store_key);
        c.field("presses", &DemoSwitch::presses);
        c.static_field("total_presses", &DemoSwitch::total_presses);
        c.template op<&DemoSwitch::press>("press");
        c.template op<&DemoSwitch::press_times>("press_times");
        c.template op<&DemoSwitch::press_later>("press_later");
        c.template op<&DemoSwitch::set_label>("set_label");
        c.template op<&DemoSwitch::set_spinning>("set_spinning");
        c.template op<&DemoSwitch::set_time_scale>("set_time_scale");
    }

    void press();
    void press_times(int n);
    // Presses after one second of game time.
    td::Routine press_later();
    void set_label(std::string text) { label = std::move(text); }
    void set_spinning(bool on);
    void set_time_scale(float scale);
};

void register_demo_classes();

}  // namespace touchdown
