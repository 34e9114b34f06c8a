// SDL events into engine input frames.
#include "frontend/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace td::frontend {

namespace {
constexpr float kStickDeadZone = 0.18f;

float stick_value(Sint16 v) {
    const float f = std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
    return std::fabs(f) < kStickDeadZone ? 0.0f : f;
}
}  // namespace

SdlInput::SdlInput() {
    scaler_ = CanvasScaler::fit(window_w_, window_h_);
}

SdlInput::~SdlInput() {
    for (void* c : controllers_)
        if (c) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
}

void SdlInput::set_window_size(int width, int height) {
    window_w_ = std::max(width, 1);
    window_h_ = std::max(height, 1);
    scaler_ = CanvasScaler::fit(window_w_, window_h_);
}

void SdlInput::set_stick(Vec2 centre, float radius) {
    stick_centre_ = centre;
    stick_radius_ = radius;
}

Vec2 SdlInput::window_to_reference(float x, float y_top_down) const {
    return scaler_.to_reference({x, static_cast<float>(window_h_) - y_top_down});
}

SdlInput::Finger* SdlInput::find(int id) {
    for (Finger& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

SdlInput::Finger* SdlInput::find_sdl(std::int64_t sdl_id) {
    for (Finger& f : fingers_)
        if (f.id > 0 && f.id != kStickFinger && f.sdl_id == sdl_id && f.down) return &f;
    return nullptr;
}

SdlInput::Finger* SdlInput::begin(int id, std::int64_t sdl_id, Vec2 at, int taps) {
    for (Finger& f : fingers_)
        if (f.id < 0) {
            f = Finger{};
            f.id = id;
            f.sdl_id = sdl_id;
            f.position = f.reported = at;
            f.tap_count = std::max(taps, 1);
            f.down = f.began = true;
            return &f;
        }
    // Every slot taken: the engine cannot carry another finger this frame.
    if (refused_fingers_++ == 0)
        std::fprintf(stderr, "touchdown: more than %d touches at once; the extra fingers are ignored\n",
                     InputState::kMaxTouches);
    return nullptr;
}

void SdlInput::set_control(Control c, bool down) {
    const auto i = static_cast<std::size_t>(c);
    if (down && !held_[i]) pressed_next_[i] = true;
    if (!down && held_[i]) released_next_[i] = true;
    held_[i] = down;
}

bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            mouse_position_ =
                window_to_reference(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (!find(0)) begin(0, 0, mouse_position_, e.button.clicks);
            mouse_down_ = mouse_held_ = true;
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            mouse_position_ =
                window_to_reference(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (Finger* f = find(0); f && f->down) {
                f->position = mouse_position_;
                f->down = false;
                f->ended = true;
            }
            mouse_up_ = true;
            mouse_held_ = false;
            return true;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            mouse_position_ =
                window_to_reference(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            mouse_motion_.x += static_cast<float>(e.motion.xrel) / scaler_.scale;
            mouse_motion_.y -= static_cast<float>(e.motion.yrel) / scaler_.scale;
            if (Finger* f = find(0); f && f->down) f->position = mouse_position_;
            return true;
        }
        case SDL_MOUSEWHEEL:
            wheel_ += static_cast<float>(e.wheel.y) * 0.1f;
            return true;
        case SDL_FINGERDOWN: {
            const Vec2 at = window_to_reference(e.tfinger.x * static_cast<float>(window_w_),
                                                e.tfinger.y * static_cast<float>(window_h_));
            int id = 1;
            while (id == kStickFinger || find(id)) ++id;
            begin(id, static_cast<std::int64_t>(e.tfinger.fingerId), at, 1);
            return true;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Finger* f = find_sdl(static_cast<std::int64_t>(e.tfinger.fingerId));
            if (!f) return true;
            f->position = window_to_reference(e.tfinger.x * static_cast<float>(window_w_),
                                              e.tfinger.y * static_cast<float>(window_h_));
            if (e.type == SDL_FINGERUP) {
                f->down = false;
                f->ended = true;
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    if (down && !e.key.repeat) back_ = true;
                    return true;
                case SDLK_LEFT:
                case SDLK_a:
                    keys_[0] = down;
                    return true;
                case SDLK_RIGHT:
                case SDLK_d:
                    keys_[1] = down;
                    return true;
                case SDLK_UP:
                case SDLK_w:
                    keys_[2] = down;
                    return true;
                case SDLK_DOWN:
                case SDLK_s:
                    keys_[3] = down;
                    return true;
                case SDLK_r:
                case SDLK_PAGEUP:
                    keys_[4] = down;
                    return true;
                case SDLK_f:
                case SDLK_PAGEDOWN:
                    keys_[5] = down;
                    return true;
                case SDLK_g:
                    set_control(Control::Gear, down);
                    return true;
                case SDLK_b:
                    set_control(Control::Brake, down);
                    return true;
                case SDLK_SPACE:
                    set_control(Control::Boost, down);
                    return true;
                case SDLK_h:
                    set_control(Control::Hold, down);
                    return true;
                case SDLK_c:
                    set_control(Control::Camera, down);
                    return true;
                default:
                    return false;
            }
        }
        case SDL_CONTROLLERDEVICEADDED: {
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) controllers_.push_back(c);
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            std::erase_if(controllers_, [&](void* slot) {
                auto* c = static_cast<SDL_GameController*>(slot);
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
                SDL_GameControllerClose(c);
                return true;
            });
            stick_x_ = stick_y_ = trigger_up_ = trigger_down_ = 0.0f;
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const float v = stick_value(e.caxis.value);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    stick_x_ = v;
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    stick_y_ = -v;
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    trigger_up_ = std::max(v, 0.0f);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    trigger_down_ = std::max(v, 0.0f);
                    break;
                default:
                    break;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    set_control(Control::Gear, down);
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    set_control(Control::Brake, down);
                    break;
                case SDL_CONTROLLER_BUTTON_X:
                    set_control(Control::Boost, down);
                    break;
                case SDL_CONTROLLER_BUTTON_Y:
                    set_control(Control::Hold, down);
                    break;
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
                    set_control(Control::Camera, down);
                    break;
                case SDL_CONTROLLER_BUTTON_BACK:
                    if (down) back_ = true;
                    break;
                default:
                    break;
            }
            return true;
        }
        default:
            return false;
    }
}

