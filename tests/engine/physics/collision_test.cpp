// Solid contacts through the whole frame loop: bodies land and rest on static colliders without
// sinking, report one collision per contact start, push out along rotated shapes, and the events
// reach the objects of compound bodies.
#include <cmath>
#include <functional>

#include "physics_fixture.h"

namespace td::test {
namespace {

using Collisions = PhysicsTest;

struct LandingCase {
    const char* name;
    std::function<void(PhysicsTest&, SceneObject&)> add_shape;
    float rest_height;  // of the object's origin above the ground's top
    friend void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }
};

class Landing : public PhysicsTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(Landing, FallingBodyHitsGroundOnceAndRestsOnTop) {
    const LandingCase& tc = GetParam();
    SceneObject& g = ground();
    Recorder& ground_log = recorder(g);
    SceneObject& crate = make("Crate", {0.0f, 3.0f, 0.0f});
    tc.add_shape(*this, crate);
    Rigidbody& rb = body(crate);
    Recorder& log = recorder(crate);

    float lowest_after_landing = kInfinity;
    for (int i = 0; i < 300; ++i) {
        frames(1);
        if (log.count(Hook::Collision) > 0)
            lowest_after_landing = std::fmin(lowest_after_landing, crate.transform().position().y);
    }

    ASSERT_EQ(log.count(Hook::Collision), 1);
    ASSERT_EQ(log.heard.size(), 1u);
    const Collision& hit = log.heard[0].collision;
    EXPECT_EQ(hit.other, &g);
    EXPECT_TRUE(hit.other->compare_tag("Environment"));
    EXPECT_EQ(hit.collider, g.get_component<BoxCollider>());
    EXPECT_TRUE(approx_equal(hit.normal, Vec3::up(), 1e-4f)) << hit.normal;
    // About 2.5 m of free fall before touching.
    EXPECT_LT(hit.relative_velocity.y, -5.0f);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);

    ASSERT_EQ(ground_log.count(Hook::Collision), 1);
    EXPECT_EQ(ground_log.heard[0].collision.other, &crate);
    EXPECT_TRUE(approx_equal(ground_log.heard[0].collision.normal, Vec3::down(), 1e-4f));
    EXPECT_TRUE(approx_equal(ground_log.heard[0].collision.relative_velocity, -hit.relative_velocity));

