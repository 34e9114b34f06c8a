// rayCast: the aircraft's water probe. Twice a second it looks straight down and publishes whether
// the first surface below is water, for the flight step and the brake panel.
#pragma once

#include "engine/core/component.h"

namespace td {
class PhysicsWorld;
}

namespace game {

class rayCast : public td::GameComponent {
  public:
    static constexpr float kPeriod = 0.5f;

    static bool& isWater;

    static void describe(td::ClassBuilder<rayCast>& c);

    void on_start() override;
    void raycaster();

  private:
    const td::PhysicsWorld* physics_ = nullptr;
};

}  // namespace game
