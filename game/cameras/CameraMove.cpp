// CameraMove: the after-frame placement decides the pose; the eased move toward a raised pose in
// the frame step is overridden within the same frame, and is kept only so that anything reading the
// camera between the two sees what the game has always shown there.
#include "game/cameras/CameraMove.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/scalar.h"
#include "engine/render/camera.h"
#include "engine/runtime/engine.h"
#include "game/cameras/showcase_util.h"
#include "game/core/shared_state.h"
#include "game/core/tags.h"

namespace game {

// Keeps a camera posed from a yaw, a pitch and a distance around a target. The start routine reads
// the first angles from the transform and later swaps target and yaw; the frame step feeds scroll,
// touch and mouse input into the three values, and the after-frame step adds idle turning and sets
// the pose through place. Touch turning has to pass two gates: canDrag on the object, and isDrag,
// a reference into the shared state that all instances have in common.
bool& CameraMove::isDrag = shared().showcase.isDrag;

void CameraMove::describe(td::ClassBuilder<CameraMove>& c) {
    c.field("target", &CameraMove::target);
    c.field("distance", &CameraMove::distance);
    c.field("cameraSpeed", &CameraMove::cameraSpeed);
    c.field("myCoolTimer", &CameraMove::myCoolTimer);
    c.field("xSpeed", &CameraMove::xSpeed);
    c.field("ySpeed", &CameraMove::ySpeed);
    c.field("pinchSpeed", &CameraMove::pinchSpeed);
    c.static_field("isDrag", &CameraMove::isDrag);
    c.field("lastDist", &CameraMove::lastDist);
    c.field("curDist", &CameraMove::curDist);
    c.field("rotationSpeed", &CameraMove::rotationSpeed);
    c.field("yMinLimit", &CameraMove::yMinLimit);
    c.field("yMaxLimit", &CameraMove::yMaxLimit);
    c.field("minDistance", &CameraMove::minDistance);
    c.field("maxDistance", &CameraMove::maxDistance);
    c.field("rotation", &CameraMove::rotation);
    c.field("position", &CameraMove::position);
    c.field("x", &CameraMove::x);
    c.field("y", &CameraMove::y);
    c.field("canDrag", &CameraMove::canDrag);
    c.field("isGarage", &CameraMove::isGarage);
    c.field("newXValue", &CameraMove::newXValue);
    c.field("cam360", &CameraMove::cam360);
    c.field("yOffset", &CameraMove::yOffset);
}

// Only one turn is taken off, so larger angles are left to the clamp: with limits 10 and 80, 400
// becomes 40, while 800 becomes 440 and ends at 80.
float CameraMove::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return td::clamp(angle, min, max);
}

void CameraMove::on_start() {
    input_ = engine().system<td::Input>();
    camera_ = get_component<td::Camera>();
    scroll_axis_ = td::Input::axis_index("Mouse ScrollWheel");
    mouse_x_axis_ = td::Input::axis_index("Mouse X");
    mouse_y_axis_ = td::Input::axis_index("Mouse Y");
    start_routine(begin());
}

td::Routine CameraMove::begin() {
    const td::Vec3 angles = transform().euler_angles();
    x = angles.y;
    y = angles.x;
    // This first placement uses the pitch as read from the transform; the range yMinLimit to
    // yMaxLimit is applied only in the frame steps.
    if (target) place(target->transform().position());
    showcase::freeze_body_rotation(object());
    co_await td::seconds(kTargetSwitchDelay);
    if (!isGarage) {
        // A scene without an active player keeps its own target.
        const auto players = world().find_with_tag(tags::Player);
        if (!players.empty()) target = players.front();
    }
    // Garage cameras get this yaw too, and it replaces any turning added to x during the wait.
    x = newXValue;
}

// At zero yaw and pitch with distance 4 the camera sits at centre plus (0, 0, -4); turning that
// offset by the camera's own rotation keeps the centre straight ahead.
void CameraMove::place(const td::Vec3& centre) {
    rotation = td::Quat::from_euler(y, x, 0.0f);
    position = rotation * td::Vec3{0.0f, 0.0f, -distance} + centre;
    transform().set_rotation(rotation);
    transform().set_position(position);
}

void CameraMove::update() {
    const float dt = engine().time().delta_time;
    myCoolTimer -= dt;
    if (myCoolTimer < 0.0f) rotationSpeed = kIdleRotationSpeed;
    // The order matters: with canDrag set, the two assignments that follow undo an idle start made
    // just above, and the full 15 seconds count down again once canDrag goes off.
    if (!canDrag) return;
    myCoolTimer = kIdleTime;
    rotationSpeed = 0.0f;
    if (!target || !camera_ || !input_) return;

    if (cam360) cam360->set_active(false);
    distance += input_->axis(scroll_axis_) * distance;
    distance = td::clamp(distance, minDistance, maxDistance);

    if (isDrag) {
        const int count = input_->touch_count();
        if (count == 1 && input_->touch(0).phase == td::TouchPhase::Moved) {
            touch_ = input_->touch(0);
            x += touch_.delta.x * xSpeed * kInputGain;
            y -= touch_.delta.y * ySpeed * kInputGain;
        }
        if (count >= 2 && (input_->touch(0).phase == td::TouchPhase::Moved ||
                           input_->touch(1).phase == td::TouchPhase::Moved)) {
            const td::Touch& a = input_->touch(0);
            const td::Touch& b = input_->touch(1);
            curDist = td::distance(a.position, b.position);
            // This length is never negative, so whether the distance grows or shrinks depends on
            // comparing curDist with lastDist and on the sign of pinchSpeed.
            const float spread = td::distance(a.delta, b.delta);
            // Clamped only on the next frame's zoom step.
            distance += spread * pinchSpeed / (curDist > lastDist ? 10.0f : -10.0f);
            lastDist = curDist;
        }
        if (count == 2) {
            x += input_->axis(mouse_x_axis_) * xSpeed * kInputGain;
            y -= input_->axis(mouse_y_axis_) * ySpeed * kInputGain;
        }
    }
    y = ClampAngle(y, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));

    const td::Quat raised_rotation = td::Quat::from_euler(y, x, 0.0f);
    const td::Vec3 raised_centre = target->transform().position() + td::Vec3{0.0f, yOffset, 0.0f};
    const td::Vec3 raised = raised_rotation * td::Vec3{0.0f, 0.0f, -distance} + raised_centre;
    transform().set_rotation(raised_rotation);
    transform().set_position(lerp(transform().position(), raised, dt * static_cast<float>(cameraSpeed)));
}

void CameraMove::late_update() {
    if (!target) return;
    // With the defaults, idle turning is 20 * 175 * 0.02, or 70 degrees per second; at
    // rotationSpeed 0 the yaw stays as input left it.
    x += rotationSpeed * (engine().time().delta_time * xSpeed * kInputGain);
    y = ClampAngle(y, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    place(target->transform().position());
}

}  // namespace game
