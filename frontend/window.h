// Window: an SDL window with an OpenGL 3.3 core context, on screen or offscreen (SDL's offscreen
// video driver over EGL, for shots and tests: no X server needed).
#pragma once

#include <string>

#include "frontend/platform.h"

namespace td::frontend {

// Offscreen: SDL's offscreen driver, hidden; nothing reaches a display.
using WindowConfig = PlatformConfig;

class Window {
  public:
    // Throws WindowError when no display opens or no OpenGL 3.3 core context can be made.
    explicit Window(const WindowConfig& config);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // The drawable size in pixels.
    int width() const;
    int height() const;
    // The size in the units of mouse events (points; larger than pixels only on high-density screens).
    int point_width() const;
    int point_height() const;
    void swap();
    void toggle_fullscreen();
    bool fullscreen() const { return fullscreen_; }
    void* sdl_window() const { return window_; }
    unsigned id() const;

  private:
    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    bool fullscreen_ = false;
    bool offscreen_ = false;
};

}  // namespace td::frontend
