// The demo components' behaviour.
#include "harness/demo_components.h"

#include "engine/core/reflection.h"
#include "engine/runtime/engine.h"

namespace touchdown {

// Turns a spinner by game time and lets a switch toggle objects, count its presses and store that
// count; repeated and delayed presses run through the same press(), so they count alike.
int DemoSwitch::total_presses = 0;

void DemoSpinner::update() {
    // At 90 degrees a second, a delta_time of 0.5 gives a step of 45 degrees.
    const float step = degrees_per_second * engine().time().delta_time;
    transform().rotate(axis * step);
    turned += step;
    ++updates;
}

void DemoSwitch::press() {
    ++presses;
    ++total_presses;
    if (target) target->set_active(!target->active_self());
    for (td::SceneObject* lamp : lamps)
        if (lamp) lamp->set_active(!lamp->active_self());
    // Stores this switch's own count, so two switches sharing a store_key overwrite each other's.
    engine().store().set_int(store_key, presses);
}

void DemoSwitch::press_times(int n) {
    for (int i = 0; i < n; ++i) press();
}

td::Routine DemoSwitch::press_later() {
    co_await td::seconds(1.0f);
    press();
}

void DemoSwitch::set_spinning(bool on) {
    if (spinner) spinner->set_enabled(on);
}

void DemoSwitch::set_time_scale(float scale) {
    engine().time().time_scale = scale;
}

void register_demo_classes() {
    td::ClassRegistry::global().add<DemoSpinner>("DemoSpinner");
    td::ClassRegistry::global().add<DemoSwitch>("DemoSwitch");
}

}  // namespace touchdown
