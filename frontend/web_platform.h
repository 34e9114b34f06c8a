// The browser's platform: the page's canvas (#canvas) with a WebGL 2 context, and the browser's
// events (Emscripten's html5.h) fed to DeviceInput as they arrive, between two animation frames:
//
//   touches        the browser's touch identifiers as the fingers' (touchcancel cancels one)
//   mouse          finger 0, for a browser on a desktop
//   keys           by their KeyboardEvent key (frontend/dom_keys.h); Escape is the back key
//   blur, a page hidden (visibilitychange)   the input's focus_lost, as a focus loss on the desktop;
//                  hidden is also minimised (the sound goes quiet, nothing is drawn)
//
// The canvas fills the page: its drawing buffer is its CSS size times the device's pixel ratio, and
// pointer positions are in CSS pixels, mapped through the same letterbox as the desktop window's.
// The phone's back button and full screen are the page's (web/page.js): it calls press_back().
#pragma once

#include <memory>

#include "frontend/device_input.h"
#include "frontend/platform.h"

namespace td::frontend {

class WebPlatform;

// The browser has game controllers behind another interface, which the page does not read.
class WebInput : public DeviceInput {
  public:
    explicit WebInput(WebPlatform& platform) : platform_(&platform) {}
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;
    ~WebInput() override;
    int controller_count() const override { return 0; }

  private:
    friend class WebPlatform;
    WebPlatform* platform_;  // cleared when the platform goes first
};

class WebPlatform : public Platform {
  public:
    // Throws WindowError naming what is missing when the page's canvas has no WebGL 2 context.
    explicit WebPlatform(const PlatformConfig& config);
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;
    ~WebPlatform() override;

    PlatformEvents pump_events() override;
    bool minimised() const override { return hidden_; }
    std::unique_ptr<PlatformInput> open_input() override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    // The browser shows the canvas when the animation frame's callback returns.
    void present() override {}
    bool gles() const override { return true; }

    // The canvas's size in whole CSS pixels, the units of pointer positions, as the input maps them.
    int pointer_width() const;
    int pointer_height() const;
    // The page's own events: the phone's back button (the history going back).
    void press_back();
    // The platform of this page while it lives (the page's glue reaches it through this).
    static WebPlatform* current();

  private:
    void fit_canvas();
    struct Events;  // the browser's callbacks

    friend class WebInput;
    WebInput* input_ = nullptr;  // owned by whoever took it from open_input
    long context_ = 0;
    int width_ = 0, height_ = 0;
    double css_width_ = 0.0, css_height_ = 0.0, ratio_ = 0.0;
    bool hidden_ = false;
};

}  // namespace td::frontend
