// rig: the item spinner. A single finger that lands on something under the main camera and slides
// sideways spins the displayed item about the world's vertical axis.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/physics/physics_world.h"

namespace td {
class Camera;
class Input;
}  // namespace td

namespace game {

class rig : public td::GameComponent {
  public:
    td::SceneObject* targetItem = nullptr;
    float rotationRate = 1.0f;  // degrees per pixel of sideways slide
    bool wasRotating = false;
    int layerMask = kDefaultIgnoredLayers;  // inverted on start: the layers the ray ignores

    static constexpr int kDefaultIgnoredLayers = 260;  // layers 2 and 8
    static constexpr float kReach = 50.0f;

    static void describe(td::ClassBuilder<rig>& c);

    void on_start() override;
    void physics_step() override;

    // The last ray-cast result, when the last cast hit.
    const td::RaycastHit& hit() const { return hit_; }

  private:
    td::Camera* main_camera();

    td::Input* input_ = nullptr;
    td::PhysicsWorld* physics_ = nullptr;
    td::ComponentHandle camera_;
    td::RaycastHit hit_;
};

}  // namespace game
