// Rotate_propeller_new: turns a propeller or rotor about one chosen own axis by a fixed step each
// frame until a crash is stored. Only the first chosen axis, in the order x, y, z, counts.
#pragma once

#include "engine/core/component.h"
#include "game/ambient/crash_signal.h"
#include "game/ambient/turn_step.h"

namespace game {

class Rotate_propeller_new : public td::GameComponent {
  public:
    float speed_Rot = 0.0f;  // degrees per frame
    bool x = false;
    bool y = false;
    bool z = false;

    static void describe(td::ClassBuilder<Rotate_propeller_new>& c);

    void on_start() override;
    void update() override;

  private:
    ambient::TurnStep turn_;
    ambient::CrashSignal crash_;
};

}  // namespace game
