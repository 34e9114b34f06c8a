// The orbit swipe camera: when switched on it circles finalTarget at distanceCurrent, which the
// scroll wheel changes within its limits.
#include "game/cameras/orbit/CameraRotateFinal.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/quat.h"
#include "engine/math/scalar.h"
#include "engine/runtime/engine.h"
#include "game/cameras/showcase_util.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"

namespace game::orbit {

// Places a camera on an orbit around one of two targets. before_swipe picks the centre, and
// late_update applies the zoom, limits the pitch and sets the pose from the angles x and y held in
// the base class. The switch is a reference into the shared state, so turning it on affects all
// instances at once.
bool& CameraRotateFinal::isRotateCamera = shared().showcase.isRotateCamera;

void CameraRotateFinal::describe(td::ClassBuilder<CameraRotateFinal>& c) {
    describe_common(c);
    c.field("target2", &CameraRotateFinal::target2);
    c.field("finalTarget", &CameraRotateFinal::finalTarget);
    c.static_field("isRotateCamera", &CameraRotateFinal::isRotateCamera);
}

void CameraRotateFinal::on_start() {
    SwipeCamera::on_start();
    showcase::freeze_body_rotation(object());
    scroll_axis_ = td::Input::axis_index("Mouse ScrollWheel");
}

void CameraRotateFinal::before_swipe() {
    // Only a stored value of exactly 1 selects target2; any other value selects target.
    finalTarget = engine().store().get_int(keys::EnterShop) == 1 ? target2 : target;
}

void CameraRotateFinal::late_update() {
    if (!isRotateCamera || !finalTarget) return;
    // Scrolling up moves the camera closer, and the clamp that follows also corrects a starting
    // distance outside the limits.
    if (input_) distanceCurrent -= input_->axis(scroll_axis_) * scrollSpeed;
    distanceCurrent = td::clamp(distanceCurrent, distanceMin, distanceMax);
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    const td::Quat rotation = td::Quat::from_euler(y, x, 0.0f);
    transform().set_rotation(rotation);
    transform().set_position(rotation * td::Vec3{0.0f, 0.0f, -distanceCurrent} +
                             finalTarget->transform().position());
}

}  // namespace game::orbit
