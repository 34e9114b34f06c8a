// rayCast: the downward water probe.
#include "game/flight/rayCast.h"

#include <string_view>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "game/core/shared_state.h"

namespace game {

void rayCast::describe(td::ClassBuilder<rayCast>& c) {
    c.static_field("isWater", &rayCast::isWater);
    c.op<&rayCast::raycaster>("raycaster");
}

bool& rayCast::isWater = shared().ray_cast.isWater;

void rayCast::on_start() {
    physics_ = engine().system<td::PhysicsWorld>();
    invoke_repeating("raycaster", kPeriod, kPeriod);
    isWater = false;
}

void rayCast::raycaster() {
    if (shared().game_manager.isFailed || !physics_) return;
    // Trigger zones are not surfaces: the probe looks for what the aircraft would come down on.
    const auto hit = physics_->raycast(transform().position(), -transform().up());
    if (!hit) return;  // nothing below (off the edge of the terrain): keep the last answer
    isWater = hit->object->compare_tag("Water");
}

}  // namespace game
