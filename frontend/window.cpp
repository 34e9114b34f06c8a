// SDL window and GL context creation.
#include "frontend/window.h"

#include <SDL.h>

#include "frontend/gl.h"

namespace td::frontend {

Window::Window(const WindowConfig& config) : offscreen_(config.offscreen) {
    if (config.offscreen) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("WAYLAND_DISPLAY") &&
               !SDL_getenv("XDG_RUNTIME_DIR")) {
        // No Wayland session to find: skip probing for one (it complains on stderr), and never fall
        // back to the invisible drivers.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,KMSDRM");
    }
    // Taps on a touch screen arrive as finger events only; the mouse is the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw WindowError(std::string("no display could be opened (") + SDL_GetError() + ")");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, config.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        config.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!config.offscreen && (driver == "offscreen" || driver == "dummy" || driver == "evdev")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError("no display could be opened");
    }
    // The video system and the GL driver stay loaded for the rest of the process once they work:
    // a later window (the next shot, the next test) starts at once, and the driver's own memory
    // stays where a leak checker can see it is still in use.
    static bool kept_loaded = false;
    if (!kept_loaded && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_GL_LoadLibrary(nullptr);
        kept_loaded = true;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.offscreen) flags |= SDL_WINDOW_HIDDEN;
    if (config.resizable && !config.offscreen) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* w = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     config.width, config.height, flags);
    if (!w) {
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError("no window could be opened (" + why + ")");
    }
    window_ = w;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError(
            std::string(config.gles ? "no OpenGL ES 3.0 context (" : "no OpenGL 3.3 core context (") + why +
            ")");
    }
    context_ = c;
    SDL_GL_MakeCurrent(w, c);
    SDL_GL_SetSwapInterval(config.vsync && !config.offscreen ? 1 : 0);
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return h;
}

int Window::point_width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    return w;
}

int Window::point_height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    return h;
}

void Window::swap() {
    if (!offscreen_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void Window::toggle_fullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_),
                            fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

unsigned Window::id() const {
    return SDL_GetWindowID(static_cast<SDL_Window*>(window_));
}

}  // namespace td::frontend
