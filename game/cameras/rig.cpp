// rig: the main camera is looked up once and kept by handle; it is looked up again only when the
// kept one is gone or off, since the lookup walks the scene.
#include "game/cameras/rig.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/runtime/engine.h"
#include "game/cameras/showcase_util.h"

namespace game {

// Spins an item by touch from the physics step. Each step with a finger down casts a ray from the
// first touch through the main camera, and only a hit lets the touch go on to turn targetItem.
void rig::describe(td::ClassBuilder<rig>& c) {
    c.field("targetItem", &rig::targetItem);
    c.field("rotationRate", &rig::rotationRate);
    c.field("wasRotating", &rig::wasRotating);
    c.field("layerMask", &rig::layerMask);
}

void rig::on_start() {
    input_ = engine().system<td::Input>();
    physics_ = engine().system<td::PhysicsWorld>();
    // The default 260 has bits 2 and 8 set; inverted, it lets the ray meet every layer but those.
    // A second run would swap the meaning back.
    layerMask = ~layerMask;
}

td::Camera* rig::main_camera() {
    // The cast holds because camera_ is filled only from a td::Camera.
    auto* kept = static_cast<td::Camera*>(world().resolve(camera_));
    if (kept && kept->is_active_and_enabled()) return kept;
    td::Camera* found = td::Camera::main(world());
    camera_ = found ? found->handle() : td::ComponentHandle{};
    return found;
}

void rig::physics_step() {
    if (!input_ || !physics_ || input_->touch_count() < 1) return;
    td::Camera* camera = main_camera();
    if (!camera) return;
    const td::Touch& t = input_->touch(0);
    const showcase::Ray ray =
        showcase::screen_point_to_ray(*camera, t.position, input_->screen_width(), input_->screen_height());
    const auto found =
        physics_->raycast(ray.origin, ray.direction, kReach, static_cast<std::uint32_t>(layerMask));
    // The ray must hit during the slide as well, not just when the finger lands; sliding off
    // everything stops the spin.
    if (!found) return;
    hit_ = *found;
    if (input_->touch_count() != 1) return;
    if (t.phase == td::TouchPhase::Began) {
        wasRotating = false;
    } else if (t.phase == td::TouchPhase::Moved) {
        if (targetItem)
            targetItem->transform().rotate({0.0f, t.delta.x * rotationRate, 0.0f}, td::Space::World);
        wasRotating = true;
    }
}

}  // namespace game
