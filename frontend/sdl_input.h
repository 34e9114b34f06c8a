// SdlInput: the desktop's input as the engine reads it. SDL events are handled as they arrive and the
// engine takes one frame of input from them at the start of each frame:
//
//   mouse          finger 0 (button down, motion while held, button up become Began, Moved, Ended;
//                  SDL's click count is the tap count), and the primary mouse button
//   touch screen   real fingers with ids of their own (1 and up, passing over 10), each with its
//                  phases, as many at once as the engine's touch list holds with the mouse and the
//                  virtual finger
//   keys           every key td::Key names, held, gone down and gone up; what they do is scene data
//   controller     its buttons as the Controller keys, its triggers as the "Left Trigger" and
//                  "Right Trigger" axes
//   Escape, AC Back (Android's back key), a controller's Back button: also the back key
//   arrows / WASD, a controller's left stick: also a virtual finger (id 10) held on the joystick knob
//                  and pushed the way of the keys, and the Horizontal and Vertical axes
//   a lost focus   (told by the platform) the frame's focus_lost
//
// Positions reach the game in the canvas's reference screen (see canvas_layout.h), whatever the
// window's size, so the game's layout and its hit tests agree with what is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frontend/canvas_layout.h"
#include "frontend/platform.h"

union SDL_Event;

namespace td::frontend {

class SdlInput : public PlatformInput {
  public:
    static constexpr int kStickFinger = 10;

    SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput() override;  // closes the controllers it opened

    // The window's size in the units of its mouse events, for mapping positions (call when it changes).
    void set_window_size(int width, int height);
    void set_stick(Vec2 centre, float radius) override;
    void set_button_picker(ButtonPicker picker) override { picker_ = std::move(picker); }

    // Takes one SDL event; returns whether it was input.
    bool handle(const SDL_Event& event);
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

    // Controllers plugged in (opened as they arrive, closed as they go), however many.
    int controller_count() const override;
    // Fingers put down while the engine's touch list (InputState::kMaxTouches) was full; the first
    // one refused says so on stderr.
    int refused_fingers() const { return refused_fingers_; }

    // A pointer to this input that the input clears when it goes (the platform's).
    void clear_on_destruction(SdlInput** holder) { holder_ = holder; }

  private:
    struct Finger {
        int id = -1;
        std::int64_t sdl_id = 0;
        Vec2 position;
        Vec2 reported;
        int tap_count = 1;
        bool down = false;   // touching now
        bool began = false;  // Began not yet delivered
        bool ended = false;  // Ended not yet delivered
        bool cancelled = false;
    };
    Finger* find(int id);
    Finger* find_sdl(std::int64_t sdl_id);
    Finger* begin(int id, std::int64_t sdl_id, Vec2 at, int taps);
    Vec2 window_to_reference(float x, float y_top_down) const;
    void set_key(Key key, bool down);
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
    std::vector<void*> controllers_;
    int refused_fingers_ = 0;
    SdlInput** holder_ = nullptr;
};

}  // namespace td::frontend
