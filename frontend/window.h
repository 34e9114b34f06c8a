// Window: an SDL window with an OpenGL 3.3 core context, on screen or offscreen (SDL's offscreen
// video driver over EGL, for shots and tests: no X server needed).
#pragma once

#include <stdexcept>
#include <string>

namespace td::frontend {

// Every failure to open the window or its context: one line, fit to print as it stands.
class WindowError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct WindowConfig {
    std::string title = "touchdown";
    int width = 1280;
    int height = 720;
    bool offscreen = false;  // SDL's offscreen driver, hidden; nothing reaches a display
    bool vsync = true;
    bool resizable = true;
    bool gles = false;  // an OpenGL ES 3.0 context instead of desktop GL 3.3 core
};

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
