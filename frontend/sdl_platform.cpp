// The desktop platform's event pump: window events for the loop, the rest for the input.
#include "frontend/sdl_platform.h"

#include <SDL.h>

#include <stdexcept>

#include "frontend/sdl_input.h"

namespace td::frontend {

std::unique_ptr<Platform> open_platform(const PlatformConfig& config) {
    return std::make_unique<SdlPlatform>(config);
}

// The window is made before the body runs, so if it throws, controller support has not been
// started and there is nothing to undo.
SdlPlatform::SdlPlatform(const PlatformConfig& config) : window_(config), gles_(config.gles) {
    // Without controller support keys, mouse and touch still work.
    controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

SdlPlatform::~SdlPlatform() {
    // The input belongs to the caller and may outlive the platform. Without this its destructor
    // would write through a pointer to the destroyed input_ member.
    if (input_) input_->clear_on_destruction(nullptr);
    if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::unique_ptr<PlatformInput> SdlPlatform::open_input() {
    // Refuses a second input only while the first one lives, since the input sets input_ back to
    // null when it is destroyed.
    if (input_) throw std::logic_error("the platform's input is opened once");
    auto input = std::make_unique<SdlInput>();
    // Set before any event arrives, because finger positions are scaled by this size.
    input->set_window_size(window_.point_width(), window_.point_height());
    input->clear_on_destruction(&input_);
    input_ = input.get();
    return input;
}

void SdlPlatform::window_resized() {
    if (input_) input_->set_window_size(window_.point_width(), window_.point_height());
}

PlatformEvents SdlPlatform::pump_events() {
    PlatformEvents events;
    SDL_Event e;
    // Empties the whole queue on each call, so several events may set the same flag; the flags
    // start afresh with each PlatformEvents.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                events.closed = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        events.closed = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimised_ = true;
                        // The input may be told twice, here and by a focus-lost event for the same
                        // minimising.
                        if (input_) input_->lose_focus();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (input_) input_->lose_focus();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        minimised_ = false;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // One resize can send both events; the second only sets the same size again.
                    case SDL_WINDOWEVENT_RESIZED:
                        window_resized();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
                // The first press is kept from the input. Repeats of a held F11 or F12 fall
                // through to it, where neither has a key, so they do nothing.
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    window_.toggle_fullscreen();
                    // Updates the input at once instead of waiting for SDL's resize event.
                    window_resized();
                    break;
                }
                if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) {
                    events.screenshot = true;
                    break;
                }
                [[fallthrough]];
            default:
                if (input_) input_->handle(e);
                break;
        }
    }
    return events;
}

}  // namespace td::frontend
