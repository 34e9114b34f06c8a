// What lies below the aircraft in the shipped mission 1: the downward ray finds the sea west of the
// airfield and the ground everywhere else on the field, for the physics query and for the
// aircraft's water probe alike, and an aircraft that slows to a crawl just above the sea sinks
// into it and ditches.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/slider.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/flight/HeliController.h"
#include "game/flight/collisionDetect.h"
#include "game/flight/rayCast.h"
#include "game/mission/Game_Manager.h"
#include "harness/runtime_setup.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class MissionSurfaces : public ::testing::Test {
  protected:
    void SetUp() override {
        game::reset_shared_state();
        engine = touchdown::make_headless_engine(true);
        engine->store().set_int(game::keys::health_Index, 100000);
        engine->scenes().load_now(2);  // mission 1
        engine->run_frames(1, kDt);
        physics = engine->system<td::PhysicsWorld>();
        ASSERT_NE(physics, nullptr);
        manager = game::Game_Manager::instance;
        ASSERT_NE(manager, nullptr);
        aircraft = manager->Player_Collection.at(0);
        heli = aircraft->get_component<game::HeliController>();
        ASSERT_NE(heli, nullptr);
        ASSERT_TRUE(manager->isPlaying);
    }
    void TearDown() override { game::reset_shared_state(); }

    std::unique_ptr<td::Engine> engine;
    td::PhysicsWorld* physics = nullptr;
    game::Game_Manager* manager = nullptr;
    td::SceneObject* aircraft = nullptr;
    game::HeliController* heli = nullptr;
};

struct Below {
    td::Vec3 at;
    const char* object;
    const char* tag;
};

// The sea lies over the ground west of the field (x -700 to -300); the rest is the ground.
constexpr Below kBelow[] = {
    {{-400.0f, 2.0f, 0.0f}, "Sea", "Water"},
    {{0.0f, 2.0f, 0.0f}, "Ground", "Environment"},
    {{600.0f, 2.0f, 0.0f}, "Ground", "Environment"},
    {{-650.0f, 40.0f, -900.0f}, "Sea", "Water"},
    {{1000.0f, 140.0f, 1000.0f}, "Ground", "Environment"},
};

TEST_F(MissionSurfaces, TheDownwardRayFindsTheSeaAndTheGround) {
    engine->run_frames(2, kDt);  // the grid is built and current
    for (const Below& b : kBelow) {
        SCOPED_TRACE(std::to_string(b.at.x) + ", " + std::to_string(b.at.y) + ", " + std::to_string(b.at.z));
        const auto hit = physics->raycast(b.at, {0.0f, -1.0f, 0.0f});
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object->name(), b.object);
        EXPECT_TRUE(hit->object->compare_tag(b.tag));
    }
}

TEST_F(MissionSurfaces, TheWaterProbeSeesTheSeaAndTheGround) {
    manager->isPlaying = false;  // the aircraft stays where it is put
    for (const Below& b : kBelow) {
        SCOPED_TRACE(b.object);
        const bool water = std::string(b.tag) == "Water";
        game::rayCast::isWater = !water;  // a probe that hits nothing would leave it so
        aircraft->transform().set_position(b.at);
        engine->run_seconds(0.6, kDt);  // a probe or more
        EXPECT_EQ(game::rayCast::isWater, water);
    }
}

TEST_F(MissionSurfaces, SlowingToACrawlJustAboveTheSeaSinksAndDitches) {
    engine->run_seconds(1.0, kDt);
    aircraft->transform().set_position({-400.0f, 2.0f, 0.0f});
    heli->Throttle->set_value(0.0f);
    heli->speed = 0.1f;
    for (int frame = 0; frame < 600 && !game::collisionDetect::isWaterDetected; ++frame)
        engine->run_frames(1, kDt);
    EXPECT_TRUE(game::rayCast::isWater);
    EXPECT_TRUE(game::HeliController::isGravity) << "sinking switches gravity on";
    EXPECT_TRUE(game::collisionDetect::isWaterDetected) << "the sea ditches the aircraft";
    EXPECT_FALSE(game::collisionDetect::environment_collision);
    EXPECT_TRUE(game::Game_Manager::isFailed);
    EXPECT_LT(aircraft->transform().position().y, 2.0f);
}

TEST_F(MissionSurfaces, SlowingToACrawlOnTheGroundRestsOnTheGear) {
    engine->run_seconds(1.0, kDt);
    aircraft->transform().set_position({600.0f, 2.0f, 0.0f});
    heli->Throttle->set_value(0.0f);
    heli->speed = 0.1f;
    engine->run_seconds(5.0, kDt);
    EXPECT_FALSE(game::rayCast::isWater);
    EXPECT_FALSE(game::HeliController::isGravity);
    EXPECT_FALSE(game::Game_Manager::isFailed);
    EXPECT_FLOAT_EQ(aircraft->transform().position().y, 2.0f);
}

}  // namespace
