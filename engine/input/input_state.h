// One frame of input as the game reads it: touches, screen size, the back key, named axes, the
// primary mouse button and the device's acceleration. Fixed-size storage, so filling and copying a
// frame never allocates.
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
};

// The named axes. Callers resolve a name to its index once with InputState::axis_index.
enum class Axis : std::uint8_t { Horizontal, Vertical, MouseX, MouseY, MouseScrollWheel };
inline constexpr int kAxisCount = 5;
inline constexpr std::array<std::string_view, kAxisCount> kAxisNames = {"Horizontal", "Vertical", "Mouse X",
                                                                        "Mouse Y", "Mouse ScrollWheel"};

struct InputState {
    static constexpr int kMaxTouches = 10;
    // Finger ids are small on every platform; tap counts stop rising here instead of wrapping.
    static constexpr int kMaxFingerId = 1023;
    static constexpr int kMaxTapCount = 1000;
    static constexpr int kDefaultScreenWidth = 1280;
    static constexpr int kDefaultScreenHeight = 720;

    std::array<Touch, kMaxTouches> touches{};
    int touch_count = 0;
    int screen_width = kDefaultScreenWidth;
    int screen_height = kDefaultScreenHeight;
    bool back_key_down = false;  // went down this frame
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
