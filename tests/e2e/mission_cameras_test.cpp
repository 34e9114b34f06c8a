// The shipped mission scenes wire their cameras the way the flight rules expect: every view the
// camera button cycles has one main camera and keeps the engine heard, the first throttle move
// turns the opening camera from looking at the aircraft to chasing it, a crash stops the chase
// follower and shows the crash camera, the seagull sequence hands the view to its own camera and
// back, and the reload button goes straight back into the mission.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/slider.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/flight/HeliController.h"
#include "game/flight/cameras/SmoothFollowBB.h"
#include "game/flight/cameras/SmoothFollowCSharp.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/plane_activator.h"
#include "harness/runtime_setup.h"

namespace {

// Each test loads a shipped mission into a headless engine, advances it in fixed steps and
// compares the world's current main camera with the cameras and followers that the mission manager
// and the aircraft's controller hold. load comes first in every test, because it fills the engine,
// manager and heli that the rest reads. Input is given by calling the game's own methods and
// moving the throttle slider, not by screen touches. The game's shared state outlives an engine,
// so it is reset before each load and after each test.
constexpr float kDt = 1.0f / 60.0f;

class MissionCameras : public ::testing::Test {
  protected:
    // Mission n is scene n + 1 and is stored as level n - 1: load(7) stores 6 and loads scene 8.
    // The store is filled before the scene loads, and the manager is looked up only once a frame
    // has run. On a repeated call the new engine is built before the assignment destroys the old
    // one, and manager and heli are then read afresh.
    void load(int mission) {
        game::reset_shared_state();
        engine = touchdown::make_headless_engine(true);
        engine->store().set_int(game::keys::health_Index, 100000);
        engine->store().set_int(game::keys::level_played, mission - 1);
        engine->scenes().load_now(mission + 1);
        engine->run_frames(1, kDt);
        manager = game::Game_Manager::instance;
        ASSERT_NE(manager, nullptr);
        heli = manager->Player_Collection.at(0)->get_component<game::HeliController>();
        ASSERT_NE(heli, nullptr);
    }
    // Runs while the engine still exists, since the fixture's members are destroyed only after
    // TearDown.
    void TearDown() override { game::reset_shared_state(); }

    td::Camera* main_camera() const { return td::Camera::main(engine->world()); }
    // Null when nothing is at the path; an object that is merely inactive is still found, as the
    // loading screen is in the reload test.
    td::SceneObject* at(const char* path) const { return engine->world().find_path(path); }

    // Owns the world; manager and heli below only point into it and hold for the scene that load
    // brought up.
    std::unique_ptr<td::Engine> engine;
    game::Game_Manager* manager = nullptr;
    game::HeliController* heli = nullptr;
};

TEST_F(MissionCameras, EveryFlightViewHasOneMainCameraAndTheEngineStaysHeard) {
    for (int mission : {1, 7, 15}) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        load(mission);
        engine->run_seconds(2.0, kDt);
        ASSERT_GE(heli->All_camera.size(), 5u);
        EXPECT_EQ(main_camera(), heli->All_camera[0]);
        // Presses run from 1 to the number of views, so the last one checks the wrap: with 5
        // views, presses 1 to 5 show views 1, 2, 3, 4 and 0.
        for (std::size_t press = 1; press <= heli->All_camera.size(); ++press) {
            game::plane_activator::instance->switch_camera();
            engine->run_frames(1, kDt);
            const std::size_t view = press % heli->All_camera.size();
            EXPECT_EQ(main_camera(), heli->All_camera[view]) << "view " << view;
            EXPECT_FALSE(heli->engineAudio->mute) << "view " << view;
        }
    }
}

TEST_F(MissionCameras, TheFirstThrottleMoveTurnsTheOpeningCameraIntoTheChase) {
    load(2);
    engine->run_seconds(1.0, kDt);
    auto* look = dynamic_cast<game::SmoothFollowBB*>(manager->start_look_follower);
    auto* chase = dynamic_cast<game::SmoothFollowCSharp*>(manager->start_chase_follower);
    ASSERT_NE(look, nullptr);
    ASSERT_NE(chase, nullptr);
    EXPECT_EQ(&look->object(), manager->Camera_Start_anim);
    EXPECT_TRUE(look->enabled());
    EXPECT_FALSE(chase->enabled());

    // No frame runs before the checks below, so the followers must swap within set_value itself.
    heli->Throttle->set_value(0.6f);
    EXPECT_FALSE(look->enabled());
    EXPECT_TRUE(chase->enabled());
    EXPECT_EQ(chase, manager->main_camera_follower);
}

