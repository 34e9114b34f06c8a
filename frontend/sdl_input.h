// SdlInput: the window's input as the engine reads it. SDL events are handled as they arrive and the
// engine takes one frame of input from them at the start of each frame:
//
//   mouse          finger 0 (button down, motion while held, button up become Began, Moved, Ended;
//                  SDL's click count is the tap count), and the primary mouse button
//   touch screen   real fingers with ids of their own (1 and up, passing over 10), each with its
//                  phases, as many at once as the engine's touch list holds with the mouse and the
//                  virtual finger
//   Escape, AC Back (Android's back key), a controller's Back button: the back key
//   arrows / WASD, a controller's left stick: a virtual finger (id 10) held on the joystick knob and
//                  pushed the way of the keys; also the Horizontal and Vertical axes
//   R / Page Up, F / Page Down, right / left trigger: throttle up and down (read by the driver)
//   G, B, Space, H, C and the controller's A, B, X, Y, right shoulder: gear, brake, boost, hold,
//                  camera (read by the driver, which presses the game's own buttons)
//
// Positions reach the game in the canvas's reference screen (see canvas_layout.h), whatever the
// window's size, so the game's layout and its hit tests agree with what is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/input/input_source.h"
#include "frontend/canvas_layout.h"

union SDL_Event;

namespace td::frontend {

enum class Control : std::uint8_t { Gear, Brake, Boost, Hold, Camera, Count };

class SdlInput : public InputSource {
  public:
    static constexpr int kStickFinger = 10;
    static constexpr float kThrottleRate = 0.6f;  // of the full range per second

    SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput() override;  // closes the controllers it opened

    // The window's size in the units of its mouse events, for mapping positions (call when it changes).
    void set_window_size(int width, int height);
    // Where the joystick knob rests and how far a full push moves it, in reference pixels; a zero
    // radius means there is no joystick and the keys only set the axes.
    void set_stick(Vec2 centre, float radius);

    // Takes one SDL event; returns whether it was input.
    bool handle(const SDL_Event& event);
    // Key steering and controller sticks are levels: call once per frame before the engine's frame.
    void fill(InputState& next, const InputState& previous, std::uint64_t frame) override;

    // Throttle change asked for this frame (-1..1 of the full range per second).
    float throttle_rate() const;
    // Whether a control's key or button is held, and whether it went down since the last fill.
    bool control_held(Control c) const { return held_[static_cast<std::size_t>(c)]; }
    bool control_pressed(Control c) const { return pressed_[static_cast<std::size_t>(c)]; }
    bool control_released(Control c) const { return released_[static_cast<std::size_t>(c)]; }

    // Controllers plugged in (opened as they arrive, closed as they go), however many.
    int controller_count() const;
    // Fingers put down while the engine's touch list (InputState::kMaxTouches) was full; the first
    // one refused says so on stderr.
    int refused_fingers() const { return refused_fingers_; }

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
    void set_control(Control c, bool down);
    Vec2 steering() const;

    std::array<Finger, InputState::kMaxTouches> fingers_{};
    CanvasScaler scaler_;
    int window_w_ = CanvasScaler::kReferenceWidth, window_h_ = CanvasScaler::kReferenceHeight;
    Vec2 stick_centre_;
    float stick_radius_ = 0.0f;
    bool back_ = false;
    bool mouse_down_ = false, mouse_up_ = false, mouse_held_ = false;
    Vec2 mouse_position_;
    Vec2 mouse_motion_;
    float wheel_ = 0.0f;
    bool keys_[8] = {};  // left right up down, throttle up, throttle down
    float stick_x_ = 0.0f, stick_y_ = 0.0f, trigger_up_ = 0.0f, trigger_down_ = 0.0f;
    std::array<bool, static_cast<std::size_t>(Control::Count)> held_{}, pressed_{}, released_{},
        pressed_next_{}, released_next_{};
    std::vector<void*> controllers_;
    int refused_fingers_ = 0;
};

}  // namespace td::frontend