Vec2 SdlInput::steering() const {
    Vec2 d{static_cast<float>(keys_[1]) - static_cast<float>(keys_[0]),
           static_cast<float>(keys_[2]) - static_cast<float>(keys_[3])};
    d.x = std::clamp(d.x + stick_x_, -1.0f, 1.0f);
    d.y = std::clamp(d.y + stick_y_, -1.0f, 1.0f);
    return d;
}

float SdlInput::throttle_rate() const {
    const float keys = static_cast<float>(keys_[4]) - static_cast<float>(keys_[5]);
    return std::clamp(keys + trigger_up_ - trigger_down_, -1.0f, 1.0f) * kThrottleRate;
}

int SdlInput::controller_count() const {
    return static_cast<int>(controllers_.size());
}

void SdlInput::fill(InputState& next, const InputState&, std::uint64_t) {
    // The virtual finger on the joystick knob follows the keys and the stick.
    const Vec2 steer = steering();
    Finger* stick = find(kStickFinger);
    const bool steering_now = stick_radius_ > 0.0f && (steer.x != 0.0f || steer.y != 0.0f);
    if (steering_now && !stick) {
        begin(kStickFinger, 0, stick_centre_, 1);
    } else if (steering_now && stick && stick->down && !stick->began) {
        stick->position = stick_centre_ + steer * stick_radius_;
    } else if (!steering_now && stick && stick->down) {
        stick->down = false;
        stick->ended = true;
    }

    next.screen_width = CanvasScaler::kReferenceWidth;
    next.screen_height = CanvasScaler::kReferenceHeight;
    for (Finger& f : fingers_) {
        if (f.id < 0) continue;
        Touch t;
        t.finger_id = f.id;
        t.position = f.position;
        t.tap_count = f.tap_count;
        if (f.began) {
            t.phase = TouchPhase::Began;
            t.position = f.reported;
            f.began = false;
            // A touch that began and ended between two frames ends in the next one.
        } else if (f.ended) {
            t.phase = f.cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
            t.delta = f.position - f.reported;
            f.reported = f.position;
            f.id = -1;
        } else {
            t.delta = f.position - f.reported;
            t.phase = (t.delta.x != 0.0f || t.delta.y != 0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
            f.reported = f.position;
        }
        next.add_touch(t);
    }
    next.back_key_down = back_;
    back_ = false;
    next.mouse_down = mouse_down_;
    next.mouse_up = mouse_up_;
    next.mouse_held = mouse_held_ || (mouse_down_ && mouse_up_);
    next.mouse_position = mouse_position_;
    mouse_down_ = mouse_up_ = false;
    next.axes[static_cast<std::size_t>(Axis::Horizontal)] = steer.x;
    next.axes[static_cast<std::size_t>(Axis::Vertical)] = steer.y;
    next.axes[static_cast<std::size_t>(Axis::MouseX)] = mouse_motion_.x * 0.1f;
    next.axes[static_cast<std::size_t>(Axis::MouseY)] = mouse_motion_.y * 0.1f;
    next.axes[static_cast<std::size_t>(Axis::MouseScrollWheel)] = wheel_;
    mouse_motion_ = {};
    wheel_ = 0.0f;
    pressed_ = pressed_next_;
    released_ = released_next_;
    pressed_next_ = {};
    released_next_ = {};
}

}  // namespace td::frontend
