// WayPoint: the damped heading, motion with and without a rigid body, and the end of the route.
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/mission/WayPoint.h"
#include "tests/game/mission/objectives_fixture.h"

namespace game::test {
namespace {

// Collects what std::cerr gets while it lives. The stream, not the descriptor: node's file layer
// cannot put a captured stderr back.
struct CerrCapture {
    std::ostringstream text;
    std::streambuf* const saved = std::cerr.rdbuf(text.rdbuf());
    ~CerrCapture() { std::cerr.rdbuf(saved); }
};

// One physics step per frame, so each frame's heading change is known exactly.
constexpr float kStep = 0.02f;

class ObjectivesWayPointTest : public ObjectivesTest {
  protected:
    WayPoint& build(const std::vector<td::Vec3>& points, bool loop, bool with_body = false) {
        world().begin_build();
        auto& root = object("Level");
        std::vector<td::SceneObject*> objects;
        for (std::size_t i = 0; i < points.size(); ++i) {
            auto& p = object("Point" + std::to_string(i), &root);
            p.transform().set_position(points[i]);
            objects.push_back(&p);
        }
        auto& mover = object("Boat", &root);
        if (with_body) {
            auto& body = mover.add_component<td::Rigidbody>();
            body.use_gravity = false;
        }
        auto& w = mover.add_component<WayPoint>();
        w.waypoints = objects;
        w.loop = loop;
        world().end_build();
        return w;
    }
};

TEST_F(ObjectivesWayPointTest, HeadingEasesTowardsTheWaypointWithoutNormalising) {
    auto& w = build({{10.0f, 0.0f, 0.0f}}, false);
    frames(1, kStep);
    // Start heading: the object's forward (0, 0, 1); one step of damping 0.1 over 0.02 s.
    const float t = w.damping * kStep;
    EXPECT_NEAR(w.currentHeading.x, 10.0f * t, 1e-6f);
    EXPECT_NEAR(w.currentHeading.z, 1.0f - t, 1e-6f);
    EXPECT_NEAR(w.targetHeading.x, 10.0f, 1e-6f);
    // Moved by heading x frame time x speed, and turned to face the heading.
    const td::Vec3 p = w.transform().position();
    EXPECT_NEAR(p.x, w.currentHeading.x * kStep * w.speed, 1e-6f);
    EXPECT_NEAR(p.z, w.currentHeading.z * kStep * w.speed, 1e-6f);
    const td::Vec3 facing = w.transform().forward();
    const td::Vec3 expected = td::normalized(w.currentHeading);
    EXPECT_NEAR(facing.x, expected.x, 1e-4f);
    EXPECT_NEAR(facing.z, expected.z, 1e-4f);
}

TEST_F(ObjectivesWayPointTest, TheRouteEndsAtTheLastWaypointUnlessItLoops) {
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "no loop");
        SetUp();
        auto& w = build({{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 4.0f}}, loop);
        int reached_first = -1;
        int frame = 0;
        for (; frame < 300 && w.enabled(); ++frame) {
            frames(1, kStep);
            if (reached_first < 0 && w.targetwaypoint == 1) reached_first = frame;
            if (loop && reached_first >= 0 && w.targetwaypoint == 0) break;
        }
        ASSERT_GE(reached_first, 0) << "never reached the first waypoint";
        EXPECT_EQ(w.targetwaypoint, 0);
        EXPECT_EQ(w.enabled(), loop);
        // It stopped within the radius of the last waypoint.
        EXPECT_LE(td::distance(w.transform().position(), {0.0f, 0.0f, 4.0f}), w.waypointRadius);
        const td::Vec3 at_end = w.transform().position();
        frames(30, kStep);
        if (loop) {
            EXPECT_NE(w.transform().position(), at_end) << "a looping route goes on";
        } else {
            EXPECT_EQ(w.transform().position(), at_end) << "a finished route stays put";
        }
        TearDown();
    }
}

TEST_F(ObjectivesWayPointTest, WithARigidBodyItSetsTheBodysVelocity) {
    auto& w = build({{0.0f, 0.0f, 50.0f}}, false, true);
    frames(1, kStep);
    ASSERT_TRUE(w.useRigidbody);
    ASSERT_NE(w.rigidmember, nullptr);
    EXPECT_EQ(w.rigidmember->velocity, w.currentHeading * w.speed);
    frames(10, kStep);
    // The physics step moves the body; the follower itself does not.
    EXPECT_GT(w.transform().position().z, 0.0f);
    EXPECT_EQ(w.rigidmember->velocity, w.currentHeading * w.speed);
}

TEST_F(ObjectivesWayPointTest, WithoutWaypointsItSaysSoAndSwitchesOff) {
    auto captured = std::make_unique<CerrCapture>();
    auto& w = build({}, true);
    frames(3, kStep);
    const std::string err = captured->text.str();
    captured.reset();
    EXPECT_EQ(err, "No waypoints on Boat\n");
    EXPECT_FALSE(w.enabled());
    EXPECT_EQ(w.transform().position(), td::Vec3{});
    // Switched back on by the scene, it still has nothing to follow and does nothing.
    w.set_enabled(true);
    frames(3, kStep);
    EXPECT_EQ(w.transform().position(), td::Vec3{});
}

}  // namespace
}  // namespace game::test
