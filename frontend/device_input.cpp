// A device's events into engine input frames.
#include "frontend/device_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace td::frontend {

// Events arriving between frames are gathered into finger slots, key and button bits and running
// sums, and fill() turns them into one engine frame. Positions are converted to reference pixels
// on arrival, so a slot never holds window units. An event only marks a finger as begun, moved or
// ended; fill() delivers those marks and frees the slot once the end is handed over. Changes such
// as key downs, wheel steps and mouse motion are cleared when delivered, while levels such as held
// keys, sticks and triggers stay until changed.
DeviceInput::DeviceInput() {
    // Fitted to the default size, so positions can be mapped before the first set_window_size.
    scaler_ = CanvasScaler::fit(window_w_, window_h_);
}

void DeviceInput::set_window_size(int width, int height) {
    window_w_ = std::max(width, 1);
    window_h_ = std::max(height, 1);
    scaler_ = CanvasScaler::fit(window_w_, window_h_);
}

void DeviceInput::set_stick(Vec2 centre, float radius) {
    stick_centre_ = centre;
    stick_radius_ = radius;
}

Vec2 DeviceInput::window_to_reference(float x, float y_top_down) const {
    // Pointer y counts from the top and the scaler's from the bottom: in a window 720 high, 700
    // becomes 20 before scaling.
    return scaler_.to_reference({x, static_cast<float>(window_h_) - y_top_down});
}

DeviceInput::Finger* DeviceInput::find(int id) {
    // This also finds a finger that has lifted but whose end is undelivered, so callers that need
    // a touching one check down as well.
    for (Finger& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

DeviceInput::Finger* DeviceInput::find_touch(std::int64_t platform_id) {
    // The mouse's and the stick's fingers carry platform_id 0, which a real touch may have too, so
    // they are told apart by id.
    for (Finger& f : fingers_)
        if (f.id > 0 && f.id != kStickFinger && f.platform_id == platform_id && f.down) return &f;
    return nullptr;
}

DeviceInput::Finger* DeviceInput::begin(int id, std::int64_t platform_id, Vec2 at, int taps) {
    for (Finger& f : fingers_)
        if (f.id < 0) {
            // Clears the flags of the slot's last finger; a leftover ended would end the new touch
            // right after its Began.
            f = Finger{};
            f.id = id;
            f.platform_id = platform_id;
            f.position = f.reported = at;
            f.tap_count = std::max(taps, 1);
            f.down = f.began = true;
            return &f;
        }
    // Every slot taken: the engine cannot carry another finger this frame.
    if (refused_fingers_++ == 0)
        std::fprintf(stderr, "touchdown: more than %d touches at once; the extra fingers are ignored\n",
                     InputState::kMaxTouches);
    return nullptr;
}

int DeviceInput::fingers_down() const {
    return static_cast<int>(
        std::count_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.down; }));
}

void DeviceInput::mouse_press(float x, float y, int clicks) {
    // Upright, the window shows only the request to turn it: nothing there to tap.
    if (scaler_.upright_window) return;
    mouse_position_ = window_to_reference(x, y);
    if (!find(0)) begin(0, 0, mouse_position_, clicks);
    mouse_down_ = mouse_held_ = true;
}

void DeviceInput::mouse_release(float x, float y) {
    // No upright check here: a press made before the window turned must still get its release.
    mouse_position_ = window_to_reference(x, y);
    if (Finger* f = find(0); f && f->down) {
        f->position = mouse_position_;
        f->down = false;
        f->ended = true;
    }
    mouse_up_ = true;
    mouse_held_ = false;
}

void DeviceInput::mouse_move(float x, float y, float dx, float dy) {
    mouse_position_ = window_to_reference(x, y);
    // A movement needs the scale but no offset. At scale 2, a dy of 10 downwards adds -5, since
    // reference y points up.
    mouse_motion_.x += dx / scaler_.scale;
    mouse_motion_.y -= dy / scaler_.scale;
    if (Finger* f = find(0); f && f->down) f->position = mouse_position_;
}

void DeviceInput::mouse_wheel(float steps) {
    wheel_ += steps * 0.1f;
}

void DeviceInput::touch_begin(std::int64_t identifier, float x, float y) {
    // A platform that lost a finger's end and reuses its identifier: the old touch ends here.
    if (Finger* stale = find_touch(identifier)) {
        stale->down = false;
        stale->ended = stale->cancelled = true;
    }
    // Comes after the stale touch is ended, so that one gets its end even in an upright window.
    if (scaler_.upright_window) return;
    // Takes the lowest id no slot holds: with 1 to 9 in use, 10 is passed over and the finger gets
    // 11.
    int id = 1;
    while (id == kStickFinger || find(id)) ++id;
    begin(id, identifier, window_to_reference(x, y), 1);
}

void DeviceInput::touch_move(std::int64_t identifier, float x, float y) {
    if (Finger* f = find_touch(identifier)) f->position = window_to_reference(x, y);
}

void DeviceInput::touch_end(std::int64_t identifier, float x, float y, bool cancelled) {
    Finger* f = find_touch(identifier);
    if (!f) return;
    f->position = window_to_reference(x, y);
    f->down = false;
    f->ended = true;
    f->cancelled = cancelled;
}

void DeviceInput::set_key(Key key, bool down) {
    const KeyBits bit = key_bit(key);
    // A key held down repeats its down event: only a change counts.
    if (down && !(keys_held_ & bit)) keys_down_ |= bit;
    if (!down && (keys_held_ & bit)) keys_up_ |= bit;
    // Changed after both tests, which need the old state. A key tapped between two frames is
    // reported down and up, but not held.
    keys_held_ = down ? keys_held_ | bit : keys_held_ & ~bit;
}

