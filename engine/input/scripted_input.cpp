// ScriptedInput: the action queue and the per-finger phase bookkeeping across frames.
#include "engine/input/scripted_input.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace td {

// Plays a queue of scripted actions into successive frames of input. The action calls go through
// queue(), which checks each one against the projected_ members, the state once everything queued
// has been delivered, and throws before storing a bad one. Once per frame fill() clears the
// per-frame marks, lets apply() take actions from head_ on until one has to wait, and writes the
// resulting fingers, keys and mouse into the frame. Projected and delivered state are therefore
// separate and may differ while actions are pending. Axes, acceleration and screen size bypass the
// queue and show in the next fill even then.
ScriptedInput::ScriptedInput(float frame_time) : frame_time_(frame_time) {
    // Clearing the vector keeps its capacity, so scripts that stay within 64 pending actions never
    // make it grow.
    queue_.reserve(64);
}

bool ScriptedInput::finger_will_be_down(int finger_id) const {
    return std::find(projected_down_.begin(), projected_down_.end(), finger_id) != projected_down_.end();
}

// For KeyDown and KeyUp, finger_id carries the Key value; for the back, mouse and focus actions it
// is 0 and unread. Each case checks before it changes anything, so a script error leaves both the
// queue and the projected state as they were.
void ScriptedInput::queue(Kind kind, int finger_id, Vec2 position) {
    // Validate against the state the queue will leave behind, so a bad script fails where it is written.
    switch (kind) {
        case Kind::Begin:
            if (finger_will_be_down(finger_id))
                throw std::logic_error("touch_begin: finger " + std::to_string(finger_id) +
                                       " is already down");
            if (projected_down_.size() >= static_cast<std::size_t>(InputState::kMaxTouches))
                throw std::logic_error("touch_begin: more than " + std::to_string(InputState::kMaxTouches) +
                                       " fingers down");
            projected_down_.push_back(finger_id);
            break;
        case Kind::Move:
        case Kind::End:
        case Kind::Cancel:
            if (!finger_will_be_down(finger_id))
                throw std::logic_error("touch action on finger " + std::to_string(finger_id) +
                                       ", which is not down");
            // An ended or cancelled finger is free again at once in the projection, so a script
            // may queue touch_end(0) and touch_begin(0, p) back to back.
            if (kind != Kind::Move) std::erase(projected_down_, finger_id);
            break;
        case Kind::MouseDown:
            if (projected_mouse_) throw std::logic_error("mouse_press: the button is already down");
            projected_mouse_ = true;
            break;
        case Kind::MouseUp:
            if (!projected_mouse_) throw std::logic_error("mouse_release: the button is not down");
            projected_mouse_ = false;
            break;
        case Kind::KeyDown:
        case Kind::KeyUp: {
            const Key key = static_cast<Key>(finger_id);
            const bool down = kind == Kind::KeyDown;
            // The projected bit already matching the wanted state means a repeated press or
            // release. Past this check the bit is known to be the opposite, which is why a plain
            // XOR sets the right value for both kinds.
            if (((projected_keys_ & key_bit(key)) != 0) == down)
                throw std::logic_error(std::string(down ? "press_key: " : "release_key: ") +
                                       std::string(key_name(key)) +
                                       (down ? " is already down" : " is not down"));
            projected_keys_ ^= key_bit(key);
            break;
        }
        case Kind::Back:
        case Kind::MouseMove:
        case Kind::FocusLost:
            break;
    }
    if (head_ > 0 && head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
    }
    queue_.push_back({kind, finger_id, position});
}

void ScriptedInput::touch_begin(int finger_id, Vec2 position) {
    queue(Kind::Begin, finger_id, position);
}
void ScriptedInput::touch_move(int finger_id, Vec2 position) {
    queue(Kind::Move, finger_id, position);
}
void ScriptedInput::touch_end(int finger_id) {
    queue(Kind::End, finger_id, {});
}
void ScriptedInput::touch_cancel(int finger_id) {
    queue(Kind::Cancel, finger_id, {});
}

