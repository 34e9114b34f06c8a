// WayPoint: moves a scripted object along a list of waypoints, steering smoothly towards the next
// one (through its rigid body when it has one) and optionally looping.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace td {
class Rigidbody;
class Transform;
}  // namespace td

namespace game {

class WayPoint : public td::GameComponent {
  public:
    // Waypoint transforms are named by their objects.
    std::vector<td::SceneObject*> waypoints;
    float waypointRadius = 1.5f;
    float damping = 0.1f;
    bool loop = false;
    float speed = 2.0f;
    bool faceHeading = true;
    td::Vec3 targetHeading;
    td::Vec3 currentHeading;
    int targetwaypoint = 0;
    // Own transform, taken on start (not scene data).
    td::Transform* xform = nullptr;
    bool useRigidbody = false;
    td::Rigidbody* rigidmember = nullptr;

    static void describe(td::ClassBuilder<WayPoint>& c);

    void on_start() override;
    void physics_step() override;
    void update() override;

  private:
    // The waypoint steered at, or null when there is none to steer at.
    const td::SceneObject* target() const;
};

}  // namespace game
