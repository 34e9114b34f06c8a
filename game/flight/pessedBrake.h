// pessedBrake: keeps whether its brake button is held, from the button's pointer-down and
// pointer-up events. Nothing reads the flag: the hold the flight controller uses is
// plane_activator's.
#pragma once

#include "engine/core/component.h"

namespace game {

class pessedBrake : public td::GameComponent {
  public:
    bool buttonHold = false;

    static void describe(td::ClassBuilder<pessedBrake>& c);

    void on_start() override { buttonHold = false; }
    // The pointer event's data is not used, so the bindings call these without an argument.
    void pressed() { buttonHold = true; }
    void notpressed() { buttonHold = false; }
};

}  // namespace game