// Two taps in a row both get id 0, since the first one's end is already projected; they play as
// Began, Ended, Began, Ended over four frames. With ten fingers down, touch_begin throws.
int ScriptedInput::tap(Vec2 position) {
    int id = 0;
    while (finger_will_be_down(id)) ++id;
    touch_begin(id, position);
    touch_end(id);
    return id;
}

// Decides by the projected state, not by what the last frame showed: after a queued touch_end this
// begins a new touch.
void ScriptedInput::hold(int finger_id, Vec2 position) {
    if (finger_will_be_down(finger_id))
        touch_move(finger_id, position);
    else
        touch_begin(finger_id, position);
}

void ScriptedInput::press_back() {
    queue(Kind::Back, 0, {});
}
void ScriptedInput::mouse_press(Vec2 position) {
    queue(Kind::MouseDown, 0, position);
}
void ScriptedInput::mouse_release() {
    queue(Kind::MouseUp, 0, {});
}
void ScriptedInput::mouse_move(Vec2 position) {
    queue(Kind::MouseMove, 0, position);
}

void ScriptedInput::press_key(Key key) {
    queue(Kind::KeyDown, static_cast<int>(key), {});
}
void ScriptedInput::release_key(Key key) {
    queue(Kind::KeyUp, static_cast<int>(key), {});
}

void ScriptedInput::lose_focus() {
    queue(Kind::FocusLost, 0, {});
}

void ScriptedInput::set_axis(int index, float value) {
    if (index < 0 || index >= kAxisCount)
        throw std::invalid_argument("no input axis with index " + std::to_string(index));
    axes_[index] = value;
}

void ScriptedInput::set_axis(std::string_view name, float value) {
    const int index = InputState::axis_index(name);
    if (index < 0) throw std::invalid_argument("no input axis named '" + std::string(name) + "'");
    axes_[index] = value;
}

void ScriptedInput::set_screen(int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("screen size must be positive");
    screen_width_ = width;
    screen_height_ = height;
}

// Searches the delivered fingers. One that ended in this frame is still found until the next fill
// drops it, and the Begin case relies on that.
ScriptedInput::Finger* ScriptedInput::finger(int id) {
    for (int i = 0; i < finger_count_; ++i)
        if (fingers_[i].id == id) return &fingers_[i];
    return nullptr;
}

// Returning false must leave all state untouched, because fill stops there and offers the same
// action again next frame.
bool ScriptedInput::apply(const Action& a, std::uint64_t frame) {
    switch (a.kind) {
        case Kind::Begin: {
            // Still on screen this frame with its end showing: it begins again next frame.
            if (finger(a.finger_id)) return false;
            // Fingers showing their end still occupy a slot, so an eleventh finger queued after an
            // end waits one frame for the room.
            if (finger_count_ >= InputState::kMaxTouches) return false;
            Finger& f = fingers_[finger_count_++];
            f = Finger{};
            f.id = a.finger_id;
            f.position = a.position;
            f.previous = a.position;
            f.began = true;
            f.acted = true;
            // Time is measured from the frame that showed the previous Ended. At 1/60 s, 18 frames
            // still count as a repeat and 19 do not. The 1e-6 is needed: 18 times the float 1/60
            // comes out slightly above the float 0.3.
            const bool repeat =
                has_last_tap_ &&
                static_cast<double>(frame - last_tap_frame_) * frame_time_ <= kTapInterval + 1e-6 &&
                distance(a.position, last_tap_position_) <= kTapRadius;
            f.tap_count = repeat ? std::min(last_tap_count_ + 1, InputState::kMaxTapCount) : 1;
            return true;
        }
        case Kind::Move:
        case Kind::End:
        case Kind::Cancel: {
            Finger* f = finger(a.finger_id);
            // A begin sets acted too, so an end queued right behind it waits, which is what
            // spreads a tap over two frames.
            if (!f || f->acted || f->ended) return false;
            f->acted = true;
            if (a.kind == Kind::Move) {
                f->position = a.position;
            } else {
                f->ended = true;
                f->cancelled = a.kind == Kind::Cancel;
            }
            return true;
        }
        case Kind::Back:
            if (back_acted_) return false;
            back_acted_ = true;
            return true;
        case Kind::FocusLost:
            if (focus_acted_) return false;
            focus_acted_ = true;
            return true;
        case Kind::KeyDown:
        case Kind::KeyUp: {
            const KeyBits bit = key_bit(static_cast<Key>(a.finger_id));
            // The mark is per key, so different keys can change in one frame while a press and
            // release of the same key take two. No key is therefore in both keys_down_ and
            // keys_up_.
            if (keys_acted_ & bit) return false;
            keys_acted_ |= bit;
            if (a.kind == Kind::KeyDown) {
                keys_held_ |= bit;
                keys_down_ |= bit;
            } else {
                keys_held_ &= ~bit;
                keys_up_ |= bit;
            }
            return true;
        }
        case Kind::MouseDown:
        case Kind::MouseUp:
        case Kind::MouseMove:
            // Press, release and move share this one mark: a mouse_move queued after a mouse_press
            // arrives one frame later, and holds back everything behind it.
            if (mouse_acted_) return false;
            mouse_acted_ = true;
            if (a.kind == Kind::MouseDown) {
                mouse_held_ = true;
                mouse_down_ = true;
                mouse_position_ = a.position;
            } else if (a.kind == Kind::MouseUp) {
                // The position queued with a release is unused; the pointer stays where it last
                // was.
                mouse_held_ = false;
                mouse_up_ = true;
            } else {
                mouse_position_ = a.position;
            }
            return true;
    }
    return true;
}

