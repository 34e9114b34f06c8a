// CameraMove: the orbit camera. It circles a target at a set distance; left alone it starts turning
// by itself after a while, and with touch control on it never does. Shortly after start it takes
// the object tagged "Player" as its target unless it is a garage camera.
#pragma once

#include "engine/core/component.h"
#include "engine/input/input_state.h"
#include "engine/math/quat.h"

namespace td {
class Camera;
class Input;
}  // namespace td

namespace game {

class CameraMove : public td::GameComponent {
  public:
    td::SceneObject* target = nullptr;
    float distance = 4.0f;
    int cameraSpeed = 5;
    float myCoolTimer = 15.0f;  // seconds left until idle turning starts
    float xSpeed = 175.0f;
    float ySpeed = 75.0f;
    float pinchSpeed = 0.0f;
    static bool& isDrag;  // drag input gate; nothing in the game raises it
    float lastDist = 0.0f;
    float curDist = 0.0f;
    float rotationSpeed = 0.0f;  // idle turning factor, 0 or kIdleRotationSpeed
    int yMinLimit = 10;
    int yMaxLimit = 80;
    float minDistance = 0.5f;
    float maxDistance = 1.5f;
    td::Quat rotation = td::Quat::identity();
    td::Vec3 position{0.0f, 0.0f, 0.0f};
    float x = 0.0f;  // yaw
    float y = 0.0f;  // pitch
    bool canDrag = false;
    bool isGarage = false;
    float newXValue = -15.0f;
    td::SceneObject* cam360 = nullptr;
    float yOffset = 0.0f;

    static constexpr float kIdleTime = 15.0f;
    static constexpr float kIdleRotationSpeed = 20.0f;
    static constexpr float kInputGain = 0.02f;
    static constexpr float kTargetSwitchDelay = 0.3f;

    static void describe(td::ClassBuilder<CameraMove>& c);

    // Wraps once by a full turn, then clamps.
    static float ClampAngle(float angle, float min, float max);

    void on_start() override;
    void update() override;
    void late_update() override;

    // The start routine: place the camera, then take the player as target after a short wait.
    td::Routine begin();

  private:
    void place(const td::Vec3& centre);

    td::Input* input_ = nullptr;
    td::Camera* camera_ = nullptr;
    td::Touch touch_{};  // the last moving touch
    int scroll_axis_ = -1;
    int mouse_x_axis_ = -1;
    int mouse_y_axis_ = -1;
};

}  // namespace game
