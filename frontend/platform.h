// The platform a window game runs on, as the game's loop sees it: a window with a GL context to
// draw in, events to pump, and the input it feeds the engine. The interface names no platform: the
// desktop one is SDL's (frontend/sdl_platform.h); a browser one (Emscripten's html5 events and a
// WebGL 2 canvas) sits beside it behind the same interface. The loop itself stays with the game
// (apps/touchdown/window.h): it pumps the events, runs the logic at its fixed step, draws, presents.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/input/input_source.h"
#include "engine/math/vec.h"

namespace td::frontend {

// Every failure to open the window or its context: one line, fit to print as it stands.
class WindowError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct PlatformConfig {
    std::string title = "touchdown";
    int width = 1280;
    int height = 720;
    bool offscreen = false;  // hidden, reaching no display (shots, tests, benchmarks)
    bool vsync = true;
    bool resizable = true;
    bool gles = false;  // an OpenGL ES 3.0 context instead of desktop GL 3.3 core
};

// What pump_events found for the loop; everything else the events said went to the input.
struct PlatformEvents {
    bool closed = false;      // the player closed the window, or the system asked the program to end
    bool screenshot = false;  // the player asked for a screenshot of the next frame
};

// The input a platform feeds the engine, as an InputSource: the pointer and touches in the canvas's
// reference screen (frontend/canvas_layout.h), keys and controller buttons (td::Key), the named
// axes, the back key and a lost focus. What a key does is the scene's business; only the joystick's
// virtual finger (steering by keys and sticks) and the buttons the platform places itself are told
// to the input by the loop.
class PlatformInput : public InputSource {
  public:
    // Where the joystick knob rests and how far a full push moves it, in reference pixels: the keys
    // and sticks steer with a virtual finger held on it. A zero radius: no joystick; they set the axes.
    virtual void set_stick(Vec2 centre, float radius) = 0;
    // Finds the button the platform placed itself under a point of the reference screen
    // (Touch::placed_button; -1 for none); asked for touches that begin and end. Unset: never any.
    using ButtonPicker = std::function<int(Vec2 point)>;
    virtual void set_button_picker(ButtonPicker picker) = 0;
    // Game controllers plugged in now.
    virtual int controller_count() const = 0;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Takes every pending event. Pointer, touch, key and controller events and a lost focus go to
    // the input (the engine reads them when its next frame starts); the window's own business (a
    // resize, full screen) is done here; the rest comes back.
    virtual PlatformEvents pump_events() = 0;
    // Whether the window is minimised now: nothing to draw, and the sound goes quiet.
    virtual bool minimised() const = 0;
    // The input this platform feeds, made once for the engine; it must go before the platform does.
    virtual std::unique_ptr<PlatformInput> open_input() = 0;
    // The drawable size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Shows what was drawn since the last call.
    virtual void present() = 0;
    // Whether the context is OpenGL ES 3.0 (WebGL 2 is), whose shaders say so in their version line.
    virtual bool gles() const = 0;
};

// The platform of this build (the desktop's: an SDL window; the browser build's: the page's canvas),
// with the GL context current. Throws WindowError when no display or no context can be had.
std::unique_ptr<Platform> open_platform(const PlatformConfig& config);

}  // namespace td::frontend
