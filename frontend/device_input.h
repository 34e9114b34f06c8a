// DeviceInput: a device's input as the engine reads it, whichever platform reports it. The platform
// (SDL on the desktop, the browser's events in the web build) turns its events into the calls below
// as they arrive; the engine takes one frame of input from them at the start of each frame:
//
//   mouse          finger 0 (press, motion while held, release become Began, Moved, Ended; the
//                  press's click count is the tap count), and the primary mouse button
//   touch screen   real fingers, told apart by the platform's own identifiers, each given an engine
//                  finger id of its own (1 and up, passing over the stick's 10) for as long as it
//                  touches; as many at once as the engine's touch list holds with the mouse and the
//                  virtual finger
//   keys           every key td::Key names, held, gone down and gone up; what they do is scene data
//   steering       four directions (arrows / WASD) and a controller's stick: a virtual finger (id 10)
//                  held on the joystick knob and pushed their way, and the Horizontal and Vertical axes
//   triggers       a controller's, as the "Left Trigger" and "Right Trigger" axes
//   the back key   for one frame
//   a lost focus   the frame's focus_lost
//
// Positions are given in the window's pointer units, top-down, and reach the game in the canvas's
// reference screen (see canvas_layout.h), whatever the window's size, so the game's layout and its
// hit tests agree with what is drawn.
#pragma once

#include <array>
#include <cstdint>

#include "frontend/canvas_layout.h"
#include "frontend/platform.h"

namespace td::frontend {

class DeviceInput : public PlatformInput {
  public:
    static constexpr int kStickFinger = 10;
    enum class Steer : std::uint8_t { Left, Right, Up, Down };

    DeviceInput();

    // The window's size in the units of its pointer events, for mapping positions (call when it changes).
    void set_window_size(int width, int height);
    int window_width() const { return window_w_; }
    int window_height() const { return window_h_; }
    void set_stick(Vec2 centre, float radius) override;
    void set_button_picker(ButtonPicker picker) override { picker_ = std::move(picker); }

    void mouse_press(float x, float y, int clicks);
    void mouse_release(float x, float y);
    // `dx`, `dy`: how far the pointer moved, in pointer units (down is positive).
    void mouse_move(float x, float y, float dx, float dy);
    void mouse_wheel(float steps);
    // A finger of the platform's own identifier comes down, moves, lifts or is taken away by the
    // system (cancelled). Identifiers the platform reuses for a new touch are new fingers; moves and
    // ends of an identifier that is not touching are ignored.
    void touch_begin(std::int64_t identifier, float x, float y);
    void touch_move(std::int64_t identifier, float x, float y);
    void touch_end(std::int64_t identifier, float x, float y, bool cancelled);
    // A key went down or up; a key held down that repeats its down counts once.
    void set_key(Key key, bool down);
    void steer(Steer direction, bool held);
    // A controller's left stick (-1..1, up positive) and triggers (0..1).
    void set_controller_stick(float x, float y);
    void set_triggers(float left, float right);
    void press_back() { back_ = true; }
    // The window lost the player's focus: the next frame says so.
    void lose_focus() { focus_lost_ = true; }

    // A held steering key moves the virtual finger out over kRampFrames frames, so a tap is a small
    // correction and a hold a full one; let go, it returns to the middle in kReturnFrames.
    static constexpr int kRampFrames = 15;
    static constexpr int kReturnFrames = 5;
    // One frame of a key-steering level moving toward `target` (-1, 0 or 1).
    static float ramp(float current, float target);

    // Key steering and controller sticks are levels: call once per frame before the engine's frame.
    void fill(InputState& next, const InputState& previous, std::uint64_t frame) override;

    // Fingers put down while the engine's touch list (InputState::kMaxTouches) was full; the first
    // one refused says so on stderr.
    int refused_fingers() const { return refused_fingers_; }
    // Fingers touching now (the mouse's and the stick's included).
    int fingers_down() const;

  private:
    struct Finger {
        int id = -1;
        std::int64_t platform_id = 0;
        Vec2 position;
        Vec2 reported;
        int tap_count = 1;
        bool down = false;   // touching now
        bool began = false;  // Began not yet delivered
        bool ended = false;  // Ended not yet delivered
        bool cancelled = false;
    };
    Finger* find(int id);
    Finger* find_touch(std::int64_t platform_id);
    Finger* begin(int id, std::int64_t platform_id, Vec2 at, int taps);
    Vec2 window_to_reference(float x, float y_top_down) const;
    Vec2 steering() const;

    std::array<Finger, InputState::kMaxTouches> fingers_{};
    CanvasScaler scaler_;
    int window_w_ = CanvasScaler::kReferenceWidth, window_h_ = CanvasScaler::kReferenceHeight;
    Vec2 stick_centre_;
    float stick_radius_ = 0.0f;
    ButtonPicker picker_;
    bool back_ = false;
    bool focus_lost_ = false;
    bool mouse_down_ = false, mouse_up_ = false, mouse_held_ = false;
    Vec2 mouse_position_;
    Vec2 mouse_motion_;
    float wheel_ = 0.0f;
    bool steer_[4] = {};  // left right up down
    Vec2 key_steer_;      // the keys' ramped level
    float stick_x_ = 0.0f, stick_y_ = 0.0f, trigger_left_ = 0.0f, trigger_right_ = 0.0f;
    KeyBits keys_held_ = 0, keys_down_ = 0, keys_up_ = 0;
    int refused_fingers_ = 0;
};

}  // namespace td::frontend
