// The orbit swipe camera of the showcase: it tracks swipes and picks its orbit centre from the
// stored "EnterShop" flag every frame, but it moves only while the class-wide isRotateCamera switch
// is on, which nothing in the game turns on; a scene or script may.
#pragma once

#include "game/cameras/swipe_camera.h"

namespace game::orbit {

class CameraRotateFinal : public showcase::SwipeCamera {
  public:
    td::SceneObject* target2 = nullptr;
    td::SceneObject* finalTarget = nullptr;
    static bool& isRotateCamera;

    static constexpr float kAreaWidth = 0.9f;
    static constexpr float kSwipeDivisor = 90.0f;

    CameraRotateFinal() : SwipeCamera(kAreaWidth, kSwipeDivisor) {}

    static void describe(td::ClassBuilder<CameraRotateFinal>& c);

    void on_start() override;
    void late_update() override;

  protected:
    void before_swipe() override;

  private:
    int scroll_axis_ = -1;
};

}  // namespace game::orbit
