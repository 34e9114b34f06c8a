// The seagull strike: the bird's flight, and the whole sequence of the seagull mission from the
// camera switch through the slowed-down strike back to normal flight.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/core/keys.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/segal_mov.h"
#include "game/mission/triggerEnterRing.h"
#include "tests/game/mission/objectives_fixture.h"

namespace game::test {
namespace {

// Stands in for the main camera's chase follower.
class FollowerStandIn : public td::GameComponent {};

class ObjectivesSeagullTest : public ObjectivesTest {
  protected:
    void SetUp() override {
        ObjectivesTest::SetUp();
        td::ClassRegistry::global().add<FollowerStandIn>("ObjectivesFollowerStandIn");
    }

    // A bird at the origin with one strike point per aircraft number, on the x axis at 3 + n units.
    segal_mov& build_bird() {
        world().begin_build();
        auto& root = object("Level");
        std::vector<td::SceneObject*> targets;
        for (int n = 0; n < segal_mov::kAircraftCount; ++n) {
            auto& t = object("Strike" + std::to_string(n), &root);
            t.transform().set_position({3.0f + static_cast<float>(n), 0.0f, 0.0f});
            targets.push_back(&t);
        }
        auto& bird = object("Seagull", &root).add_component<segal_mov>();
        bird.target_obj = targets;
        world().end_build();
        return bird;
    }
};

TEST_F(ObjectivesSeagullTest, FliesAtTheChosenAircraftOnlyWithLifeCashLeft) {
    const struct {
        const char* name;
        std::optional<int> life_cash;
        int plane_number;
        bool moves;
    } cases[] = {
        {"no life cash stored", std::nullopt, 0, false}, {"life cash 0", 0, 0, false},
        {"life cash left, aircraft 0", 5000, 0, true},   {"life cash left, aircraft 4", 5000, 4, true},
        {"life cash left, aircraft 6", 1, 6, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        SetUp();
        if (tc.life_cash) engine().store().set_int(keys::health_Index, *tc.life_cash);
        shared().store.plane_number = tc.plane_number;
        auto& bird = build_bird();
        frames(1);
        const float goal = 3.0f + static_cast<float>(tc.plane_number);
        ASSERT_NE(bird.target, nullptr);
        EXPECT_EQ(bird.target->name(), "Strike" + std::to_string(tc.plane_number));
        EXPECT_EQ(bird.mov, tc.moves);

        const td::Vec3 before = bird.transform().position();
        frames(29);  // half a second since the start
        const td::Vec3 half = bird.transform().position();
        if (tc.moves) {
            EXPECT_NEAR(half.x - before.x, 5.0f * 29 * kFrame, 1e-4f);
            EXPECT_EQ(half.y, 0.0f);
            EXPECT_EQ(half.z, 0.0f);
            // It arrives and stays: no overshoot, however long it flies on.
            frames(240);
            EXPECT_EQ(bird.transform().position().x, goal);
        } else {
            frames(240);
            EXPECT_EQ(bird.transform().position().x, 0.0f);
        }
        TearDown();
    }
}

TEST_F(ObjectivesSeagullTest, AnAircraftNumberWithoutAStrikePointLeavesTheBirdStill) {
    engine().store().set_int(keys::health_Index, 5000);
    shared().store.plane_number = 9;
    auto& bird = build_bird();
    frames(60);
    EXPECT_EQ(bird.target, nullptr);
    EXPECT_EQ(bird.transform().position().x, 0.0f);
}

// The seagull mission: the manager switches to the bird's camera 2 s in and halves the time scale
// 2.5 s later; the bird flies into the ring on the aircraft's path while time runs at half speed.
class ObjectivesSeagullSequenceTest : public ObjectivesSeagullTest {
  protected:
    void build_mission() {
        world().begin_build();
        auto& root = object("Level");
        auto& camera_object = object("Main Camera", &root);
        camera_object.set_tag(td::Camera::kMainTag);
        main_camera = &camera_object.add_component<td::Camera>();
        follower = &camera_object.add_component<FollowerStandIn>();
        game_play = &object("GamePlay", &root, false);
        joystick = &object("Joystick", &root, false);
        smoke = &object("SmokeTrail", &root, false);

        // The sequence object with its own camera; the bird flies inside it towards the ring.
        sequence = &object("SeagullSequence", &root, false);
        object("SeagullCamera", sequence).add_component<td::Camera>();
        auto& ring_object = object("Ring", &root);
        ring_object.transform().set_position({20.0f, 0.0f, 0.0f});
        ring_object.add_component<td::BoxCollider>().is_trigger = true;
        ring = &ring_object.add_component<triggerEnterRing>();
        ring->activate_SmokeTrail = smoke;
        ring->segull_obj = sequence;
        ring->main_camera = main_camera;
        ring->main_camera_follower = follower;
        ring->game_play = game_play;
        ring->joystick = joystick;

        auto& bird_object = object("Seagull", sequence);
        bird_object.set_tag("segull");
        bird_object.add_component<td::BoxCollider>();
        auto& body = bird_object.add_component<td::Rigidbody>();
        body.use_gravity = false;
        body.is_kinematic = true;
        bird_object.add_component<segal_mov>().target_obj = {&ring_object};

        auto& manager_object = object("GameManager", &root);
        manager = &manager_object.add_component<Game_Manager>();
        manager->current_Level = Game_Manager::kFirstMissionScene;
        manager->isSegull_level = true;
        manager->segull = sequence;
        manager->main_Camera = main_camera;
        manager->main_camera_follower = follower;
        manager->gamePlay = game_play;
        manager->joyStick = joystick;
        world().end_build();
    }

    // Real seconds from now until `done` holds, or nullopt within `limit`.
    template <class F>
    std::optional<double> real_time_until(F done, double limit = 20.0) {
        const double start = time().unscaled_time;
        while (!done()) {
            if (time().unscaled_time - start > limit) return std::nullopt;
            frames(1);
        }
        return time().unscaled_time - start;
    }

    td::Camera* main_camera = nullptr;
    FollowerStandIn* follower = nullptr;
    td::SceneObject* game_play = nullptr;
    td::SceneObject* joystick = nullptr;
    td::SceneObject* smoke = nullptr;
    td::SceneObject* sequence = nullptr;
    triggerEnterRing* ring = nullptr;
    Game_Manager* manager = nullptr;
};

TEST_F(ObjectivesSeagullSequenceTest, StrikeAtHalfSpeedAndReturnToNormalFlight) {
    build_mission();
    frames(1);
    ASSERT_TRUE(manager->isPlaying);

    // 2 s in: the bird's camera replaces the main camera and its follower.
    auto switched = real_time_until([&] { return sequence->active_self(); });
    ASSERT_TRUE(switched);
    EXPECT_NEAR(*switched, 2.0, 1.5 * kFrame);
    EXPECT_FALSE(main_camera->enabled());
    EXPECT_FALSE(follower->enabled());

    auto slowed = real_time_until([&] { return time().time_scale == 0.5f; });
    ASSERT_TRUE(slowed);
    EXPECT_NEAR(*slowed, 2.5, 1.5 * kFrame);
    ASSERT_FALSE(shared().heli.isPlane_hitted) << "the bird must strike after the slow-down";

    // The strike.
    ASSERT_TRUE(real_time_until([&] { return shared().heli.isPlane_hitted; }));
    EXPECT_FALSE(ring->collide_once);
    EXPECT_TRUE(smoke->active_self());
    EXPECT_FALSE(exists("Seagull")) << "the bird is removed at the strike";
    EXPECT_TRUE(exists("SeagullSequence"));
    EXPECT_EQ(sequence->parent(), nullptr);
    EXPECT_FALSE(game_play->active_self());
    EXPECT_EQ(time().time_scale, 0.5f);

    // 0.5 s of game time at half speed is 1 s of real time; then the controls come back at full
    // speed, and the remaining 0.3 s of the ring's 0.8 s run in real time.
    auto restored = real_time_until([&] { return time().time_scale == 1.0f; });
    ASSERT_TRUE(restored);
    EXPECT_NEAR(*restored, 1.0, 1.5 * kFrame);
    EXPECT_TRUE(game_play->active_self());
    EXPECT_TRUE(joystick->active_self());
    EXPECT_FALSE(main_camera->enabled());
    EXPECT_TRUE(exists("SeagullSequence"));

    auto cleaned = real_time_until([&] { return main_camera->enabled(); });
    ASSERT_TRUE(cleaned);
    EXPECT_NEAR(*restored + *cleaned, 1.3, 1.5 * kFrame);
    EXPECT_TRUE(follower->enabled());
    frames(1);
    EXPECT_FALSE(exists("SeagullSequence"));
    EXPECT_FALSE(exists("Ring"));
    EXPECT_EQ(time().time_scale, 1.0f);
}

TEST_F(ObjectivesSeagullSequenceTest, OnlyTheSeagullSetsOffTheRingAndOnlyOnce) {
    build_mission();
    frames(1);
    auto& stranger = flyer("Aircraft", "Player", {20.0f, 0.0f, 0.0f});
    frames(3);
    ASSERT_TRUE(exists("Aircraft")) << "the ring took the aircraft for the bird";
    EXPECT_TRUE(ring->collide_once);
    EXPECT_FALSE(shared().heli.isPlane_hitted);
    EXPECT_FALSE(smoke->active_self());
    stranger.transform().set_position({-50.0f, 0.0f, 0.0f});

    // A second bird reaching the ring after the first is ignored.
    ASSERT_TRUE(real_time_until([&] { return shared().heli.isPlane_hitted; }));
    shared().heli.isPlane_hitted = false;
    flyer("Late bird", "segull", {20.0f, 0.0f, 0.0f});
    frames(10);  // several physics steps, at half speed
    EXPECT_FALSE(shared().heli.isPlane_hitted);
    EXPECT_TRUE(exists("Late bird"));
}

}  // namespace
}  // namespace game::test
