// One frame of input as the game reads it: touches, screen size, the back key, keys and controller
// buttons, named axes, the primary mouse button, the device's acceleration and a lost focus.
// Fixed-size storage, so filling and copying a frame never allocates.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/math/vec.h"

namespace td {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Cancelled };
const char* to_string(TouchPhase phase);

struct Touch {
    int finger_id = 0;
    Vec2 position;  // pixels, origin bottom-left
    Vec2 delta;     // position minus the previous frame's position (zero on Began)
    TouchPhase phase = TouchPhase::Began;
    int tap_count = 1;
    // A button the platform placed itself shows under the finger: its object's place in the world
    // (engine/ui/placed_buttons.h); -1 for none, as on every platform that places nothing itself.
    int placed_button = -1;
};

// The named axes. Callers resolve a name to its index once with InputState::axis_index. The
// triggers are a game controller's, 0 at rest and 1 pulled fully.
enum class Axis : std::uint8_t {
    Horizontal,
    Vertical,
    MouseX,
    MouseY,
    MouseScrollWheel,
    LeftTrigger,
    RightTrigger
};
inline constexpr int kAxisCount = 7;
inline constexpr std::array<std::string_view, kAxisCount> kAxisNames = {
    "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Left Trigger", "Right Trigger"};

// The keys of a keyboard and the buttons of a game controller, as the platform reports them. What a
// key does is scene data (a Button's `keys`, a Slider's `increase_keys`: see engine/ui), so the
// platform only says which keys are down. Their names, as scene files and recordings write them, are
// the enumerators' ("G", "Digit7", "Space", "PageUp", "ControllerA").
enum class Key : std::uint8_t {
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Enter,
    Tab,
    Backspace,
    Escape,
    Up,
    Down,
    Left,
    Right,
    PageUp,
    PageDown,
    // A game controller's buttons, last.
    ControllerA,
    ControllerB,
    ControllerX,
    ControllerY,
    ControllerLeftShoulder,
    ControllerRightShoulder,
    ControllerBack,
    ControllerStart,
    Count
};
inline constexpr int kKeyCount = static_cast<int>(Key::Count);
// A set of keys, one bit each.
using KeyBits = std::uint64_t;
static_assert(kKeyCount <= 64, "the key sets are 64-bit masks");
constexpr KeyBits key_bit(Key k) {
    return KeyBits{1} << static_cast<unsigned>(k);
}
std::string_view key_name(Key k);
// The key of that name, or -1. Scene data resolves its key names once, when it binds them.
int key_index(std::string_view name);

struct InputState {
    static constexpr int kMaxTouches = 10;
    // Finger ids are small on every platform; tap counts stop rising here instead of wrapping.
    static constexpr int kMaxFingerId = 1023;
    static constexpr int kMaxTapCount = 1000;
    static constexpr int kMaxPlacedButton = (1 << 24) - 1;  // far more objects than any scene holds
    static constexpr int kDefaultScreenWidth = 1280;
    static constexpr int kDefaultScreenHeight = 720;

    std::array<Touch, kMaxTouches> touches{};
    int touch_count = 0;
    int screen_width = kDefaultScreenWidth;
    int screen_height = kDefaultScreenHeight;
    bool back_key_down = false;  // went down this frame
    // The application lost the player's focus since the last frame (its window went behind another or
    // was minimised): a phone game going to the background.
    bool focus_lost = false;
    KeyBits keys_held = 0;  // down now
    KeyBits keys_down = 0;  // went down since the last frame
    KeyBits keys_up = 0;    // went up since the last frame (a key pressed and let go in between is in both)
    std::array<float, kAxisCount> axes{};
    bool mouse_held = false;  // primary button
    bool mouse_down = false;  // went down this frame
    bool mouse_up = false;    // went up this frame
    Vec2 mouse_position;
    Vec3 acceleration;

    // -1 for a name that is not an axis.
    static int axis_index(std::string_view name);
    float axis(int index) const {
        return index >= 0 && index < kAxisCount ? axes[static_cast<std::size_t>(index)] : 0.0f;
    }
    float axis(Axis a) const { return axes[static_cast<std::size_t>(a)]; }
    // Looks the name up; not for per-frame code.
    float axis(std::string_view name) const { return axis(axis_index(name)); }

    bool key(Key k) const { return (keys_held & key_bit(k)) != 0; }
    bool key_down(Key k) const { return (keys_down & key_bit(k)) != 0; }
    bool key_up(Key k) const { return (keys_up & key_bit(k)) != 0; }

    const Touch& touch(int i) const { return touches[static_cast<std::size_t>(i)]; }
    // Appends a touch; returns false when all slots are taken.
    bool add_touch(const Touch& t);
    // The touch of that finger in this frame, or null.
    const Touch* find_touch(int finger_id) const;
};

// Equal bit for bit in every float (so -0 differs from 0 and a NaN equals the same NaN), and in the
// used touch slots only.
bool identical(const InputState& a, const InputState& b);

}  // namespace td
