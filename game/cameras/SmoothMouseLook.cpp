// SmoothMouseLook: the touch area's height is taken from the screen width, as the game has always
// laid it out; on a landscape phone that reaches above the top of the screen, so in effect the
// whole screen above the bottom strip pans.
#include "game/cameras/SmoothMouseLook.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/scalar.h"
#include "engine/runtime/engine.h"
#include "game/cameras/showcase_util.h"
#include "game/core/shared_state.h"

namespace game {

// Pans an object sideways around its start position and aims it at a point. Each frame, track
// turns touches into a pan value moveX and a direction scroleFactor; update then advances moveX
// and copies it to MoveX_new only while in_window accepts it, so the applied pan holds its last
// accepted value otherwise. The start position must be captured before the first pan, and update
// does nothing until on_start has set myTransform.
SmoothMouseLook*& SmoothMouseLook::instance = shared().showcase.mouse_look;

void SmoothMouseLook::describe(td::ClassBuilder<SmoothMouseLook>& c) {
    c.field("Look_At", &SmoothMouseLook::Look_At);
    c.field("MoveX_new", &SmoothMouseLook::MoveX_new);
    c.field("MoveY_new", &SmoothMouseLook::MoveY_new);
    c.field("scroleFactor", &SmoothMouseLook::scroleFactor);
    c.field("isTouch", &SmoothMouseLook::isTouch);
    c.field("originalRotation", &SmoothMouseLook::originalRotation);
    c.field("originalPosition", &SmoothMouseLook::originalPosition);
    c.field("touchFingerId", &SmoothMouseLook::touchFingerId);
    c.field("lastTouch", &SmoothMouseLook::lastTouch);
    c.field("moveX", &SmoothMouseLook::moveX);
}

void SmoothMouseLook::on_load() {
    input_ = engine().system<td::Input>();
    const float w = static_cast<float>(input_ ? input_->screen_width() : td::InputState::kDefaultScreenWidth);
    const float h =
        static_cast<float>(input_ ? input_->screen_height() : td::InputState::kDefaultScreenHeight);
    // On a 1280 by 720 screen the area starts at 158.4 and is 704 high, so it ends at 862.4. It is
    // computed once, on load.
    recTpos = {0.0f, 0.22f * h, w, 0.55f * w};
}

void SmoothMouseLook::on_enable() {
    instance = this;
}

void SmoothMouseLook::on_destroy() {
    // Another camera may have been enabled since and taken the slot; the check keeps its entry.
    if (instance == this) instance = nullptr;
}

void SmoothMouseLook::on_start() {
    myTransform = &transform();
    showcase::freeze_body_rotation(object());
    originalRotation = myTransform->local_rotation();
    originalPosition = myTransform->local_position();
}

// For a start x of 295, the pan has to lie strictly between -13 and 13.
bool SmoothMouseLook::in_window() const {
    const float at = moveX + originalPosition.x;
    return at > kWindowMin && at < kWindowMax;
}

void SmoothMouseLook::track(const td::Touch& t, float dt) {
    const bool inside = recTpos.contains(t.position);
    const bool tracked = touchFingerId == static_cast<float>(t.finger_id);
    if (inside && t.phase == td::TouchPhase::Began) {
        isTouch = true;
        if (touchFingerId == kNoFinger) {
            touchFingerId = static_cast<float>(t.finger_id);
            lastTouch = t.position;
        }
    } else if (inside && t.phase == td::TouchPhase::Moved && tracked) {
        const float dx = t.position.x - lastTouch.x;
        scroleFactor = (dx >= 0.0f ? 1.0f : -1.0f) / 10.0f;
        lastTouch = t.position;
        // The pan eases toward the latest finger step: at a frame time of 0.02, a pan of 2 and a
        // step of 12 give 2.3.
        moveX = td::lerp(moveX, dx, dt * 1.5f);
    } else if (tracked && (t.phase == td::TouchPhase::Ended || t.phase == td::TouchPhase::Cancelled)) {
        // The lift is accepted outside the area too, so a finger that slid out still frees the
        // slot. scroleFactor is kept, and the drift goes on in the direction of the swipe.
        lastTouch = {0.0f, 0.0f};
        touchFingerId = kNoFinger;
        isTouch = false;
    }
}

void SmoothMouseLook::update() {
    const td::Time& time = engine().time();
    if (!(time.time_scale > 0.0f && time.smooth_delta_time > 0.0f) || !myTransform) return;
    const float dt = time.delta_time;
    if (input_)
        for (int i = 0; i < input_->touch_count(); ++i) track(input_->touch(i), dt);

    if (isTouch) {
        moveX = td::clamp(moveX + scroleFactor * 3.0f * dt * 10.0f, kTouchPanMin, kTouchPanMax);
        if (in_window())
            MoveX_new = moveX;
        else
            scroleFactor = 0.0f;
    } else {
        moveX += scroleFactor * 1.5f * dt * 15.0f;
        // The direction flips only while the pan is heading away from 0. After the flip the signs
        // differ, so the pan can travel back inside without flipping again on each frame.
        if (in_window())
            MoveX_new = moveX;
        else if ((scroleFactor > 0.0f && moveX > 0.0f) || (scroleFactor < 0.0f && moveX < 0.0f))
            scroleFactor = -scroleFactor;
        else if (scroleFactor == 0.0f)
            scroleFactor = kRestartDrift;
    }

    // The position is set before look_at so that the aim is taken from the new place.
    myTransform->set_local_position(originalPosition + td::Vec3{-MoveX_new, -MoveY_new, 0.0f});
    if (Look_At) myTransform->look_at(Look_At->transform().position());
}

}  // namespace game