void DeviceInput::steer(Steer direction, bool held) {
    steer_[static_cast<int>(direction)] = held;
}

void DeviceInput::set_controller_stick(float x, float y) {
    stick_x_ = x;
    stick_y_ = y;
}

void DeviceInput::set_triggers(float left, float right) {
    trigger_left_ = left;
    trigger_right_ = right;
}

float DeviceInput::ramp(float current, float target) {
    // Outward means away from the middle on the target's side. From 0 to 1 takes 15 frames and
    // back to 0 takes 5; a reversal returns at the quick rate before going out at the slow one.
    const bool outward = target != 0.0f && (current == 0.0f || (current > 0.0f) == (target > 0.0f)) &&
                         std::fabs(target) > std::fabs(current);
    const float step = outward ? 1.0f / kRampFrames : 1.0f / kReturnFrames;
    const float next = current < target ? std::min(current + step, target) : std::max(current - step, target);
    return std::fabs(next - target) < 1e-4f ? target : next;  // no rounding dust left short of the end
}

Vec2 DeviceInput::steering() const {
    Vec2 d = key_steer_;
    // Keys and stick add up, each axis limited by itself: keys at 1 with the stick at 0.5 give 1.
    d.x = std::clamp(d.x + stick_x_, -1.0f, 1.0f);
    d.y = std::clamp(d.y + stick_y_, -1.0f, 1.0f);
    return d;
}

void DeviceInput::fill(InputState& next, const InputState&, std::uint64_t) {
    // The virtual finger on the joystick knob follows the keys (ramped, one step a frame) and the stick.
    key_steer_.x = ramp(key_steer_.x, static_cast<float>(steer_[1]) - static_cast<float>(steer_[0]));
    // Opposite keys held together cancel: 1 - 1 gives a target of 0. The indices follow the order
    // of Steer.
    key_steer_.y = ramp(key_steer_.y, static_cast<float>(steer_[2]) - static_cast<float>(steer_[3]));
    const Vec2 steer = steering();
    Finger* stick = find(kStickFinger);
    // Without a radius there is no knob to hold, but the axes below still carry the steering.
    const bool steering_now = stick_radius_ > 0.0f && (steer.x != 0.0f || steer.y != 0.0f);
    if (steering_now && !stick) {
        begin(kStickFinger, 0, stick_centre_, 1);
    } else if (steering_now && stick && stick->down && !stick->began) {
        // Moves only once Began has gone out at the centre, so the game sees the knob pressed
        // first and dragged from the next frame on.
        stick->position = stick_centre_ + steer * stick_radius_;
    } else if (!steering_now && stick && stick->down) {
        stick->down = false;
        stick->ended = true;
    }

    next.screen_width = CanvasScaler::kReferenceWidth;
    next.screen_height = CanvasScaler::kReferenceHeight;
    for (Finger& f : fingers_) {
        if (f.id < 0) continue;
        Touch t;
        t.finger_id = f.id;
        t.position = f.position;
        t.tap_count = f.tap_count;
        if (f.began) {
            t.phase = TouchPhase::Began;
            // Reports where the finger landed, not where it is now. Down at x 100 and moved to 130
            // before this frame, it begins at 100 and the next frame carries the delta of 30.
            t.position = f.reported;
            f.began = false;
            // A touch that began and ended between two frames ends in the next one.
        } else if (f.ended) {
            t.phase = f.cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
            t.delta = f.position - f.reported;
            f.reported = f.position;
            // Frees the slot and the id only now, after the end has been copied into the frame.
            f.id = -1;
        } else {
            t.delta = f.position - f.reported;
            t.phase = (t.delta.x != 0.0f || t.delta.y != 0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
            f.reported = f.position;
        }
        // Which button the platform placed itself lies under the finger matters where it comes down
        // and where it lifts.
        if (picker_ && t.phase != TouchPhase::Moved && t.phase != TouchPhase::Stationary)
            t.placed_button = picker_(t.position);
        next.add_touch(t);
    }
    next.back_key_down = back_;
    back_ = false;
    next.focus_lost = focus_lost_;
    focus_lost_ = false;
    next.keys_held = keys_held_;
    next.keys_down = keys_down_;
    next.keys_up = keys_up_;
    keys_down_ = keys_up_ = 0;
    next.mouse_down = mouse_down_;
    next.mouse_up = mouse_up_;
    // A click pressed and released between two frames still counts as held for this one.
    next.mouse_held = mouse_held_ || (mouse_down_ && mouse_up_);
    next.mouse_position = mouse_position_;
    mouse_down_ = mouse_up_ = false;
    next.axes[static_cast<std::size_t>(Axis::Horizontal)] = steer.x;
    next.axes[static_cast<std::size_t>(Axis::Vertical)] = steer.y;
    next.axes[static_cast<std::size_t>(Axis::MouseX)] = mouse_motion_.x * 0.1f;
    next.axes[static_cast<std::size_t>(Axis::MouseY)] = mouse_motion_.y * 0.1f;
    next.axes[static_cast<std::size_t>(Axis::MouseScrollWheel)] = wheel_;
    next.axes[static_cast<std::size_t>(Axis::LeftTrigger)] = trigger_left_;
    next.axes[static_cast<std::size_t>(Axis::RightTrigger)] = trigger_right_;
    mouse_motion_ = {};
    wheel_ = 0.0f;
}

}  // namespace td::frontend
