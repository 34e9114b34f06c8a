// triggerEnterRing: the strike ring of the seagull mission. When the seagull reaches it, the bird
// is removed, the aircraft trails smoke and is marked as hit, and the normal flight view and
// controls come back after the slowed-down moment.
#pragma once

#include "engine/core/component.h"

namespace td {
class Camera;
}

namespace game {

class triggerEnterRing : public td::GameComponent {
  public:
    static constexpr const char* kSeagullTag = "segull";
    static constexpr float kTimeScaleDelay = 0.5f;
    static constexpr float kRestoreCameraDelay = 0.8f;

    td::SceneObject* activate_SmokeTrail = nullptr;
    td::SceneObject* segull_obj = nullptr;
    td::Camera* main_camera = nullptr;
    td::SceneObject* game_play = nullptr;
    td::SceneObject* joystick = nullptr;
    bool collide_once = true;
    // The main camera's smooth chase follower, switched back on with the camera; set by the scene.
    td::GameComponent* main_camera_follower = nullptr;

    static void describe(td::ClassBuilder<triggerEnterRing>& c);

    void on_trigger_enter(td::Collider& other) override;
    // Delayed operations.
    void time_scale();
    void destroy_seg();
};

}  // namespace game
