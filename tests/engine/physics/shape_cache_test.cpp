// A collider's world shape is kept between steps; moving it, its parent, or changing its size
// must show in the very next ray cast.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"

namespace td::test {
namespace {

TEST(ColliderShapeCache, FollowsMovesOfTheObjectItsParentAndItsFields) {
    register_physics_classes();
    Engine engine;
    auto& physics = engine.add_system<PhysicsWorld>();
    auto& holder = engine.world().create_object("holder");
    auto& wall = engine.world().create_object("wall", &holder);
    auto& box = wall.add_component<BoxCollider>();
    wall.transform().set_local_position({0, 0, 10});
    engine.frame(1.0f / 50);

    auto hit_distance = [&] {
        auto hit = physics.raycast({0, 0, 0}, {0, 0, 1});
        return hit ? hit->distance : -1.0f;
    };
    EXPECT_NEAR(hit_distance(), 9.5f, 1e-4f);
    wall.transform().set_local_position({0, 0, 20});
    EXPECT_NEAR(hit_distance(), 19.5f, 1e-4f);
    holder.transform().set_local_position({0, 0, -5});
    EXPECT_NEAR(hit_distance(), 14.5f, 1e-4f);
    box.size = {1, 1, 3};
    EXPECT_NEAR(hit_distance(), 13.5f, 1e-4f);
    box.center = {0, 0, 1};
    EXPECT_NEAR(hit_distance(), 14.5f, 1e-4f);
    holder.transform().set_local_euler_angles({0, 90, 0});  // the wall swings off the ray
    EXPECT_LT(hit_distance(), 0.0f);
}

}  // namespace
}  // namespace td::test
