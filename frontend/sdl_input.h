// SdlInput: the desktop's input. SDL's events become DeviceInput's (frontend/device_input.h, which
// says what reaches the engine and how):
//
//   mouse          finger 0 (SDL's click count is the tap count), and the primary mouse button
//   touch screen   SDL's finger ids as the touches' identifiers
//   keys           SDL's keys by the td::Key they are
//   controller     its buttons as the Controller keys, its left stick as steering, its triggers
//   Escape, AC Back (Android's back key), a controller's Back button: also the back key
//   arrows / WASD  also steering
//   a lost focus   (told by the platform)
#pragma once

#include <vector>

#include "frontend/device_input.h"

union SDL_Event;

namespace td::frontend {

class SdlInput : public DeviceInput {
  public:
    SdlInput() = default;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput() override;  // closes the controllers it opened

    // Takes one SDL event; returns whether it was input.
    bool handle(const SDL_Event& event);

    // Controllers plugged in (opened as they arrive, closed as they go), however many.
    int controller_count() const override;

    // A pointer to this input that the input clears when it goes (the platform's).
    void clear_on_destruction(SdlInput** holder) { holder_ = holder; }

  private:
    std::vector<void*> controllers_;
    float stick_x_ = 0.0f, stick_y_ = 0.0f, trigger_left_ = 0.0f, trigger_right_ = 0.0f;
    SdlInput** holder_ = nullptr;
};

}  // namespace td::frontend
