// The common part of the two swipe cameras of the showcase (both scene classes are named
// CameraRotateFinal, kept apart by namespace): their settings, the swipe tracking in a screen
// area and their angle clamp. A held swipe adds its whole distance from where it began every
// frame, so the turn speeds up the farther the finger goes.
#pragma once

#include "engine/core/component.h"
#include "engine/math/rect.h"

namespace td {
class Input;
}

namespace game::showcase {

class SwipeCamera : public td::GameComponent {
  public:
    td::SceneObject* target = nullptr;
    float distanceMin = 10.0f;
    float distanceMax = 15.0f;
    float distanceInitial = 12.5f;
    float scrollSpeed = 1.0f;
    float xSpeed = 250.0f;
    float ySpeed = 120.0f;
    float yMinLimit = -40.0f;
    float yMaxLimit = 80.0f;
    float x = 112.7344f;  // yaw, replaced on start
    float y = 486.6357f;  // pitch, replaced on start
    float distanceCurrent = 0.0f;
    td::Vec2 startPos{0.0f, 0.0f};
    bool left = false;
    bool right = false;
    bool upperLeft = false;
    bool upperRight = false;

    static constexpr float kAreaTop = 0.2f;     // of the screen height, below which swipes are ignored
    static constexpr float kAreaHeight = 0.8f;  // of the screen height

    // Wraps once by half a turn (not a full one), then clamps.
    static float ClampAngle(float angle, float min, float max);

    // The screen area that accepts swipes, set on start.
    const td::Rect& touch_area() const { return TouchArea; }

    void on_start() override;
    void update() override;

  protected:
    SwipeCamera(float area_width, float swipe_divisor) : area_width_(area_width), divisor_(swipe_divisor) {}

    template <class T>
    static void describe_common(td::ClassBuilder<T>& c) {
        c.field("target", &T::target);
        c.field("distanceMin", &T::distanceMin);
        c.field("distanceMax", &T::distanceMax);
        c.field("distanceInitial", &T::distanceInitial);
        c.field("scrollSpeed", &T::scrollSpeed);
        c.field("xSpeed", &T::xSpeed);
        c.field("ySpeed", &T::ySpeed);
        c.field("yMinLimit", &T::yMinLimit);
        c.field("yMaxLimit", &T::yMaxLimit);
        c.field("x", &T::x);
        c.field("y", &T::y);
        c.field("distanceCurrent", &T::distanceCurrent);
        c.field("startPos", &T::startPos);
        c.field("left", &T::left);
        c.field("right", &T::right);
        c.field("upperLeft", &T::upperLeft);
        c.field("upperRight", &T::upperRight);
    }

    // Runs at the top of each frame step, before the swipe is read.
    virtual void before_swipe() {}

    td::Input* input_ = nullptr;
    td::Rect TouchArea;

  private:
    float area_width_;  // of the screen width
    float divisor_;     // pixels of swipe per degree
};

}  // namespace game::showcase
