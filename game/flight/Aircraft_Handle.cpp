// Aircraft_Handle: set-up from the screen size, touch latching shared between joysticks, knob
// dragging and the shaping of the published stick position.
#include "game/flight/Aircraft_Handle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/shared_state.h"

namespace game {

// These statics are references into the shared state, not storage of their own. shared() builds
// its object on first use, so binding during static initialisation works, and reset_shared_state
// assigns into that same object, so the references stay valid.
std::vector<Aircraft_Handle*>& Aircraft_Handle::joysticks = shared().joystick.joysticks;
bool& Aircraft_Handle::enumeratedJoysticks = shared().joystick.enumeratedJoysticks;
float& Aircraft_Handle::tapTimeDelta = shared().joystick.tapTimeDelta;
td::Vec2& Aircraft_Handle::position = shared().joystick.position;

void Aircraft_Handle::describe(td::ClassBuilder<Aircraft_Handle>& c) {
    c.field("touchPad", &Aircraft_Handle::touchPad);
    c.field("touchPadPressed", &Aircraft_Handle::touchPadPressed);
    c.field("touchPadReleased", &Aircraft_Handle::touchPadReleased);
    c.field("maximumOffset", &Aircraft_Handle::maximumOffset);
    c.field("deadZone", &Aircraft_Handle::deadZone);
    c.field("normalize", &Aircraft_Handle::normalize);
    c.field("roundVertical", &Aircraft_Handle::roundVertical);
    c.field("roundHorizontal", &Aircraft_Handle::roundHorizontal);
    c.field("roundThreshold", &Aircraft_Handle::roundThreshold);
    c.field("tapCount", &Aircraft_Handle::tapCount);
    c.field("lastFingerId", &Aircraft_Handle::lastFingerId);
    c.field("tapTimeWindow", &Aircraft_Handle::tapTimeWindow);
    c.field("gui", &Aircraft_Handle::gui);
    c.field("guiTouchOffset", &Aircraft_Handle::guiTouchOffset);
    c.field("guiCenter", &Aircraft_Handle::guiCenter);
    c.field("joy_Texture", &Aircraft_Handle::joy_Texture);
    c.static_field("joysticks", &Aircraft_Handle::joysticks);
    c.static_field("enumeratedJoysticks", &Aircraft_Handle::enumeratedJoysticks);
    c.static_field("tapTimeDelta", &Aircraft_Handle::tapTimeDelta);
    c.static_field("position", &Aircraft_Handle::position);
    c.op<&Aircraft_Handle::ResetJoystick>("ResetJoystick");
    c.op<&Aircraft_Handle::IsFingerDown>("IsFingerDown");
    c.op<&Aircraft_Handle::LatchedFinger>("LatchedFinger");
    c.op<&Aircraft_Handle::RoundPosition>("RoundPosition");
}

// A joystick joining or leaving the scene makes the shared list stale; the next update collects it
// again, so the list never holds a joystick of an earlier scene or one already destroyed.
void Aircraft_Handle::on_load() {
    enumeratedJoysticks = false;
}

void Aircraft_Handle::on_destroy() {
    auto at = std::find(joysticks.begin(), joysticks.end(), this);
    if (at != joysticks.end()) joysticks.erase(at);
    enumeratedJoysticks = false;
}

void Aircraft_Handle::on_start() {
    input_ = engine().system<td::Input>();
    const float width =
        static_cast<float>(input_ ? input_->screen_width() : td::InputState::kDefaultScreenWidth);
    const float height =
        static_cast<float>(input_ ? input_->screen_height() : td::InputState::kDefaultScreenHeight);

    joy_Texture = kKnobTexture;
    gui = get_component<td::Image>();

    // Width scales the size on both axes, so the knob is square on any screen. At 1000 by 500 it
    // rests at (780, 55) with sides of 150.
    defaultRect = {width * kRestX, height * kRestY, width * kRestSize, width * kRestSize};
    if (gui) {
        gui->set_pixel_rect(defaultRect);
        rect_ = get_component<td::RectTransform>();
    }

    if (touchPad) {
        // A touch pad has no knob to drag, so the travel limits below stay at their defaults.
        // Without a textured image its zone keeps the value it had.
        if (gui && !gui->texture.empty()) touchZone = gui->pixel_rect();
        return;
    }
    // With the 1000 by 500 screen and maximumOffset 0.5, the travel is 75 each way, the centre is
    // (855, 130) and the corner may move from (705, -20) to (855, 130).
    guiTouchOffset = {defaultRect.width * maximumOffset, defaultRect.height * maximumOffset};
    guiCenter = {defaultRect.x + guiTouchOffset.x, defaultRect.y + guiTouchOffset.y};
    guiBoundary.min = {defaultRect.x - guiTouchOffset.x, defaultRect.y - guiTouchOffset.y};
    guiBoundary.max = {defaultRect.x + guiTouchOffset.x, defaultRect.y + guiTouchOffset.y};
}

td::Rect Aircraft_Handle::knob_rect() const {
    // Without a rect transform the knob counts as resting, so the measured displacement is zero,
    // and set_knob_rect has no effect.
    return rect_ ? rect_->rect() : defaultRect;
}

void Aircraft_Handle::set_knob_rect(const td::Rect& r) {
    if (rect_) rect_->set_rect(r);
}

// Returns the stick to rest and frees its finger. The position it zeroes is shared by all
// joysticks, not just this one.
void Aircraft_Handle::ResetJoystick() {
    if (gui && gui->texture != joy_Texture) gui->texture = joy_Texture;
    set_knob_rect(defaultRect);
    lastFingerId = -1;
    position = {0.0f, 0.0f};
    if (touchPad && gui) gui->color.a = touchPadReleased;
}

void Aircraft_Handle::LatchedFinger(int fingerId) {
    // Another finger's id leaves the stick alone. Passing -1 to an idle stick matches as well and
    // merely resets it again.
    if (lastFingerId == fingerId) ResetJoystick();
}

float Aircraft_Handle::RoundPosition(float value) {
    // The comparison is strict: with a threshold of 0.5, 0.6 gives 1, -0.6 gives -1 and exactly
    // 0.5 gives 0.
    if (value > 0.0f && value > roundThreshold) return 1.0f;
    if (value < 0.0f && value < -roundThreshold) return -1.0f;
    return 0.0f;
}

void Aircraft_Handle::update() {
    if (!enumeratedJoysticks) {
        // The first joystick to update collects the list for all of them, before any touch is
        // processed, because process_touch walks it.
        joysticks = world().find_components<Aircraft_Handle>();
        enumeratedJoysticks = true;
    }

    // The window may end slightly below zero; the tap count is then cleared on the following
    // update.
    if (tapTimeWindow > 0.0f)
        tapTimeWindow -= engine().time().delta_time;
    else
        tapCount = 0;

    const int count = input_ ? input_->touch_count() : 0;
    // Also releases a finger that disappeared without an Ended or Cancelled touch.
    if (count == 0) {
        ResetJoystick();
    } else {
        for (int i = 0; i < count; ++i) {
            const td::Touch& t = input_->touch(i);
            process_touch(t.finger_id, t.position, t.tap_count,
                          t.phase == td::TouchPhase::Ended || t.phase == td::TouchPhase::Cancelled);
        }
    }

    if (!touchPad) {
        // A zero travel (no offset) has no displacement to measure; that axis stays at rest.
        const td::Rect r = knob_rect();
        // Reduces to the corner's distance from rest over the travel: a corner at 817.5 with rest
        // 780 and travel 75 gives 0.5. The clamp in process_touch keeps the result within -1 to 1.
        // With several sticks, each one overwrites the shared value in turn.
        position.x =
            guiTouchOffset.x != 0.0f ? (r.x + guiTouchOffset.x - guiCenter.x) / guiTouchOffset.x : 0.0f;
        position.y =
            guiTouchOffset.y != 0.0f ? (r.y + guiTouchOffset.y - guiCenter.y) / guiTouchOffset.y : 0.0f;
    }

    const float abs_x = std::fabs(position.x);
    const float abs_y = std::fabs(position.y);
    position.x = shape(position.x, abs_x, deadZone.x, roundHorizontal);
    position.y = shape(position.y, abs_y, deadZone.y, roundVertical);
}

void Aircraft_Handle::process_touch(int finger_id, td::Vec2 at, int tap_count, bool ending) {
    // Turns the finger's place into the knob's lower-left corner. At the default offset of half
    // the size, the knob centres on the finger: a touch at (900, 130) puts the corner at (825,
    // 55), which is 0.6 to the right.
    const td::Vec2 target = at - guiTouchOffset;
    // Tested for every touch in every frame, so a finger sliding onto the knob takes it.
    const bool may_latch = touchPad ? touchZone.contains(at) : (gui && gui->hit_test(at));

    // A different finger touching the knob takes over from the current holder, while the holder
    // itself does not latch again and so adds no tap.
    if (may_latch && (lastFingerId == -1 || lastFingerId != finger_id)) {
        if (touchPad && gui) gui->color.a = touchPadPressed;
        lastFingerId = finger_id;
        if (tapTimeWindow > 0.0f) {
            // Saturates: a recording may carry any tap count the platform reported.
            if (tapCount < std::numeric_limits<int>::max()) ++tapCount;
        } else {
            // The first tap opens the window; later latches inside it raise the count without
            // extending it.
            tapCount = 1;
            tapTimeWindow = tapTimeDelta;
        }
        // One finger drives one stick, so any other stick holding this finger lets go.
        for (Aircraft_Handle* other : joysticks)
            if (other != this && other->lastFingerId == finger_id) other->ResetJoystick();
    }

    // Not an else branch: a finger that has just latched also drags the knob in the same frame.
    if (lastFingerId == finger_id) {
        tapCount = std::max(tapCount, tap_count);
        if (!touchPad) {
            td::Rect r = knob_rect();
            r.x = td::clamp(target.x, guiBoundary.min.x, guiBoundary.max.x);
            r.y = td::clamp(target.y, guiBoundary.min.y, guiBoundary.max.y);
            set_knob_rect(r);
        }
        // Comes after the drag so that a lifted finger leaves the knob at rest. A touch that
        // latches and ends in one frame still counts as a tap.
        if (ending) ResetJoystick();
    }
}

float Aircraft_Handle::shape(float value, float magnitude, float dead_zone, bool round) {
    if (magnitude < dead_zone) return 0.0f;
    // Without normalize the raw value passes through and the rounding flags have no effect.
    if (!normalize) return value;
    // A dead zone covering the whole travel leaves nothing to rescale.
    if (dead_zone >= 1.0f) return 0.0f;
    // Rescales what lies beyond the dead zone so output starts from 0 at its edge and still
    // reaches 1. With a dead zone of 0.2, -0.6 becomes -(0.6 - 0.2) / 0.8 = -0.5. Rounding then
    // works on this rescaled value.
    const float v = td::sign(value) * (magnitude - dead_zone) / (1.0f - dead_zone);
    return round ? RoundPosition(v) : v;
}

}  // namespace game
