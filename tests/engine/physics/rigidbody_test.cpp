// Rigidbody integration: gravity, the four force modes, drag, kinematic bodies, frozen position
// and rotation axes, integrating from wherever game code put the transform, and the reflected
// field names scene files use.
#include <cmath>
#include <functional>

#include "physics_fixture.h"

namespace td::test {
namespace {

using Bodies = PhysicsTest;

// Applies the same force at every physics step, as flight code does.
class Pusher : public GameComponent {
  public:
    Vec3 force;
    // The component's object must also hold a Rigidbody, because the pointer is used without a
    // check. The force is added anew on each call since the body drops it after one step.
    void physics_step() override { get_component<Rigidbody>()->add_force(force); }
};

// Fifty steps of 0.02 s make one second. The fall is 9.81 * 0.0004 * 1275 = 5.003 m; moving by the
// old velocity first would give 9.81 * 0.0004 * 1225 = 4.807 m, so the tolerance of 1e-3 fixes the
// order of the two updates.
TEST_F(Bodies, GravityIntegratesVelocityThenPosition) {
    SceneObject& o = make("Stone", {0.0f, 100.0f, 0.0f});
    Rigidbody& rb = body(o);
    for (int i = 0; i < 50; ++i) physics.step(0.02f);
    // Semi-implicit Euler: v_n = n g dt, y_n = y0 + g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(rb.velocity.y, -9.81f, 1e-3f);
    EXPECT_NEAR(o.transform().position().y, 100.0f - 9.81f * 0.0004f * 50 * 51 / 2, 1e-3f);
}

// With F = 2, m = 2 and dt = 0.02 the modes give F / m * dt = 0.02, F * dt = 0.04, F / m = 1 and F
// = 2. The four results differ, so mixing up two modes cannot pass.
struct ForceCase {
    const char* name;
    ForceMode mode;
    float expected_velocity;  // after one 0.02 s step, for (2, 0, 0) on a 2 kg body
    friend void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }
};

class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ScaleByMassAndStepAsDocumented) {
    SceneObject& o = make("Crate", {});
    // Gravity is off so that the applied force is the only thing that changes the velocity.
    Rigidbody& rb = body(o, false);
    rb.mass = 2.0f;
    rb.add_force({2.0f, 0.0f, 0.0f}, GetParam().mode);
    engine.frame(0.02f);  // exactly one fixed step
    // The expected values hold for a single step, so the test stops here if the frame ran none or
    // several.
    ASSERT_EQ(physics.step_count(), 1u);
    EXPECT_NEAR(rb.velocity.x, GetParam().expected_velocity, 1e-6f);
    // The position uses the velocity already updated in this step; using the old one would leave
    // the body at 0.
    EXPECT_NEAR(o.transform().position().x, GetParam().expected_velocity * 0.02f, 1e-6f);
    // Forces last one step only.
    engine.frame(0.02f);
    // A force that stayed queued would add its effect again, for example 0.04 instead of 0.02 in
    // the Force row.
    EXPECT_NEAR(rb.velocity.x, GetParam().expected_velocity, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ForceCase{"force", ForceMode::Force, 0.02f},
                                           ForceCase{"acceleration", ForceMode::Acceleration, 0.04f},
                                           ForceCase{"impulse", ForceMode::Impulse, 1.0f},
                                           ForceCase{"velocity_change", ForceMode::VelocityChange, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Drag scales the velocity by 1 - drag * dt = 1 - 5 * 0.02 = 0.9, so 10 becomes 9; an exponential
// decay would give about 9.05 and fail. After 101 steps about 0.00024 is left, and it must not
// pass through zero.
TEST_F(Bodies, DragSlowsTheBodyEachStep) {
    SceneObject& o = make("Glider", {});
    Rigidbody& rb = body(o, false);
    rb.drag = 5.0f;
    rb.velocity = {10.0f, 0.0f, 0.0f};
    physics.step(0.02f);
    EXPECT_NEAR(rb.velocity.x, 9.0f, 1e-5f);
    for (int i = 0; i < 100; ++i) physics.step(0.02f);
    EXPECT_LT(rb.velocity.x, 0.01f);
    EXPECT_GE(rb.velocity.x, 0.0f);
}

// Gravity is switched on as well, so the kinematic flag has to override it. Both an instant and a
// continuous mode are queued, and the comparisons are exact because nothing may touch the position
// or the velocity.
TEST_F(Bodies, KinematicBodyIgnoresGravityAndForces) {
    SceneObject& o = make("Lift", {0.0f, 5.0f, 0.0f});
    Rigidbody& rb = body(o, true, true);
    rb.add_force({100.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
    rb.add_force({100.0f, 0.0f, 0.0f}, ForceMode::Force);
    frames(60);
    EXPECT_EQ(o.transform().position(), (Vec3{0.0f, 5.0f, 0.0f}));
    EXPECT_EQ(rb.velocity, Vec3::zero());
}

// The first step reaches z = 0.2, then game code puts the body at x = 50, z = 0. The second step
// must start from there and end at z = 0.2; a position remembered by the body would lose the move
// and end at z = 0.4.
TEST_F(Bodies, StepIntegratesFromWhereGameCodeMovedTheTransform) {
    SceneObject& o = make("Plane", {});
    Rigidbody& rb = body(o, false);
    rb.velocity = {0.0f, 0.0f, 10.0f};
    physics.step(0.02f);
    o.transform().set_position({50.0f, 0.0f, 0.0f});
    physics.step(0.02f);
    EXPECT_TRUE(approx_equal(o.transform().position(), {50.0f, 0.0f, 0.2f}));
}

// The child sits at world (10, 0, 5) although its parent is offset and turned. Half a second at 1
// m/s adds 0.5 to world x; reading the velocity in the parent's turned space would move the child
// along z instead.
TEST_F(Bodies, BodyOnChildObjectMovesInWorldSpace) {
    SceneObject& parent = make("Carrier", {10.0f, 0.0f, 0.0f});
    parent.transform().set_euler_angles({0.0f, 90.0f, 0.0f});
    SceneObject& child = make("Drone", {10.0f, 0.0f, 5.0f}, &parent);
    Rigidbody& rb = body(child, false);
    rb.velocity = {1.0f, 0.0f, 0.0f};
    physics.step(0.5f);
    EXPECT_TRUE(approx_equal(child.transform().position(), {10.5f, 0.0f, 5.0f}, 1e-4f))
        << child.transform().position();
}

struct FreezeCase {
    const char* name;
    // A callable rather than a flag value, so a row can set whichever freeze field it needs, or
    // none.
    std::function<void(Rigidbody&)> freeze;
    bool gravity;
    Vec3 force;
    Vec3 moves;  // 1 on each axis that must move, 0 on each that must stay exactly put
    friend void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }
};

class Freezing : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

// Freezing is set before the first frame, so the body never gets a step in which it could drift. A
// minute axis-by-axis comparison follows, with the vectors copied into arrays so that the loop can
// index them.
TEST_P(Freezing, FrozenAxesKeepPositionAndZeroVelocity) {
    const FreezeCase& tc = GetParam();
    ClassRegistry::global().add<Pusher>("Pusher");
    const Vec3 start{1.0f, 2.0f, 3.0f};
    SceneObject& o = make("Crate", start);
    Rigidbody& rb = body(o, tc.gravity);
    tc.freeze(rb);
    o.add_component<Pusher>().force = tc.force;
    frames(60);
    const Vec3 p = o.transform().position();
    const float got[3] = {p.x, p.y, p.z};
    const float from[3] = {start.x, start.y, start.z};
    const float v[3] = {rb.velocity.x, rb.velocity.y, rb.velocity.z};
    const float must_move[3] = {tc.moves.x, tc.moves.y, tc.moves.z};
    for (int k = 0; k < 3; ++k) {
        // Free axes only need to travel clearly, by more than 0.1, since the exact distance is
        // checked by other tests.
        if (must_move[k] > 0.0f) {
            EXPECT_GT(std::fabs(got[k] - from[k]), 0.1f) << "axis " << k;
        } else {
            // Equality is exact on purpose: a still axis may not pick up even rounding error. Its
            // velocity must be zero too, or speed would build up unseen and be released when the
            // axis is unfrozen.
            EXPECT_EQ(got[k], from[k]) << "axis " << k;
            EXPECT_EQ(v[k], 0.0f) << "axis " << k;
        }
    }
}

// In x_under_sideways_force the y axis is not frozen, but gravity is off and the force has no y
// part, so it must stay put as well. The last row also pushes along y, so freeze_all has to hold
// against a force and gravity on the same axis.
INSTANTIATE_TEST_SUITE_P(
    Axes, Freezing,
    ::testing::Values(
        FreezeCase{"y_under_gravity", [](Rigidbody& b) { b.freeze_position_y = true; }, true, {}, {0, 0, 0}},
        FreezeCase{"x_under_sideways_force",
                   [](Rigidbody& b) { b.freeze_position_x = true; },
                   false,
                   {10, 0, 10},
                   {0, 0, 1}},
        FreezeCase{"z_with_gravity_and_force",
                   [](Rigidbody& b) { b.freeze_position_z = true; },
                   true,
                   {10, 0, 10},
                   {1, 1, 0}},
        FreezeCase{"nothing_frozen", [](Rigidbody&) {}, true, {10, 0, 10}, {1, 1, 1}},
        FreezeCase{"all", [](Rigidbody& b) { b.freeze_all = true; }, true, {10, 10, 10}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The 1 m box is centred at y = 0.2, so its bottom is at y = -0.3. Contact resolution would
// normally lift it, while the freeze must win and leave the height exactly unchanged.
TEST_F(Bodies, FrozenYStaysOnTheGroundContactToo) {
    // A frozen axis is not undone by a push either: the body keeps its height inside the ground.
    ground();
    SceneObject& o = make("Sunk", {0.0f, 0.2f, 0.0f});
    box(o, {1, 1, 1});
    body(o).freeze_position_y = true;
    frames(30);
    EXPECT_EQ(o.transform().position().y, 0.2f);
}

// Angular velocity is in degrees per second: 90 over 50 steps of 0.02 s is one quarter turn.
TEST_F(Bodies, AngularVelocityTurnsUnlessRotationIsFrozen) {
    SceneObject& free_spin = make("Free", {});
    body(free_spin, false).angular_velocity = {0.0f, 90.0f, 0.0f};
    SceneObject& locked = make("Locked", {});
    Rigidbody& locked_body = body(locked, false);
    locked_body.angular_velocity = {0.0f, 90.0f, 0.0f};
    locked_body.freeze_rotation_y = true;
    for (int i = 0; i < 50; ++i) physics.step(0.02f);
    // A quarter turn to the right: forward now points along +x.
    EXPECT_TRUE(approx_equal(free_spin.transform().forward(), Vec3::right(), 1e-4f))
        << free_spin.transform().forward();
    EXPECT_TRUE(approx_equal(locked.transform().forward(), Vec3::forward()));
    // Freezing clears the stored angular velocity and does not merely skip applying it.
    EXPECT_EQ(locked_body.angular_velocity, Vec3::zero());
}

// The table pins the names and kinds that scene data relies on. Renaming a field fails the lookup,
// and adding one fails the size check, so a new reflected field also needs a row here.
TEST_F(Bodies, ClassesAreRegisteredWithSceneFieldNames) {
    struct Expected {
        const char* cls;
        std::vector<std::pair<const char*, ValueKind>> fields;
    };
    const std::vector<Expected> expected = {
        {"Rigidbody",
         {{"use_gravity", ValueKind::Bool},
          {"velocity", ValueKind::Vec3},
          {"angular_velocity", ValueKind::Vec3},
          {"mass", ValueKind::Float},
          {"drag", ValueKind::Float},
          {"is_kinematic", ValueKind::Bool},
          {"freeze_position_x", ValueKind::Bool},
          {"freeze_position_y", ValueKind::Bool},
          {"freeze_position_z", ValueKind::Bool},
          {"freeze_rotation_x", ValueKind::Bool},
          {"freeze_rotation_y", ValueKind::Bool},
          {"freeze_rotation_z", ValueKind::Bool},
          {"freeze_all", ValueKind::Bool}}},
        {"BoxCollider",
         {{"is_trigger", ValueKind::Bool}, {"center", ValueKind::Vec3}, {"size", ValueKind::Vec3}}},
        {"SphereCollider",
         {{"is_trigger", ValueKind::Bool}, {"center", ValueKind::Vec3}, {"radius", ValueKind::Float}}},
        {"CapsuleCollider",
         {{"is_trigger", ValueKind::Bool},
          {"center", ValueKind::Vec3},
          {"radius", ValueKind::Float},
          {"height", ValueKind::Float},
          {"direction", ValueKind::Int}}},
    };
    for (const Expected& e : expected) {
        const ClassInfo* info = ClassRegistry::global().find(e.cls);
        // The lookups are asserted because the pointers are dereferenced right after; a missing
        // class or field ends the test with its name.
        ASSERT_NE(info, nullptr) << e.cls;
        EXPECT_EQ(info->fields.size(), e.fields.size()) << e.cls;
        for (const auto& [name, kind] : e.fields) {
            const FieldInfo* f = info->find_field(name);
            ASSERT_NE(f, nullptr) << e.cls << "." << name;
            EXPECT_EQ(f->kind, kind) << e.cls << "." << name;
        }
    }
    // A field set through reflection is what the step uses.
    SceneObject& o = make("FromScene", {0.0f, 1.0f, 0.0f});
    GameComponent& c = o.add_component(*ClassRegistry::global().find("Rigidbody"));
    // The reflected getter yields a reference into the component, so assigning through it changes
    // the live body. If gravity still acted, one step would lower the object by 9.81 * 0.0004,
    // about 0.004.
    ClassRegistry::global().find("Rigidbody")->find_field("use_gravity")->get<bool>(c) = false;
    physics.step(0.02f);
    EXPECT_EQ(o.transform().position().y, 1.0f);
}

}  // namespace
}  // namespace td::test