TEST_F(MissionCameras, ACrashStopsTheChaseFollowerAndShowsTheCrashCamera) {
    load(3);
    engine->run_seconds(1.0, kDt);
    heli->Throttle->set_value(1.0f);
    engine->run_seconds(3.0, kDt);
    auto* chase = dynamic_cast<game::SmoothFollowCSharp*>(manager->main_camera_follower);
    ASSERT_NE(chase, nullptr);
    // Without this, the check after the crash would also pass for a follower that had never been
    // switched on.
    ASSERT_TRUE(chase->enabled());

    // Down into the ground beneath the runway.
    heli->isLandingGear = false;
    heli->transform().set_position(heli->transform().position() + td::Vec3{0.0f, -2.5f, 0.0f});
    engine->run_seconds(0.5, kDt);
    ASSERT_TRUE(game::Game_Manager::isFailed);
    EXPECT_FALSE(chase->enabled());
    EXPECT_EQ(main_camera(), heli->mCameraObj);
}

TEST_F(MissionCameras, TheSeagullSequenceHandsTheViewToItsCameraAndBack) {
    load(10);
    ASSERT_TRUE(manager->isSegull_level);
    td::SceneObject* sequence = at("SeagullSequence");
    ASSERT_NE(sequence, nullptr);
    engine->run_seconds(2.5, kDt);
    ASSERT_TRUE(sequence->active_self());
    ASSERT_NE(main_camera(), nullptr);
    EXPECT_EQ(main_camera()->object().name(), "SeagullCamera");
    EXPECT_FALSE(manager->gamePlay->active_self());

    // The bird reaches the aircraft and the strike shows the controls; the player opens the throttle.
    for (int f = 0; f < 600 && !manager->gamePlay->active_self(); ++f) engine->run_frames(1, kDt);
    // The wait also ends after 600 frames, ten seconds of game time, so this tells a strike from a
    // timeout.
    ASSERT_TRUE(manager->gamePlay->active_self());
    heli->Throttle->set_value(1.0f);
    engine->run_seconds(2.0, kDt);
    // Null means the sequence is gone from the world's root, not just switched off.
    EXPECT_EQ(at("SeagullSequence"), nullptr);
    EXPECT_TRUE(manager->gamePlay->active_self());
    EXPECT_TRUE(manager->joyStick->active_self());
    EXPECT_EQ(main_camera(), manager->main_Camera);
    EXPECT_TRUE(manager->main_camera_follower->enabled());
    EXPECT_TRUE(at("Aircraft/Aircraft0/SmokeTrail")->active_self());
    EXPECT_EQ(engine->time().time_scale, 1.0f);
    EXPECT_FALSE(game::Game_Manager::isFailed);
}

TEST_F(MissionCameras, ReloadGoesStraightBackIntoTheMissionWithoutTheLoadingScreen) {
    load(2);
    engine->run_seconds(1.0, kDt);
    const int scene = engine->scenes().active_index();
    heli->reloadScene();
    // Stops as soon as the instance is another manager or null, or after 120 frames, two seconds.
    // The old manager serves only as an address to compare with and is not read here.
    for (int f = 0; f < 120 && game::Game_Manager::instance == manager; ++f) {
        td::SceneObject* loading = at("SliderMgr/LoadingScreen");
        ASSERT_NE(loading, nullptr);
        EXPECT_FALSE(loading->active_self()) << "frame " << f;
        engine->run_frames(1, kDt);
    }
    // The index would also be unchanged if no reload had happened; the new manager below proves
    // that one did. The null check comes first because a null instance would differ from the old
    // manager too.
    EXPECT_EQ(engine->scenes().active_index(), scene);
    EXPECT_NE(game::Game_Manager::instance, nullptr);
    EXPECT_NE(game::Game_Manager::instance, manager) << "a fresh mission manager";
}

}  // namespace
