// Crash rules (ground crash, ditching, untagged contact) and the downward water probe.
#include "engine/physics/collider.h"
#include "engine/storage/settings_store.h"
#include "game/core/keys.h"
#include "tests/game/flight/heli_fixture.h"

namespace game::heli_test {
namespace {

class HeliCrash : public HeliFixture {
  public:
    // Effect templates, the shadow, the chase follower and the helper colliders the crash rules
    // switch; the templates wait inactive as scene templates do.
    void add_crash_scene() {
        explosion = &make("Explosion");
        explosion->set_tag("FX");
        explosion->set_active(false);
        splash = &make("Splash");
        splash->set_tag("FX");
        splash->set_active(false);
        shadow = &make("Shadow");
        chase = &make("ChaseCam").add_component<td::Camera>();
        helper = &make("CameraHelper", {0.0f, 900.0f, 0.0f});
        for (int i = 0; i < 2; ++i) box(*helper, {1.0f, 1.0f, 1.0f}, true);
        auto& capsule = helper->add_component<td::CapsuleCollider>();
        capsule.is_trigger = true;
        crash->explosionTemplate = explosion;
        crash->waterImpact = splash;
        crash->plane_Shadow = shadow;
        crash->sF = chase;
        crash->cameraHelper = helper;
    }

    // Active copies of an effect template, found by name.
    int effects(const std::string& name) const {
        int n = 0;
        for (auto* o : engine->world().find_with_tag("FX"))
            if (o->name() == name && o->active_self()) ++n;
        return n;
    }

    int enabled_helper_colliders() const {
        int n = 0;
        for (const auto& c : helper->components()) n += c->enabled() ? 1 : 0;
        return n;
    }

