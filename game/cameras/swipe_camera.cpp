// Swipe tracking shared by both swipe cameras: only the first touch counts, and only inside the
// touch area.
#include "game/cameras/swipe_camera.h"

#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/scalar.h"
#include "engine/runtime/engine.h"

namespace game::showcase {

// Turns the first touch into the yaw x and pitch y that the derived cameras apply in late_update.
// on_start must run first, as it sets the touch area and takes both angles from the current pose.
float SwipeCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -180.0f) angle += 180.0f;
    if (angle > 180.0f) angle -= 180.0f;
    return td::clamp(angle, min, max);
}

void SwipeCamera::on_start() {
    input_ = engine().system<td::Input>();
    const float w = static_cast<float>(input_ ? input_->screen_width() : td::InputState::kDefaultScreenWidth);
    const float h =
        static_cast<float>(input_ ? input_->screen_height() : td::InputState::kDefaultScreenHeight);
    TouchArea = {0.0f, kAreaTop * h, area_width_ * w, kAreaHeight * h};
    const td::Vec3 angles = transform().euler_angles();
    x = angles.y;
    y = angles.x;
    distanceCurrent = distanceInitial;
}

void SwipeCamera::update() {
    before_swipe();
    if (!input_ || input_->touch_count() == 0) return;
    const td::Touch& t = input_->touch(0);
    if (!TouchArea.contains(t.position)) return;
    // The start point stays put during the swipe: with a divisor of 90, a finger resting 180
    // pixels to the right after a move adds 2 degrees for each frame reported as Moved.
    if (t.phase == td::TouchPhase::Began) startPos = t.position;
    if (t.phase != td::TouchPhase::Moved) return;
    const float dx = t.position.x - startPos.x;
    right = dx >= 0.0f;
    left = !right;
    x += dx / divisor_;
    const float dy = t.position.y - startPos.y;
    upperRight = dy >= 0.0f;
    upperLeft = !upperRight;
    // The negative divisor makes an upward swipe lower the pitch.
    y += dy / -divisor_;
}

}  // namespace game::showcase
