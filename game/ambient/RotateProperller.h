// RotateProperller: turns a propeller about its own z axis by a fixed step each frame until a crash
// is stored.
#pragma once

#include "engine/core/component.h"
#include "game/ambient/crash_signal.h"
#include "game/ambient/turn_step.h"

namespace game {

class RotateProperller : public td::GameComponent {
  public:
    float speed = 0.0f;  // degrees per frame

    static void describe(td::ClassBuilder<RotateProperller>& c);

    void on_start() override;
    void update() override;

  private:
    ambient::TurnStep turn_;
    ambient::CrashSignal crash_;
};

}  // namespace game
