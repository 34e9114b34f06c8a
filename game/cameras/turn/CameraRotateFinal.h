// The turn-only swipe camera of the showcase: swipes turn it in place, and between swipes it keeps
// drifting round the way the last swipe went (left when there has been none). It never moves.
#pragma once

#include "game/cameras/swipe_camera.h"

namespace game::turn {

class CameraRotateFinal : public showcase::SwipeCamera {
  public:
    static constexpr float kAreaWidth = 0.75f;
    static constexpr float kSwipeDivisor = 80.0f;
    static constexpr float kDriftPerFrame = 1.1f;     // degrees of yaw, whatever the frame time
    static constexpr float kPitchOffset = 19.74528f;  // the showcase's downward look

    CameraRotateFinal() : SwipeCamera(kAreaWidth, kSwipeDivisor) {}

    static void describe(td::ClassBuilder<CameraRotateFinal>& c) { describe_common(c); }

    void late_update() override;
};

}  // namespace game::turn
