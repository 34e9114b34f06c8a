// collisionDetect: the crash rules of the aircraft. A collision with the ground or scenery is a
// crash, one with water a ditching; either fails the mission once, switches the view to the crash
// camera and records which of the two it was for the failure screen.
#pragma once

#include "engine/core/component.h"

namespace td {
class Rigidbody;
}

namespace game {

class collisionDetect : public td::GameComponent {
  public:
    static constexpr float kFetchBodyDelay = 1.1f;
    static constexpr float kFreezeDelay = 0.6f;
    static constexpr int kCrashPush = 3000;
    static constexpr int kDitchPush = 5000;

    td::SceneObject* planeObj = nullptr;
    td::SceneObject* cameraHelper = nullptr;
    td::SceneObject* plane_Shadow = nullptr;
    td::Rigidbody* planeRgb = nullptr;
    bool forceAp = true;
    static bool& isWaterDetected;
    td::SceneObject* explosionTemplate = nullptr;
    bool explodeOnce = true;
    bool planeCrash = false;
    static bool& environment_collision;
    td::SceneObject* waterImpact = nullptr;
    // The chase camera's follower, switched off on any crash.
    td::GameComponent* sF = nullptr;

    static void describe(td::ClassBuilder<collisionDetect>& c);

    void on_start() override;
    void on_collision(const td::Collision& collision) override;

    void setActive();
    void set_failed_true();
    void destroyMessage();
    void applyForce(int aplyF);
    void getColliders();
    void freez_it();

  private:
    void ground_crash();
    void ditching();
    td::Rigidbody* body();
    void spawn_effect(const td::SceneObject* effect, float lift);
};

}  // namespace game
