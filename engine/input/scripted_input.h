// ScriptedInput: input written by tests, scenarios and the bot. Callers queue actions; each frame
// the source turns them into touches with the phases a real screen gives:
//
//   touch_begin(0, p)  -> next frame: Began at p (delta 0)
//   (nothing)          -> the finger stays down: Stationary, delta 0
//   touch_move(0, q)   -> Moved at q with delta q - p (Stationary when q == p)
//   touch_end(0)       -> Ended at the last position for one frame, then the touch is gone
//
// Each finger (and the back key, and the mouse button) takes at most one action per frame. The queue
// is worked in order, and the first action that would be a second one for its finger in this frame
// waits, with everything queued after it, for the next frame. So tap(p) is Began in one frame and
// Ended in the next, and two moves queued back to back arrive in consecutive frames.
//
// A touch that begins within kTapInterval seconds (counted in frames of the given frame time) and
// kTapRadius pixels of where the previous touch ended gets that touch's tap count plus one.
//
// A key goes down with press_key and up with release_key, one change per key per frame, in the same
// queue; lose_focus is a lost focus for exactly one frame.
//
// Axes, acceleration and screen size are held values: they apply from the next frame on until changed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/input/input_source.h"

namespace td {

class ScriptedInput : public InputSource {
  public:
    static constexpr float kTapInterval = 0.3f;
    static constexpr float kTapRadius = 20.0f;

    explicit ScriptedInput(float frame_time = 1.0f / 60.0f);

    // Script errors (a begin for a finger that is down, a move or end for one that is not, more
    // fingers than a frame holds) throw std::logic_error when queued.
    void touch_begin(int finger_id, Vec2 position);
    void touch_move(int finger_id, Vec2 position);
    void touch_end(int finger_id);
    void touch_cancel(int finger_id);
    // A short touch on the lowest free finger id: Began, then Ended in the next frame. Returns the id.
    int tap(Vec2 position);
    // Puts the finger down at `position` if it is up, else moves it there; it then stays down.
    void hold(int finger_id, Vec2 position);
    // The back key goes down for exactly one frame.
    void press_back();
    // The primary mouse button: down (one frame of mouse_down, then held), up (one frame of mouse_up).
    void mouse_press(Vec2 position);
    void mouse_release();
    void mouse_move(Vec2 position);
    // A key or controller button goes down (and stays down), or up. Pressing a key that is down, or
    // releasing one that is up, throws std::logic_error.
    void press_key(Key key);
    void release_key(Key key);
    // The application loses focus for one frame.
    void lose_focus();

    void set_axis(int index, float value);
    void set_axis(std::string_view name, float value);  // throws std::invalid_argument for a bad name
    void set_acceleration(Vec3 a) { acceleration_ = a; }
    void set_screen(int width, int height);

    // Actions not yet delivered.
    std::size_t pending() const { return queue_.size() - head_; }
    // Whether the finger is down once everything queued so far has been delivered.
    bool finger_will_be_down(int finger_id) const;

    void fill(InputState& next, const InputState& previous, std::uint64_t frame) override;

  private:
    enum class Kind : std::uint8_t {
        Begin,
        Move,
        End,
        Cancel,
        Back,
        MouseDown,
        MouseUp,
        MouseMove,
        KeyDown,
        KeyUp,
        FocusLost
    };
    struct Action {
        Kind kind;
        int finger_id;
        Vec2 position;
    };
    struct Finger {
        int id = 0;
        Vec2 position;
        Vec2 previous;
        int tap_count = 1;
        bool began = false;
        bool ended = false;
        bool cancelled = false;
        bool acted = false;  // took an action in the frame being filled
    };

    void queue(Kind kind, int finger_id, Vec2 position);
    Finger* finger(int id);
    // Applies one action to the frame being filled; false when it must wait for the next frame.
    bool apply(const Action& a, std::uint64_t frame);

    float frame_time_;
    std::vector<Action> queue_;
    std::size_t head_ = 0;
    std::vector<int> projected_down_;  // fingers down after the whole queue
    bool projected_mouse_ = false;
    KeyBits projected_keys_ = 0;  // keys down after the whole queue

    Finger fingers_[InputState::kMaxTouches];
    int finger_count_ = 0;
    bool back_acted_ = false;
    bool focus_acted_ = false;
    KeyBits keys_acted_ = 0;  // keys that changed in the frame being filled
    KeyBits keys_held_ = 0;
    KeyBits keys_down_ = 0;
    KeyBits keys_up_ = 0;
    bool mouse_acted_ = false;
    bool mouse_held_ = false;
    bool mouse_down_ = false;
    bool mouse_up_ = false;
    Vec2 mouse_position_;

    bool has_last_tap_ = false;
    std::uint64_t last_tap_frame_ = 0;
    Vec2 last_tap_position_;
    int last_tap_count_ = 0;

    float axes_[kAxisCount] = {};
    Vec3 acceleration_;
    int screen_width_ = InputState::kDefaultScreenWidth;
    int screen_height_ = InputState::kDefaultScreenHeight;
};

}  // namespace td