    td::SceneObject* explosion = nullptr;
    td::SceneObject* splash = nullptr;
    td::SceneObject* shadow = nullptr;
    td::Camera* chase = nullptr;
    td::SceneObject* helper = nullptr;
};

TEST_F(HeliCrash, StallingOntoTheSurfaceCrashesOrDitchesByItsTag) {
    struct Case {
        const char* tag;
        bool failed;
        bool water;
        bool environment;
        int crash_sounds;
        int explosions;
        int splashes;
        bool frozen_after;
    };
    const Case cases[] = {
        {"Environment", true, false, true, 1, 1, 0, true},
        {"Water", true, true, false, 0, 0, 1, false},
        {"Untagged", false, false, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        TearDown();
        SetUp();
        // The flags of a crash earlier in this run: the ground crash clears the water flag, the
        // start clears the environment flag.
        collisionDetect::isWaterDetected = true;
        collisionDetect::environment_collision = true;
        engine->store().set_int(keys::Failed, 0);
        build({.start = {0.0f, 5.0f, 0.0f}, .surface = Surface::Ground, .tune = [this](HeliController&) {
                   add_crash_scene();
               }});
        surface->set_tag(c.tag);
        frames(1);
        EXPECT_FALSE(collisionDetect::environment_collision);

        // Throttle 0 above 2.3: the aircraft stalls and falls onto the slab within a second or two.
        seconds(2.0);
        EXPECT_TRUE(HeliController::isGravity);
        EXPECT_EQ(Game_Manager::isFailed, c.failed);
        EXPECT_EQ(crash->planeCrash, c.failed);
        EXPECT_EQ(engine->store().get_int(keys::Failed), c.failed ? 1 : 0);
        if (c.failed) {
            EXPECT_EQ(collisionDetect::isWaterDetected, c.water);
            EXPECT_EQ(collisionDetect::environment_collision, c.environment);
            EXPECT_TRUE(crash_cam->enabled()) << "the crash message switched the view";
            EXPECT_EQ(enabled_camera(), -1);
            EXPECT_FALSE(chase->enabled());
            EXPECT_FALSE(shadow->active_self());
            EXPECT_TRUE(body->use_gravity);
            EXPECT_FALSE(crash->forceAp);
        } else {
            EXPECT_FALSE(crash_cam->enabled());
            EXPECT_TRUE(shadow->active_self());
            EXPECT_TRUE(crash->forceAp);
        }
        EXPECT_EQ(played(kCrash), c.crash_sounds);
        EXPECT_EQ(effects("Explosion"), c.explosions);
        EXPECT_EQ(effects("Splash"), c.splashes);
        EXPECT_EQ(enabled_helper_colliders(), c.water ? 0 : 3)
            << "ditching switches the helper colliders off";
        EXPECT_EQ(body->freeze_all, c.frozen_after);
    }
}

TEST_F(HeliCrash, OnlyTheFirstCrashCounts) {
    build({.start = {0.0f, 5.0f, 0.0f}, .surface = Surface::Water, .tune = [this](HeliController&) {
               add_crash_scene();
           }});
    seconds(2.0);
    ASSERT_TRUE(collisionDetect::isWaterDetected);
    const td::Vec3 velocity = body->velocity;

    // A later contact with the ground changes nothing: no second push, no explosion, no flags.
    td::SceneObject& rock = make("Rock", {0.0f, -100.0f, 0.0f});
    rock.set_tag("Environment");
    td::Collision hit;
    hit.collider = &box(rock, {1.0f, 1.0f, 1.0f}, false);
    hit.other = &rock;
    crash->on_collision(hit);
    EXPECT_TRUE(collisionDetect::isWaterDetected);
    EXPECT_FALSE(collisionDetect::environment_collision);
    EXPECT_EQ(effects("Explosion"), 0);
    EXPECT_EQ(played(kCrash), 0);
    crash->applyForce(9000);
    frames(2);
    // A second push would add 9000 / 1000 x 0.02 = 0.18 m/s.
    EXPECT_NEAR(body->velocity.z, velocity.z, 0.05f) << "the push is applied at most once";
}

TEST_F(HeliCrash, AGroundCrashMakesATriggerHullSolid) {
    build({.tune = [this](HeliController&) { add_crash_scene(); }});
    frames(1);
    hull->is_trigger = true;
    crash->set_failed_true();
    EXPECT_FALSE(hull->is_trigger);
    EXPECT_TRUE(Game_Manager::isFailed);
    seconds(0.5);
    EXPECT_FALSE(body->freeze_all);
    seconds(0.2);
    EXPECT_TRUE(body->freeze_all);
}

TEST_F(HeliCrash, GroundCrashPushesAlongTheWorldForwardAxisAndFreezesLater) {
    build({.start = {0.0f, 5.0f, 0.0f},
           .start_euler = {0.0f, 90.0f, 0.0f},
           .surface = Surface::Ground,
           .tune = [this](HeliController&) { add_crash_scene(); }});
    seconds(1.0);
    while (!crash->planeCrash && engine->time().time < 5.0) frames(1);
    ASSERT_TRUE(crash->planeCrash);
    const td::Vec3 at = position();
    frames(3);
    // 3000 over a mass of 1000, for one 0.02 s step: 0.06 m/s along world z, whatever the heading.
    EXPECT_NEAR(body->velocity.z, 0.06f, 0.02f);
    EXPECT_FALSE(body->freeze_all);
    seconds(0.7);
    EXPECT_TRUE(body->freeze_all);
    auto copies = engine->world().find_with_tag("FX");
    const td::SceneObject* copy = nullptr;
    for (auto* o : copies)
        if (o->name() == "Explosion" && o->active_self()) copy = o;
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->transform().position().y, at.y + 0.1f, 0.2f);
}

TEST_F(HeliCrash, WaterProbeFollowsTheSurfaceBelowAndKeepsItsAnswerOverNothing) {
    build({.start = {0.0f, 50.0f, 0.0f}, .surface = Surface::Water});
    manager->isPlaying = false;
    seconds(0.4);
    EXPECT_FALSE(rayCast::isWater) << "first probe after 0.5 s";
    seconds(0.2);
    EXPECT_TRUE(rayCast::isWater);

    place({5000.0f, 50.0f, 0.0f});  // past the edge: the ray hits nothing
    seconds(1.0);
    EXPECT_TRUE(rayCast::isWater);

    place({0.0f, 50.0f, 0.0f});
    surface->set_tag("Environment");
    seconds(0.6);
    EXPECT_FALSE(rayCast::isWater);

    // A trigger zone below is not a surface.
    td::SceneObject& pad = zone("landstay", {0.0f, 20.0f, 0.0f});
    (void)pad;
    surface->set_tag("Water");
    seconds(0.6);
    EXPECT_TRUE(rayCast::isWater);

    // Once the mission has failed the probe stops.
    Game_Manager::isFailed = true;
    surface->set_tag("Environment");
    seconds(1.0);
    EXPECT_TRUE(rayCast::isWater);
}

TEST_F(HeliCrash, SlowingOverWaterSinksTheAircraftIntoADitching) {
    build({.start = {0.0f, 2.0f, 0.0f}, .surface = Surface::Water});
    // On water there is no floor; once the probe reports water the idle aircraft sinks.
    seconds(0.4);
    EXPECT_FALSE(HeliController::isGravity);
    seconds(3.0);
    EXPECT_TRUE(HeliController::isGravity);
    EXPECT_TRUE(collisionDetect::isWaterDetected);
    EXPECT_TRUE(Game_Manager::isFailed);
    EXPECT_EQ(heli->camera_Index, 0);
    EXPECT_TRUE(crash_cam->enabled());
}

}  // namespace
}  // namespace game::heli_test
