// MouseLookPlus2: the desktop free-look camera. While the primary mouse button is held the
// "Horizontal" and "Vertical" axes fly it along the reference camera's directions, gaining speed,
// and the mouse turns it; on release the speeds fall back toward zero.
#pragma once

#include "engine/core/component.h"

namespace td {
class Camera;
class Input;
}  // namespace td

namespace game {

class MouseLookPlus2 : public td::GameComponent {
  public:
    enum Axes : int { MouseXandY = 0, MouseX = 1, MouseY = 2 };

    int Axis = MouseXandY;
    float sensitivityX = 5.0f;
    float sensitivityY = 5.0f;
    float minimumX = -360.0f;
    float minimumY = -360.0f;
    float maximumX = 360.0f;
    float maximumY = 360.0f;
    float rotationX = 1.0f;
    float rotationY = 1.0f;
    float SpeedX = 0.05f;
    float SpeedY = 0.05f;
    float StepX = 0.5f;
    float StepY = 0.5f;
    int MaxSpeedX = 10;
    int MaxSpeedY = 10;
    bool wasClicked = false;
    td::Camera* cameraReference = nullptr;

    static constexpr float kMinHeight = 13.0f;
    static constexpr float kMaxHeight = 300.0f;

    static void describe(td::ClassBuilder<MouseLookPlus2>& c);

    void on_start() override;
    void update() override;

    void Adjust360andClamp();
    void KeyLookAround();
    void KeyLookUp();

  private:
    void held();
    void released();

    td::Input* input_ = nullptr;
    int horizontal_ = -1;
    int vertical_ = -1;
    int mouse_x_ = -1;
    int mouse_y_ = -1;
};

}  // namespace game
