// Small helpers the showcase cameras share: holding a camera's rigid body still in rotation, and
// the ray from a camera through a screen point.
#pragma once

#include "engine/math/vec.h"

namespace td {
class Camera;
class SceneObject;
}  // namespace td

namespace game::showcase {

// Freezes the rotation of the object's rigid body, when it has one, so physics never turns a
// camera that its component places by hand.
void freeze_body_rotation(td::SceneObject& object);

struct Ray {
    td::Vec3 origin;     // on the near plane
    td::Vec3 direction;  // unit length
};

// The ray from `camera` through the pixel `point` (origin bottom-left) of a screen of the given size,
// for a perspective camera with a vertical field of view.
Ray screen_point_to_ray(const td::Camera& camera, td::Vec2 point, int screen_width, int screen_height);

}  // namespace game::showcase
