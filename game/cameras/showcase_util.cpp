// The showcase helpers: a perspective ray matching the camera's vertical field of view.
#include "game/cameras/showcase_util.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/scalar.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"

namespace game::showcase {

// Gives the cameras two helpers: one stops physics from turning a body, and does nothing for an
// object without one, and the other turns a screen point into a world ray.
void freeze_body_rotation(td::SceneObject& object) {
    if (auto* body = object.get_component<td::Rigidbody>()) {
        body->freeze_rotation_x = true;
        body->freeze_rotation_y = true;
        body->freeze_rotation_z = true;
    }
}

Ray screen_point_to_ray(const td::Camera& camera, td::Vec2 point, int screen_width, int screen_height) {
    const float w = static_cast<float>(screen_width > 0 ? screen_width : 1);
    const float h = static_cast<float>(screen_height > 0 ? screen_height : 1);
    const float half = std::tan(static_cast<float>(camera.field_of_view * td::kDegToRad * 0.5));
    // The screen centre maps to (0, 0, 1) and the top edge to a height of half, about 0.577 for a
    // 60 degree view.
    const td::Vec3 local{(2.0f * point.x / w - 1.0f) * half * (w / h), (2.0f * point.y / h - 1.0f) * half,
                         1.0f};
    const td::Transform& t = camera.transform();
    const td::Vec3 through = t.rotation() * local;
    // The start uses the unnormalized vector, whose forward part is 1, so it lies on the near
    // plane.
    return {t.position() + through * camera.near_clip, normalized(through)};
}

}  // namespace game::showcase
