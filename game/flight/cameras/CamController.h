// CamController: a camera that holds its start orientation while near the ground (world height 20
// or less). Higher up it tracks a tilt from the input but does not apply it, so it keeps whatever
// orientation it had; whether it should tilt there is still open.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace td {
class Input;
}

namespace game {

class CamController : public td::GameComponent {
  public:
    td::Vec3 startPos;
    td::Vec3 rot;
    td::Vec3 input;
    // Read the calibrated device tilt instead of the "Horizontal" and "Vertical" axes; on for
    // builds running on a phone.
    bool use_device_tilt = false;

    static constexpr float kGroundHeight = 20.0f;
    static constexpr float kPitchRange = 45.0f;
    static constexpr float kYawRange = 70.0f;
    static constexpr float kRollRange = 50.0f;
    static constexpr float kPitchRate = 1.75f;
    static constexpr float kTurnRate = 1.5f;

    static void describe(td::ClassBuilder<CamController>& c);

    void on_start() override;
    void update() override;

  private:
    td::Input* input_ = nullptr;
};

}  // namespace game
