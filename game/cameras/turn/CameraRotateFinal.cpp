// The turn-only swipe camera's after-frame turn: a fixed step per frame toward the last swipe.
#include "game/cameras/turn/CameraRotateFinal.h"

#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/quat.h"

namespace game::turn {

void CameraRotateFinal::late_update() {
    if (!target) return;
    x += right ? kDriftPerFrame : -kDriftPerFrame;
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    transform().set_rotation(td::Quat::from_euler(y + kPitchOffset, x, 0.0f));
}

}  // namespace game::turn
