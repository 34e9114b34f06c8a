// Aircraft_Handle: the on-screen thumb stick. A finger on the knob drags it inside a square around
// its rest place and the shaped, normalised displacement is published as the shared stick position
// that the flight controller, the yoke and the decorative steering read. In touch-pad mode it only
// latches fingers inside a zone, tints its image and counts taps.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/rect.h"

namespace td {
class Image;
class Input;
class RectTransform;
}  // namespace td

namespace game {

// Limits of the knob's lower-left corner, in screen pixels.
struct Boundary {
    td::Vec2 min{0.0f, 0.0f};
    td::Vec2 max{0.0f, 0.0f};
};

class Aircraft_Handle : public td::GameComponent {
  public:
    bool touchPad = false;
    float touchPadPressed = 0.15f;
    float touchPadReleased = 0.025f;
    td::Rect touchZone;
    float maximumOffset = 0.5f;
    td::Vec2 deadZone{0.0f, 0.0f};
    bool normalize = false;
    bool roundVertical = false;
    bool roundHorizontal = false;
    float roundThreshold = 0.5f;
    int tapCount = 0;
    int lastFingerId = -1;
    float tapTimeWindow = 0.0f;
    td::Image* gui = nullptr;
    td::Rect defaultRect;
    Boundary guiBoundary;
    td::Vec2 guiTouchOffset{0.0f, 0.0f};
    td::Vec2 guiCenter{0.0f, 0.0f};
    std::string joy_Texture;

    static std::vector<Aircraft_Handle*>& joysticks;
    static bool& enumeratedJoysticks;
    static float& tapTimeDelta;
    static td::Vec2& position;

    // The knob's rest rectangle as fractions of the screen width (x, size) and height (y).
    static constexpr float kRestX = 0.78f;
    static constexpr float kRestY = 0.11f;
    static constexpr float kRestSize = 0.15f;
    static constexpr const char* kKnobTexture = "handle";

    static void describe(td::ClassBuilder<Aircraft_Handle>& c);

    void on_load() override;
    void on_start() override;
    void update() override;
    void on_destroy() override;

    void ResetJoystick();
    bool IsFingerDown() { return lastFingerId != -1; }
    void LatchedFinger(int fingerId);
    float RoundPosition(float value);

  private:
    // The knob's unscaled rectangle: where it is dragged to and what the output is measured from.
    td::Rect knob_rect() const;
    void set_knob_rect(const td::Rect& r);
    void process_touch(int finger_id, td::Vec2 at, int tap_count, bool ending);
    // One axis of the dead zone, normalising and rounding.
    float shape(float value, float magnitude, float dead_zone, bool round);

    td::Input* input_ = nullptr;
    td::RectTransform* rect_ = nullptr;
};

}  // namespace game
