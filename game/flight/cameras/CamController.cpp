// CamController: the eased tilt is kept in rot for the object-tree printout and scenarios even though nothing
// applies it.
#include "game/flight/cameras/CamController.h"

#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "game/flight/cameras/AccelerometerCalibrator.h"

namespace game {

// Each update picks an input vector, from the calibrated tilt or the two axes, then branches on
// world height. At or below kGroundHeight the start angles are written back; above it rot is eased
// while the transform stays untouched. The ground branch leaves rot alone, so easing resumes from
// its last value.
void CamController::describe(td::ClassBuilder<CamController>& c) {
    c.field("startPos", &CamController::startPos);
    c.field("rot", &CamController::rot);
    c.field("input", &CamController::input);
    c.field("use_device_tilt", &CamController::use_device_tilt);
}

void CamController::on_start() {
    input_ = engine().system<td::Input>();
    // Holds local Euler angles, despite the name.
    startPos = transform().local_euler_angles();
    rot = startPos;
}

void CamController::update() {
    if (use_device_tilt)
        input = AccelerometerCalibrator::CalliberatedInput;
    else if (input_)
        input = {input_->axis(td::Axis::Horizontal), input_->axis(td::Axis::Vertical), 0.0f};
    else
        input = {};

    if (transform().position().y <= kGroundHeight) {
        transform().set_local_euler_angles(startPos);
        return;
    }
    const float dt = engine().time().delta_time;
    // With input.y 1 and dt 0.02 the factor is 0.035, so pitch moves from 0 to 1.575 on the way to
    // 45.
    rot.x = td::lerp_angle(rot.x, input.y * kPitchRange, kPitchRate * dt);
    rot.y = td::lerp_angle(rot.y, input.x * kYawRange, kTurnRate * dt);
    rot.z = td::lerp_angle(rot.z, input.x * kRollRange, kTurnRate * dt);
}

}  // namespace game