    EXPECT_NEAR(crate.transform().position().y, tc.rest_height, 1e-3f);
    EXPECT_GT(lowest_after_landing, tc.rest_height - 0.01f);
    EXPECT_NEAR(rb.velocity.y, 0.0f, 1e-4f);
    EXPECT_NEAR(crate.transform().position().x, 0.0f, 1e-4f);
    EXPECT_TRUE(physics.in_contact(*crate.get_component<Collider>(), *g.get_component<Collider>()));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Landing,
    ::testing::Values(
        LandingCase{"box",
                    [](PhysicsTest& t, SceneObject& o) {
                        t.box(o, {1, 1, 1});
                    },
                    0.5f},
        LandingCase{"sphere", [](PhysicsTest& t, SceneObject& o) { t.sphere(o, 0.5f); }, 0.5f},
        LandingCase{"upright_capsule", [](PhysicsTest& t, SceneObject& o) { t.capsule(o, 0.5f, 2.0f, 1); },
                    1.0f},
        LandingCase{"lying_capsule", [](PhysicsTest& t, SceneObject& o) { t.capsule(o, 0.5f, 3.0f, 2); },
                    0.5f},
        // A cube turned 45 degrees about z stands on an edge: its centre sits half a diagonal up.
        LandingCase{"cube_on_edge",
                    [](PhysicsTest& t, SceneObject& o) {
                        o.transform().set_euler_angles({0.0f, 0.0f, 45.0f});
                        t.box(o, {1, 1, 1});
                    },
                    0.70710678f},
        // Scale is part of the shape: a 1 m box on an object scaled 2 is a 2 m box.
        LandingCase{"scaled_box",
                    [](PhysicsTest& t, SceneObject& o) {
                        o.transform().set_local_scale({2.0f, 2.0f, 2.0f});
                        t.box(o, {1, 1, 1});
                    },
                    1.0f},
        // The aircraft's proportions: long and flat.
        LandingCase{"aircraft_box",
                    [](PhysicsTest& t, SceneObject& o) {
                        t.box(o, {2, 1, 6});
                    },
                    0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Collisions, ContactStartsAgainOnlyAfterSeparating) {
    SceneObject& g = ground();
    SceneObject& crate = make("Crate", {0.0f, 1.0f, 0.0f});
    box(crate, {1, 1, 1});
    Rigidbody& rb = body(crate);
    Recorder& log = recorder(crate);
    frames(120);
    ASSERT_EQ(log.count(Hook::Collision), 1);
    frames(120);  // resting: still the same contact
    EXPECT_EQ(log.count(Hook::Collision), 1);

    // Game code lifts it; it falls back and touches again.
    crate.transform().set_position({0.0f, 2.0f, 0.0f});
    rb.velocity = Vec3::zero();
    frames(120);
    EXPECT_EQ(log.count(Hook::Collision), 2);
    EXPECT_EQ(log.heard.back().collision.other, &g);
}

TEST_F(Collisions, CompoundBodyReportsToColliderObjectAndBodyObject) {
    SceneObject& g = ground();
    Recorder& ground_log = recorder(g);
    SceneObject& plane = make("Plane", {0.0f, 2.0f, 0.0f});
    body(plane);
    Recorder& plane_log = recorder(plane);
    SceneObject& wheel = make("Wheel", {1.0f, 1.5f, 0.0f}, &plane);
    sphere(wheel, 0.25f);
    Recorder& wheel_log = recorder(wheel);
    frames(120);

    ASSERT_EQ(plane_log.count(Hook::Collision), 1);
    ASSERT_EQ(wheel_log.count(Hook::Collision), 1);
    EXPECT_EQ(plane_log.heard[0].collision.other, &g);
    EXPECT_EQ(wheel_log.heard[0].collision.collider, g.get_component<Collider>());
    ASSERT_EQ(ground_log.count(Hook::Collision), 1);
    EXPECT_EQ(ground_log.heard[0].collision.other, &wheel);
    // The wheel (0.5 m below the body's origin) rests on the ground, carrying its parent.
    EXPECT_NEAR(wheel.transform().position().y, 0.25f, 1e-3f);
    EXPECT_NEAR(plane.transform().position().y, 0.75f, 1e-3f);
}

TEST_F(Collisions, PartsOfOneBodyNeverTouchEachOther) {
    SceneObject& plane = make("Plane", {0.0f, 10.0f, 0.0f});
    body(plane, false);
    box(plane, {2, 1, 6});
    Recorder& log = recorder(plane);
    SceneObject& wing = make("Wing", {0.0f, 10.0f, 0.0f}, &plane);
    box(wing, {8, 0.2f, 1});
    frames(30);
    EXPECT_TRUE(log.heard.empty());
    EXPECT_NEAR(plane.transform().position().y, 10.0f, 1e-6f);
    EXPECT_NEAR(plane.transform().position().x, 0.0f, 1e-6f);
}

struct PushCase {
    const char* name;
    float yaw;     // of the static box, degrees about y
    float stop_x;  // where the sphere's centre ends up
    friend void PrintTo(const PushCase& c, std::ostream* os) { *os << c.name; }
};

class SidewaysPush : public PhysicsTest, public ::testing::WithParamInterface<PushCase> {};

// A sphere sliding along -x into a 2 m box stops against its face, or against its vertical edge
// once the box is turned 45 degrees (that edge then sits sqrt(2) m from the centre).
TEST_P(SidewaysPush, BodyStopsAgainstTheTurnedShape) {
    const PushCase& tc = GetParam();
    SceneObject& post = make("Post", {0.0f, 0.0f, 0.0f});
    post.transform().set_euler_angles({0.0f, tc.yaw, 0.0f});
    box(post, {2, 2, 2});
    SceneObject& ball = make("Ball", {4.0f, 0.0f, 0.0f});
    sphere(ball, 0.5f);
    Rigidbody& rb = body(ball, false);
    rb.velocity = {-3.0f, 0.0f, 0.0f};
    Recorder& log = recorder(ball);
    frames(120);
    ASSERT_EQ(log.count(Hook::Collision), 1);
    EXPECT_TRUE(approx_equal(log.heard[0].collision.normal, Vec3::right(), 1e-3f))
        << log.heard[0].collision.normal;
    EXPECT_NEAR(ball.transform().position().x, tc.stop_x, 1e-3f);
    EXPECT_NEAR(rb.velocity.x, 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Turns, SidewaysPush,
                         ::testing::Values(PushCase{"square", 0.0f, 1.5f},
                                           PushCase{"turned_45", 45.0f, 1.41421356f + 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Collisions, TurnedBoxSlidesBodyAlongItsDiagonalFace) {
    // A ball moving along -x meets the face whose normal is (1, 0, -1) / sqrt(2) a little off
    // the edge, and is deflected along that face instead of stopping dead.
    SceneObject& post = make("Post", {0.0f, 0.0f, 0.0f});
    post.transform().set_euler_angles({0.0f, 45.0f, 0.0f});
    box(post, {2, 2, 2});
    SceneObject& ball = make("Ball", {4.0f, 0.0f, -0.5f});
    sphere(ball, 0.25f);
    Rigidbody& rb = body(ball, false);
    rb.velocity = {-2.0f, 0.0f, 0.0f};
    Recorder& log = recorder(ball);
    frames(100);
    ASSERT_EQ(log.count(Hook::Collision), 1);
    const Vec3 face_normal = normalized(Vec3{1.0f, 0.0f, -1.0f});
    EXPECT_TRUE(approx_equal(log.heard[0].collision.normal, face_normal, 1e-3f))
        << log.heard[0].collision.normal;
    EXPECT_LT(rb.velocity.z, -0.5f);  // slid away along the face
    const Vec3 p = ball.transform().position();
    // Centre on the face's plane pushed out by the radius: dot(p, n) = 1 + r.
    EXPECT_NEAR(dot(p, face_normal), 1.25f, 0.02f);
}

TEST_F(Collisions, KinematicBodyPushesDynamicBodyButNotStatics) {
    SceneObject& wall = make("Wall", {0.0f, 0.0f, 0.0f});
    box(wall, {1, 4, 4});
    Recorder& wall_log = recorder(wall);
    // A static rail the paddle slides through all along.
    SceneObject& rail = make("Rail", {-2.0f, 0.0f, 0.6f});
    box(rail, {4, 1, 0.5f});
    Recorder& rail_log = recorder(rail);
    SceneObject& paddle = make("Paddle", {-3.0f, 0.0f, 0.0f});
    box(paddle, {1, 1, 1});
    body(paddle, false, true);
    Recorder& paddle_log = recorder(paddle);
    SceneObject& ball = make("Ball", {-1.5f, 0.0f, 0.0f});
    sphere(ball, 0.25f);
    Rigidbody& ball_body = body(ball, false);
    Recorder& ball_log = recorder(ball);

    // Game code sweeps the paddle right, driving the ball ahead of it against the wall.
    for (int i = 0; i < 32; ++i) {
        paddle.transform().set_position({-3.0f + 0.05f * static_cast<float>(i), 0.0f, 0.0f});
        frames(1);
    }
    frames(30);
    EXPECT_EQ(ball_log.count(Hook::Collision), 2);  // the paddle, then the wall
    ASSERT_EQ(wall_log.count(Hook::Collision), 1);
    EXPECT_EQ(wall_log.heard[0].other_object, &ball);
    ASSERT_EQ(paddle_log.count(Hook::Collision), 1);
    EXPECT_EQ(paddle_log.heard[0].other_object, &ball);
    EXPECT_TRUE(rail_log.heard.empty());
    EXPECT_NEAR(paddle.transform().position().x, -1.45f, 1e-4f);  // moved only by game code
    EXPECT_NEAR(ball.transform().position().x, -0.72f, 0.03f);    // squeezed between the two
    EXPECT_NEAR(ball_body.velocity.x, 0.0f, 1e-4f);
}

TEST_F(Collisions, HeavierBodyGivesWayLess) {
    SceneObject& a = make("A", {0.0f, 0.0f, 0.0f});
    box(a, {1, 1, 1});
    Rigidbody& ra = body(a, false);
    ra.mass = 3.0f;
    SceneObject& b = make("B", {0.8f, 0.0f, 0.0f});
    box(b, {1, 1, 1});
    Rigidbody& rb = body(b, false);
    rb.mass = 1.0f;
    rb.velocity = {-1.0f, 0.0f, 0.0f};
    physics.step(0.02f);
    // 0.2 m of overlap (plus the step's 0.02 m) split 1 : 3 by inverse mass.
    const float overlap = 0.22f;
    EXPECT_NEAR(a.transform().position().x, -overlap * 0.25f, 1e-4f);
    EXPECT_NEAR(b.transform().position().x, 0.78f + overlap * 0.75f, 1e-4f);
    // The approach is stopped with the momentum kept: both move at -0.25 m/s.
    EXPECT_NEAR(ra.velocity.x, -0.25f, 1e-4f);
    EXPECT_NEAR(rb.velocity.x, -0.25f, 1e-4f);
}

TEST_F(Collisions, NoWorldNoRegistration) {
    Engine bare;
    SceneObject& o = bare.world().create_object("o");
    auto& c = o.add_component<BoxCollider>();
    o.add_component<Rigidbody>();
    bare.run_frames(10, kFrame);
    EXPECT_FALSE(c.in_physics_world());
    EXPECT_EQ(c.attached_rigidbody(), nullptr);
    EXPECT_EQ(o.transform().position(), Vec3::zero());
}

}  // namespace
}  // namespace td::test
