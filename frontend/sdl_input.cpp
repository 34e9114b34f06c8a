// SDL events into engine input frames.
#include "frontend/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace td::frontend {

namespace {
// A fraction of full deflection, measured after the raw value is divided by 32767: a raw 5898
// comes to just under 0.18 and reads as 0, a raw 5899 passes.
constexpr float kStickDeadZone = 0.18f;

// The clamp is for the negative end, where -32768 / 32767 falls slightly below -1. Values past the
// dead zone are not rescaled, so the result steps from 0 straight to about 0.18. The triggers go
// through here as well as the stick.
float stick_value(Sint16 v) {
    const float f = std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
    return std::fabs(f) < kStickDeadZone ? 0.0f : f;
}

struct KeyName {
    int sdl;
    Key key;
};
// Letters and digits are absent because key_of computes them; a key that is in neither place gives
// -1.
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

// Takes the table as a template parameter so that arrays of different lengths fit, and returns the
// first match. Callers tell a hit from a miss by its sign, so no Key in a table may have a
// negative value.
int find_key(const auto& table, int sdl) {
    for (const KeyName& k : table)
        if (k.sdl == sdl) return static_cast<int>(k.key);
    return -1;
}

// The engine's key for an SDL key, or -1 for one it does not name.
int key_of(SDL_Keycode sym) {
    // SDL's letter codes are consecutive, so this needs Key::A to Key::Z to be consecutive and in
    // order too: SDLK_c gives Key::A + 2. The digits below need the same from Key::Digit0 on.
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<int>(Key::A) + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<int>(Key::Digit0) + (sym - SDLK_0);
    return find_key(kKeys, sym);
}

int controller_key_of(Uint8 button) {
    return find_key(kControllerButtons, button);
}
}  // namespace

SdlInput::~SdlInput() {
    // Cleared only while it still points at this input. The platform resets holder_ to null when
    // it goes first, so this never writes into a platform that is gone.
    if (holder_ && *holder_ == this) *holder_ = nullptr;
    for (void* c : controllers_)
        if (c) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
}

bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under this id. The same touch arrives as
            // finger events below, so taking both would count one tap twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            mouse_press(static_cast<float>(e.button.x), static_cast<float>(e.button.y), e.button.clicks);
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            mouse_release(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            return true;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            mouse_move(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y),
                       static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
            return true;
        }
        case SDL_MOUSEWHEEL:
            mouse_wheel(static_cast<float>(e.wheel.y));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window.
            const auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
            // A finger at 0.5 in a window 1280 wide lands at 640, the same kind of coordinate the
            // mouse events carry. The size must therefore be kept up to date when the window
            // changes.
            const float x = e.tfinger.x * static_cast<float>(window_width());
            const float y = e.tfinger.y * static_cast<float>(window_height());
            if (e.type == SDL_FINGERDOWN)
                touch_begin(id, x, y);
            else if (e.type == SDL_FINGERMOTION)
                touch_move(id, x, y);
            else
                touch_end(id, x, y, false);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Keycode sym = e.key.keysym.sym;
            // A held key keeps sending key-down events marked as repeats; skipping them makes one
            // press go back once. Escape is also passed on as Key::Escape further down.
            if ((sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) && down && !e.key.repeat) press_back();
            // Steering comes on top of the ordinary key: pressing A steers left and also sets
            // Key::A below.
            switch (sym) {
                case SDLK_LEFT:
                case SDLK_a:
                    steer(Steer::Left, down);
                    break;
                case SDLK_RIGHT:
                case SDLK_d:
                    steer(Steer::Right, down);
                    break;
                case SDLK_UP:
                case SDLK_w:
                    steer(Steer::Up, down);
                    break;
                case SDLK_DOWN:
                case SDLK_s:
                    steer(Steer::Down, down);
                    break;
                default:
                    break;
            }
            const int key = key_of(sym);
            if (key >= 0) set_key(static_cast<Key>(key), down);
            // AC Back has no entry in the key table, yet it was used above, so it still counts as
            // input.
            return key >= 0 || sym == SDLK_AC_BACK;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // In this event `which` is a device index, while in the removal event it is an
            // instance id. A controller that fails to open is not stored, so the list holds no
            // nulls.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) controllers_.push_back(c);
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            std::erase_if(controllers_, [&](void* slot) {
                auto* c = static_cast<SDL_GameController*>(slot);
                // The list keeps handles rather than ids, so each one's instance id is looked up
                // to find the controller that left. It is closed before its entry is erased.
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
                SDL_GameControllerClose(c);
                return true;
            });
            // These values are shared by all controllers, so a stick held over while unplugged
            // must not go on steering. Another controller's stick counts again from its next axis
            // event.
            stick_x_ = stick_y_ = trigger_left_ = trigger_right_ = 0.0f;
            set_controller_stick(stick_x_, stick_y_);
            set_triggers(trigger_left_, trigger_right_);
            // Its buttons go up with it.
            for (int k = static_cast<int>(Key::ControllerA); k < kKeyCount; ++k)
                set_key(static_cast<Key>(k), false);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // An event carries one axis only. The others keep their last values in the fields, and
            // the whole set is sent on after each event.
            const float v = stick_value(e.caxis.value);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    stick_x_ = v;
                    break;
                case SDL_CONTROLLER_AXIS_LEFTY:
                    // SDL's vertical axis grows downwards, so it is negated to make up positive: a
                    // raw -32768 becomes 1.
                    stick_y_ = -v;
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    // Triggers run from 0 at rest to 1 when fully pulled; a negative reading
                    // counts as not pulled.
                    trigger_right_ = std::max(v, 0.0f);
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                    trigger_left_ = std::max(v, 0.0f);
                    break;
                default:
                    break;
            }
            set_controller_stick(stick_x_, stick_y_);
            set_triggers(trigger_left_, trigger_right_);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            // The Back button does two things: it goes back here and is also set as
            // Key::ControllerBack below.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK && down) press_back();
            const int key = controller_key_of(e.cbutton.button);
            if (key >= 0) set_key(static_cast<Key>(key), down);
            return true;
        }
        default:
            return false;
    }
}

int SdlInput::controller_count() const {
    return static_cast<int>(controllers_.size());
}

}  // namespace td::frontend
