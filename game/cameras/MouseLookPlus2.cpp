// MouseLookPlus2: the single-axis looks divide the mouse by the current speed; a speed that has
// come to exactly 0 turns nothing that frame instead of producing an infinite or undefined angle.
#include "game/cameras/MouseLookPlus2.h"

#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/quat.h"
#include "engine/math/scalar.h"
#include "engine/render/camera.h"
#include "engine/runtime/engine.h"
#include "game/cameras/showcase_util.h"

namespace game {

namespace {

// Flies and turns an object while the primary mouse button is down. Each held frame moves it by
// the key axes, adds mouse movement to rotationX and rotationY, brings both into range and
// rebuilds the local rotation from them, yaw first and pitch on top. SpeedX and SpeedY link the
// parts: they scale the flight, grow as keys are held, divide the mouse in the single-axis modes
// and are stepped back by released.
float wrap_once(float angle) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return angle;
}

float divided(float value, float speed) {
    return speed == 0.0f ? 0.0f : value / speed;
}

// Drift toward 0 by twice the step; a positive speed is stepped after a negative one has been.
float decay(float speed, float step) {
    // The step is per frame, not per second: with a step of 0.5, a speed of 3 goes to 2, 1 and
    // then 0, where it stays.
    if (speed < 0.0f) speed += 2.0f * step;
    if (speed > 0.0f) speed -= 2.0f * step;
    return speed;
}

}  // namespace

void MouseLookPlus2::describe(td::ClassBuilder<MouseLookPlus2>& c) {
    c.field("Axis", &MouseLookPlus2::Axis);
    c.field("sensitivityX", &MouseLookPlus2::sensitivityX);
    c.field("sensitivityY", &MouseLookPlus2::sensitivityY);
    c.field("minimumX", &MouseLookPlus2::minimumX);
    c.field("minimumY", &MouseLookPlus2::minimumY);
    c.field("maximumX", &MouseLookPlus2::maximumX);
    c.field("maximumY", &MouseLookPlus2::maximumY);
    c.field("rotationX", &MouseLookPlus2::rotationX);
    c.field("rotationY", &MouseLookPlus2::rotationY);
    c.field("SpeedX", &MouseLookPlus2::SpeedX);
    c.field("SpeedY", &MouseLookPlus2::SpeedY);
    c.field("StepX", &MouseLookPlus2::StepX);
    c.field("StepY", &MouseLookPlus2::StepY);
    c.field("MaxSpeedX", &MouseLookPlus2::MaxSpeedX);
    c.field("MaxSpeedY", &MouseLookPlus2::MaxSpeedY);
    c.field("wasClicked", &MouseLookPlus2::wasClicked);
    c.field("cameraReference", &MouseLookPlus2::cameraReference);
    c.op<&MouseLookPlus2::Adjust360andClamp>("Adjust360andClamp");
    c.op<&MouseLookPlus2::KeyLookAround>("KeyLookAround");
    c.op<&MouseLookPlus2::KeyLookUp>("KeyLookUp");
}

void MouseLookPlus2::on_start() {
    input_ = engine().system<td::Input>();
    horizontal_ = td::Input::axis_index("Horizontal");
    vertical_ = td::Input::axis_index("Vertical");
    mouse_x_ = td::Input::axis_index("Mouse X");
    mouse_y_ = td::Input::axis_index("Mouse Y");
    showcase::freeze_body_rotation(object());
}

void MouseLookPlus2::update() {
    // A missing input system counts as a released button, which is why held can use input_ without
    // a check.
    if (input_ && input_->mouse_button(0))
        held();
    else
        released();
}

void MouseLookPlus2::held() {
    wasClicked = true;
    td::Transform& t = transform();
    const td::Quat reference =
        cameraReference ? cameraReference->transform().local_rotation() : td::Quat::identity();
    if (const float v = input_->axis(vertical_); v != 0.0f) {
        // The move uses the speed from before the step, and the sign of the axis gives the
        // direction. From the default 0.05 with the key fully down, successive frames move 0.05,
        // 0.55 and 1.05 units, until MaxSpeedY caps the growth.
        t.set_local_position(t.local_position() + (reference * td::Vec3{0.0f, 0.0f, v}) * SpeedY);
        SpeedY += StepY;
    }
    if (const float h = input_->axis(horizontal_); h != 0.0f) {
        t.set_local_position(t.local_position() + (reference * td::Vec3{h, 0.0f, 0.0f}) * SpeedX);
        SpeedX += StepX;
    }

    const float mx = input_->axis(mouse_x_);
    const float my = input_->axis(mouse_y_);
    switch (Axis) {
        case MouseX:
            rotationX += divided(mx * sensitivityX, SpeedX);
            break;
        case MouseY:
            rotationY += divided(my * sensitivityY, SpeedY);
            SpeedY += StepY;
            break;
        default: {
            // Full sensitivity is reached one second into the game.
            const float ramp = td::clamp01(static_cast<float>(engine().time().time));
            // The blend starts at the raw mouse value: with sensitivity 5, half a second into the
            // game gives 3 times mx.
            rotationX += td::lerp_unclamped(mx, mx * sensitivityX, ramp);
            rotationY += td::lerp_unclamped(my, my * sensitivityY, ramp);
            break;
        }
    }
    Adjust360andClamp();
    // KeyLookAround must come before KeyLookUp: it replaces the whole local rotation, so in the
    // other order the pitch would be lost.
    KeyLookAround();
    KeyLookUp();

    SpeedX = td::clamp(SpeedX, static_cast<float>(-MaxSpeedX), static_cast<float>(MaxSpeedX));
    SpeedY = td::clamp(SpeedY, static_cast<float>(-MaxSpeedY), static_cast<float>(MaxSpeedY));

    // The height limits are applied to the local position and only while the button is held, so an
    // object placed outside them stays there until the first click.
    td::Vec3 p = t.local_position();
    p.y = td::clamp(p.y, kMinHeight, kMaxHeight);
    t.set_local_position(p);
}

void MouseLookPlus2::released() {
    wasClicked = false;
    SpeedX = decay(SpeedX, StepX);
    SpeedY = decay(SpeedY, StepY);
}

// With the default limits, 365 wraps to 5 and -365 to -5, while exactly 360 is kept.
void MouseLookPlus2::Adjust360andClamp() {
    rotationX = td::clamp(wrap_once(rotationX), minimumX, maximumX);
    rotationY = td::clamp(wrap_once(rotationY), minimumY, maximumY);
}

void MouseLookPlus2::KeyLookAround() {
    Adjust360andClamp();
    transform().set_local_rotation(td::Quat::angle_axis(rotationX, td::Vec3{0.0f, 1.0f, 0.0f}));
}

void MouseLookPlus2::KeyLookUp() {
    Adjust360andClamp();
    // Multiplying on the right tilts about the already yawed sideways axis, so no roll creeps in.
    // The pitch is added to the rotation found here, so a second call without KeyLookAround
    // between would tilt twice.
    transform().set_local_rotation(transform().local_rotation() *
                                   td::Quat::angle_axis(rotationY, td::Vec3{-1.0f, 0.0f, 0.0f}));
}

}  // namespace game
