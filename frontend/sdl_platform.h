// The desktop platform: an SDL window with its GL context (frontend/window.h), SDL's events pumped
// into SdlInput, and game controllers plugged in and out at any time. F11 toggles full screen here;
// F12 asks the loop for a screenshot; losing focus or being minimised is the input's focus_lost.
#pragma once

#include <memory>

#include "frontend/platform.h"
#include "frontend/window.h"

namespace td::frontend {

class SdlInput;

class SdlPlatform : public Platform {
  public:
    // Throws WindowError when no display or no GL context can be had.
    explicit SdlPlatform(const PlatformConfig& config);
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;
    ~SdlPlatform() override;

    PlatformEvents pump_events() override;
    bool minimised() const override { return minimised_; }
    std::unique_ptr<PlatformInput> open_input() override;
    int width() const override { return window_.width(); }
    int height() const override { return window_.height(); }
    void present() override { window_.swap(); }
    bool gles() const override { return gles_; }

    Window& window() { return window_; }
    const Window& window() const { return window_; }
    // The input open_input made, while it lives (null before).
    SdlInput* input() const { return input_; }

  private:
    void window_resized();

    Window window_;
    SdlInput* input_ = nullptr;  // owned by whoever took it from open_input
    bool controllers_ = false;   // SDL's controller support started
    bool minimised_ = false;
    bool gles_ = false;
};

}  // namespace td::frontend
