// SmoothMouseLook: the side-panning look camera. A finger dragged across its touch area pans it
// sideways within a window around its start place while it keeps looking at one point; left alone
// it drifts back and forth across that window.
#pragma once

#include "engine/core/component.h"
#include "engine/math/quat.h"
#include "engine/math/rect.h"

namespace td {
class Input;
struct Touch;
}  // namespace td

namespace game {

class SmoothMouseLook : public td::GameComponent {
  public:
    td::SceneObject* Look_At = nullptr;
    float MoveX_new = 0.0f;  // the pan offset applied
    float MoveY_new = 0.0f;  // never set
    float scroleFactor = 0.1f;
    bool isTouch = false;
    td::Quat originalRotation = td::Quat::identity();
    td::Vec3 originalPosition{0.0f, 0.0f, 0.0f};
    float touchFingerId = kNoFinger;
    td::Vec2 lastTouch{0.0f, 0.0f};
    float moveX = 0.0f;
    static SmoothMouseLook*& instance;

    static constexpr float kNoFinger = -1.0f;
    // The pan is applied only while the start x plus the pan lies strictly inside this window.
    static constexpr float kWindowMin = 282.0f;
    static constexpr float kWindowMax = 308.0f;
    static constexpr float kTouchPanMin = -10.2f;
    static constexpr float kTouchPanMax = 15.0f;
    static constexpr float kRestartDrift = 0.1f;

    static void describe(td::ClassBuilder<SmoothMouseLook>& c);

    void on_load() override;
    void on_enable() override;
    void on_start() override;
    void update() override;
    void on_destroy() override;

    const td::Rect& touch_area() const { return recTpos; }

  private:
    void track(const td::Touch& t, float dt);
    bool in_window() const;

    td::Input* input_ = nullptr;
    td::Transform* myTransform = nullptr;
    td::Rect recTpos;
};

}  // namespace game