void ScriptedInput::fill(InputState& next, const InputState&, std::uint64_t frame) {
    // Touches that showed their end last frame are gone now.
    int kept = 0;
    // Compacts in place and keeps the order, so the remaining fingers stay in the order they
    // began.
    for (int i = 0; i < finger_count_; ++i)
        if (!fingers_[i].ended) fingers_[kept++] = fingers_[i];
    finger_count_ = kept;
    // The previous position is taken before any action is applied, so the delta covers this
    // frame's move alone.
    for (int i = 0; i < finger_count_; ++i) {
        Finger& f = fingers_[i];
        f.previous = f.position;
        f.began = false;
        f.acted = false;
    }
    back_acted_ = false;
    focus_acted_ = false;
    // Only the per-frame sets are cleared. keys_held_ and mouse_held_ carry over until a release
    // is applied.
    keys_acted_ = keys_down_ = keys_up_ = 0;
    mouse_acted_ = false;
    mouse_down_ = false;
    mouse_up_ = false;

    while (head_ < queue_.size() && apply(queue_[head_], frame)) ++head_;
    if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
    }

    for (int i = 0; i < finger_count_; ++i) {
        Finger& f = fingers_[i];
        Touch t;
        t.finger_id = f.id;
        t.position = f.position;
        t.delta = f.began ? Vec2{} : f.position - f.previous;
        t.tap_count = f.tap_count;
        if (f.began)
            t.phase = TouchPhase::Began;
        else if (f.ended)
            t.phase = f.cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
        else
            t.phase = f.position == f.previous ? TouchPhase::Stationary : TouchPhase::Moved;
        // Relies on `next` arriving with no touches; as finger_count_ never exceeds kMaxTouches,
        // each finger then finds a slot.
        next.add_touch(t);
        // Recorded after the queue was worked, so a touch beginning in this same frame is not
        // measured against this end. A cancelled touch leaves the last tap unchanged, and if
        // several end together the last in slot order counts.
        if (f.ended && !f.cancelled) {
            has_last_tap_ = true;
            last_tap_frame_ = frame;
            last_tap_position_ = f.position;
            last_tap_count_ = f.tap_count;
        }
    }

    next.screen_width = screen_width_;
    next.screen_height = screen_height_;
    next.back_key_down = back_acted_;
    next.focus_lost = focus_acted_;
    next.keys_held = keys_held_;
    next.keys_down = keys_down_;
    next.keys_up = keys_up_;
    for (int i = 0; i < kAxisCount; ++i) next.axes[static_cast<std::size_t>(i)] = axes_[i];
    next.mouse_held = mouse_held_;
    next.mouse_down = mouse_down_;
    next.mouse_up = mouse_up_;
    next.mouse_position = mouse_position_;
    next.acceleration = acceleration_;
}

}  // namespace td
