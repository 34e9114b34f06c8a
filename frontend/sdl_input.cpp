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

struct KeyName {
    int sdl;
    Key key;
};
constexpr KeyName kKeys[] = {
    {SDLK_SPACE, Key::Space},         {SDLK_RETURN, Key::Enter},     {SDLK_TAB, Key::Tab},
    {SDLK_BACKSPACE, Key::Backspace}, {SDLK_ESCAPE, Key::Escape},    {SDLK_UP, Key::Up},
    {SDLK_DOWN, Key::Down},           {SDLK_LEFT, Key::Left},        {SDLK_RIGHT, Key::Right},
    {SDLK_PAGEUP, Key::PageUp},       {SDLK_PAGEDOWN, Key::PageDown}};
constexpr KeyName kControllerButtons[] = {{SDL_CONTROLLER_BUTTON_A, Key::ControllerA},
                                          {SDL_CONTROLLER_BUTTON_B, Key::ControllerB},
                                          {SDL_CONTROLLER_BUTTON_X, Key::ControllerX},
                                          {SDL_CONTROLLER_BUTTON_Y, Key::ControllerY},
                                          {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::ControllerLeftShoulder},
                                          {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::ControllerRightShoulder},
                                          {SDL_CONTROLLER_BUTTON_BACK, Key::ControllerBack},
                                          {SDL_CONTROLLER_BUTTON_START, Key::ControllerStart}};

int find_key(const auto& table, int sdl) {
    for (const KeyName& k : table)
        if (k.sdl == sdl) return static_cast<int>(k.key);
    return -1;
}

// The engine's key for an SDL key, or -1 for one it does not name.
int key_of(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<int>(Key::A) + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<int>(Key::Digit0) + (sym - SDLK_0);
    return find_key(kKeys, sym);
}

int controller_key_of(Uint8 button) {
    return find_key(kControllerButtons, button);
}
}  // namespace

SdlInput::SdlInput() {
    scaler_ = CanvasScaler::fit(window_w_, window_h_);
}

SdlInput::~SdlInput() {
    if (holder_ && *holder_ == this) *holder_ = nullptr;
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

void SdlInput::set_key(Key key, bool down) {
    const KeyBits bit = key_bit(key);
    // A key held down repeats its down event: only a change counts.
    if (down && !(keys_held_ & bit)) keys_down_ |= bit;
    if (!down && (keys_held_ & bit)) keys_up_ |= bit;
    keys_held_ = down ? keys_held_ | bit : keys_held_ & ~bit;
}

bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            // Upright, the window shows only the request to turn it: nothing there to tap.
            if (scaler_.upright_window) return true;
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
            if (scaler_.upright_window) return true;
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
            const SDL_Keycode sym = e.key.keysym.sym;
            if ((sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) && down && !e.key.repeat) back_ = true;
            switch (sym) {
                case SDLK_LEFT:
                case SDLK_a:
                    steer_[0] = down;
                    break;
                case SDLK_RIGHT:
                case SDLK_d:
                    steer_[1] = down;
                    break;
                case SDLK_UP:
                case SDLK_w:
                    steer_[2] = down;
                    break;
                case SDLK_DOWN:
                case SDLK_s:
                    steer_[3] = down;
                    break;
                default:
                    break;
            }
            const int key = key_of(sym);
            if (key >= 0) set_key(static_cast<Key>(key), down);
            return key >= 0 || sym == SDLK_AC_BACK;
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
            stick_x_ = stick_y_ = trigger_left_ = trigger_right_ = 0.0f;
            // Its buttons go up with it.
            for (int k = static_cast<int>(Key::ControllerA); k < kKeyCount; ++k)
                set_key(static_cast<Key>(k), false);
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
                    trigger_right_ = std::max(v, 0.0f);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    trigger_left_ = std::max(v, 0.0f);
                    break;
                default:
                    break;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK && down) back_ = true;
            const int key = controller_key_of(e.cbutton.button);
            if (key >= 0) set_key(static_cast<Key>(key), down);
            return true;
        }
        default:
            return false;
    }
}

float SdlInput::ramp(float current, float target) {
    const bool outward = target != 0.0f && (current == 0.0f || (current > 0.0f) == (target > 0.0f)) &&
                         std::fabs(target) > std::fabs(current);
    const float step = outward ? 1.0f / kRampFrames : 1.0f / kReturnFrames;
    const float next = current < target ? std::min(current + step, target) : std::max(current - step, target);
    return std::fabs(next - target) < 1e-4f ? target : next;  // no rounding dust left short of the end
}

Vec2 SdlInput::steering() const {
    Vec2 d = key_steer_;
    d.x = std::clamp(d.x + stick_x_, -1.0f, 1.0f);
    d.y = std::clamp(d.y + stick_y_, -1.0f, 1.0f);
    return d;
}

int SdlInput::controller_count() const {
    return static_cast<int>(controllers_.size());
}

void SdlInput::fill(InputState& next, const InputState&, std::uint64_t) {
    // The virtual finger on the joystick knob follows the keys (ramped, one step a frame) and the stick.
    key_steer_.x = ramp(key_steer_.x, static_cast<float>(steer_[1]) - static_cast<float>(steer_[0]));
    key_steer_.y = ramp(key_steer_.y, static_cast<float>(steer_[2]) - static_cast<float>(steer_[3]));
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
        // Which button the platform placed itself lies under the finger matters where it comes down
        // and where it lifts.
        if (picker_ && t.phase != TouchPhase::Moved && t.phase != TouchPhase::Stationary)
            t.placed_button = picker_(t.position);
        next.add_touch(t);
    }
    next.back_key_down = back_;
    back_ = false;
    next.focus_lost = focus_lost_;
    focus_lost_ = false;
    next.keys_held = keys_held_;
    next.keys_down = keys_down_;
    next.keys_up = keys_up_;
    keys_down_ = keys_up_ = 0;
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
    next.axes[static_cast<std::size_t>(Axis::LeftTrigger)] = trigger_left_;
    next.axes[static_cast<std::size_t>(Axis::RightTrigger)] = trigger_right_;
    mouse_motion_ = {};
    wheel_ = 0.0f;
}

}  // namespace td::frontend
