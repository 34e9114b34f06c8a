// Ray casts and sphere overlaps against the registered colliders: nearest hit with its distance,
// point and normal on each shape kind, misses, colliders the ray starts inside, layer masks,
// triggers, inactive and disabled colliders, and rotated and scaled shapes.
#include <cmath>

#include "physics_fixture.h"

namespace td::test {
namespace {

using Raycasts = PhysicsTest;

// The expected distance, point and normal are read only when hits is true, so the rows for misses
// leave them at zero.
struct RayCase {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    float max_distance;
    bool hits;
    float distance;
    Vec3 point;
    Vec3 normal;
    // GoogleTest finds this friend by argument-dependent lookup and prints the row's name in
    // failure output instead of its raw bytes.
    friend void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }
};

class RayAgainstShapes : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {
  protected:
    // The shapes lie along different axes from the origin, so a ray from there along one axis
    // meets one known shape. A new shape placed across one of those axes could become the nearest
    // hit and change rows that have nothing to do with it.
    void SetUp() override {
        box(make("Box", {0.0f, 0.0f, 10.0f}), {2, 2, 2});
        sphere(make("Ball", {10.0f, 0.0f, 0.0f}), 1.0f);
        // Runs along x from x = -21.5 to -18.5 (caps included), 0.5 thick.
        capsule(make("Pipe", {-20.0f, 0.0f, 0.0f}), 0.5f, 3.0f, 0);
        SceneObject& turned = make("Turned", {0.0f, 0.0f, -10.0f});
        turned.transform().set_euler_angles({0.0f, 45.0f, 0.0f});
        box(turned, {2, 2, 2});
        // Scale 2 and a centre offset of 0.5 (scaled to 1): a 2 m cube centred at y = 11.
        SceneObject& scaled = make("Scaled", {0.0f, 10.0f, 0.0f});
        scaled.transform().set_local_scale({2.0f, 2.0f, 2.0f});
        box(scaled, {1, 1, 1}).center = {0.0f, 0.5f, 0.0f};
    }
};

TEST_P(RayAgainstShapes, NearestHitHasDistancePointAndNormal) {
    const RayCase& tc = GetParam();
    auto hit = physics.raycast(tc.origin, tc.direction, tc.max_distance);
    // This must be an ASSERT because the lines below dereference the hit. The message tests the
    // optional again, since on a mismatch either side may be the empty one.
    ASSERT_EQ(hit.has_value(), tc.hits)
        << (hit ? hit->object->name() : "") << " " << (hit ? hit->distance : 0.0f);
    if (!tc.hits) return;
    EXPECT_NEAR(hit->distance, tc.distance, 1e-4f);
    EXPECT_TRUE(approx_equal(hit->point, tc.point, 1e-4f)) << hit->point;
    EXPECT_TRUE(approx_equal(hit->normal, tc.normal, 1e-4f)) << hit->normal;
    // Compares addresses, so the hit must name the very object that owns the collider it reports.
    EXPECT_EQ(hit->object, &hit->collider->object());
}

// Half the diagonal of the 2 m cube, which is how far the turned cube's front edge stands out from
// its centre. At sideways offset x its surface is at z = -10 - kRoot2 + |x|, so a ray from z = -20
// at x = 0.5 travels 10 - 1.4142 + 0.5 = 9.0858.
constexpr float kRoot2 = 1.41421356f;
// Sine and cosine of 45 degrees, the two non-zero parts of a unit normal on the turned cube's
// diagonal faces.
constexpr float kHalfRoot2 = 0.70710678f;

// Distances are in world units whatever the length of the direction: {0, 0, 7} still gives 9, not
// 9/7. For sphere_off_centre the half chord at height 0.6 is sqrt(1 - 0.36) = 0.8, so the ray
// enters at x = 10 - 0.8 = 9.2. In turned_box_corner_gap the limit of 9.3 lies between 9, where a
// square box would be met, and 10 - 1.4142 + 0.95 = 9.536, where the turned one is.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayAgainstShapes,
    ::testing::Values(
        RayCase{"box_face", {0, 0, 0}, {0, 0, 1}, kInfinity, true, 9.0f, {0, 0, 9}, {0, 0, -1}},
        RayCase{"box_face_unnormalised_direction",
                {0.5f, 0.5f, 0},
                {0, 0, 7},
                kInfinity,
                true,
                9.0f,
                {0.5f, 0.5f, 9},
                {0, 0, -1}},
        RayCase{
            "box_side_face", {-5, 0.2f, 10}, {1, 0, 0}, kInfinity, true, 4.0f, {-1, 0.2f, 10}, {-1, 0, 0}},
        RayCase{"wrong_direction", {0, 0, 5}, {0, 1, 0}, kInfinity, false, 0, {}, {}},
        RayCase{"beyond_max_distance", {0, 0, 0}, {0, 0, 1}, 8.9f, false, 0, {}, {}},
        RayCase{"just_within_max_distance", {0, 0, 0}, {0, 0, 1}, 9.01f, true, 9.0f, {0, 0, 9}, {0, 0, -1}},
        RayCase{"zero_direction", {0, 0, 0}, {0, 0, 0}, kInfinity, false, 0, {}, {}},
        RayCase{"sphere", {0, 0, 0}, {1, 0, 0}, kInfinity, true, 9.0f, {9, 0, 0}, {-1, 0, 0}},
        RayCase{"sphere_off_centre",
                {0, 0.6f, 0},
                {1, 0, 0},
                kInfinity,
                true,
                9.2f,
                {9.2f, 0.6f, 0},
                {-0.8f, 0.6f, 0}},
        RayCase{"capsule_cap", {0, 0, 0}, {-1, 0, 0}, kInfinity, true, 18.5f, {-18.5f, 0, 0}, {1, 0, 0}},
        RayCase{
            "capsule_side", {-20.5f, 5, 0}, {0, -1, 0}, kInfinity, true, 4.5f, {-20.5f, 0.5f, 0}, {0, 1, 0}},
        // The turned cube shows a vertical edge to a ray along z, with a diagonal face on either
        // side of it; a square box would be met at 9 by both rays.
        RayCase{"turned_box_right_face",
                {0.5f, 0, -20},
                {0, 0, 1},
                kInfinity,
                true,
                10.0f - kRoot2 + 0.5f,
                {0.5f, 0, -10.0f - kRoot2 + 0.5f},
                {kHalfRoot2, 0, -kHalfRoot2}},
        RayCase{"turned_box_left_face",
                {-0.25f, 0, -20},
                {0, 0, 1},
                kInfinity,
                true,
                10.0f - kRoot2 + 0.25f,
                {-0.25f, 0, -10.0f - kRoot2 + 0.25f},
                {-kHalfRoot2, 0, -kHalfRoot2}},
        // Where a square box would be hit but the turned one is not.
        RayCase{"turned_box_corner_gap", {0.95f, 0, -20}, {0, 0, 1}, 9.3f, false, 0, {}, {}},
        RayCase{"scaled_box", {0, 0, 0}, {0, 1, 0}, kInfinity, true, 10.0f, {0, 10, 0}, {0, -1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The origin is inside both A and Shell. Reporting exit surfaces would give 0.5 for A or 2.5 for
// Shell, whereas the expected hit is B's front face at z = 9, which is 9 - 0.5 = 8.5 away.
TEST_F(Raycasts, RayStartingInsideAColliderSkipsIt) {
    SceneObject& a = make("A", {0.0f, 0.0f, 0.0f});
    box(a, {2, 2, 2});
    SceneObject& b = make("B", {0.0f, 0.0f, 10.0f});
    box(b, {2, 2, 2});
    sphere(make("Shell", {0.0f, 0.0f, 0.0f}), 3.0f);
    auto hit = physics.raycast({0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &b);
    EXPECT_NEAR(hit->distance, 8.5f, 1e-4f);
}

// Far is created first, so a search that stopped at the first collider it met in creation order
// would return the wrong object.
TEST_F(Raycasts, NearestOfSeveralWinsRegardlessOfOrder) {
    SceneObject& far = make("Far", {0.0f, 0.0f, 20.0f});
    box(far, {2, 2, 2});
    SceneObject& near = make("Near", {0.0f, 0.0f, 10.0f});
    box(near, {2, 2, 2});
    auto hit = physics.raycast({}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, &near);
}

// Five cubes stand in a row at z = 5, 10, 15, 20 and 25, and the first four each have a different
// reason to be filtered. Each query's answer therefore shows which filters were applied.
TEST_F(Raycasts, LayerMaskTriggersAndInactiveCollidersFilterHits) {
    SceneObject& zone = make("Zone", {0.0f, 0.0f, 5.0f});
    Collider& zone_collider = box(zone, {2, 2, 2}, true);
    SceneObject& masked = make("Masked", {0.0f, 0.0f, 10.0f});
    masked.set_layer(3);
    box(masked, {2, 2, 2});
    SceneObject& hidden = make("Hidden", {0.0f, 0.0f, 15.0f});
    box(hidden, {2, 2, 2});
    SceneObject& off = make("Off", {0.0f, 0.0f, 20.0f});
    // Only the collider is switched off here and its object stays active, unlike Hidden, where the
    // whole object is deactivated.
    box(off, {2, 2, 2}).set_enabled(false);
    SceneObject& back = make("Back", {0.0f, 0.0f, 25.0f});
    box(back, {2, 2, 2});
    // Deactivated after its collider was added, so the ray cast has to respect the object's
    // current state and not the state at creation.
    hidden.set_active(false);

    const Vec3 o{};
    const Vec3 fwd{0.0f, 0.0f, 1.0f};
    auto first = physics.raycast(o, fwd);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->object, &masked);  // the trigger in front is not hit by default

    auto with_triggers = physics.raycast(o, fwd, kInfinity, kAllLayers, true);
    ASSERT_TRUE(with_triggers.has_value());
    EXPECT_EQ(with_triggers->collider, &zone_collider);

    // The mask keeps all layers but 3, which removes Masked. Zone is still skipped because
    // triggers are left out unless the fifth argument asks for them.
    auto without_layer_3 = physics.raycast(o, fwd, kInfinity, ~layer_bit(3));
    ASSERT_TRUE(without_layer_3.has_value());
    EXPECT_EQ(without_layer_3->object, &back);  // past the inactive and the disabled one

    EXPECT_FALSE(physics.raycast(o, fwd, kInfinity, layer_bit(5)).has_value());
    EXPECT_EQ(physics.raycast(o, fwd, kInfinity, layer_bit(3))->object, &masked);

    // Reactivation takes effect in the next query without a physics step, and Hidden at 15 is then
    // nearer than Back at 25.
    hidden.set_active(true);
    EXPECT_EQ(physics.raycast(o, fwd, kInfinity, ~layer_bit(3))->object, &hidden);
}

// The near face moves from z = 9 to z = 4 - 1 = 3, so a shape left over from before the move would
// answer 9.
TEST_F(Raycasts, RayFollowsAColliderMovedByGameCode) {
    SceneObject& door = make("Door", {0.0f, 0.0f, 10.0f});
    box(door, {2, 2, 2});
    door.transform().set_position({0.0f, 0.0f, 4.0f});  // no step in between
    auto hit = physics.raycast({}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 3.0f, 1e-4f);
}

TEST_F(Raycasts, OverlapSphereFindsTouchingCollidersInOrder) {
    SceneObject& a = make("A", {0.0f, 0.0f, 0.0f});
    Collider& ca = box(a, {2, 2, 2});
    SceneObject& b = make("B", {3.0f, 0.0f, 0.0f});
    Collider& cb = sphere(b, 1.0f, true);
    SceneObject& c = make("C", {6.0f, 0.0f, 0.0f});
    c.set_layer(2);
    Collider& cc = box(c, {2, 2, 2});
    std::vector<Collider*> found;
    physics.overlap_sphere({1.5f, 0.0f, 0.0f}, 0.6f, found);
    EXPECT_EQ(found, (std::vector<Collider*>{&ca, &cb}));
    // The same vector is passed again without clearing, and expecting only A shows that the call
    // replaces old contents. Triggers must be refused explicitly here, since overlaps include them
    // by default while ray casts do not.
    physics.overlap_sphere({1.5f, 0.0f, 0.0f}, 0.6f, found, kAllLayers, false);
    EXPECT_EQ(found, (std::vector<Collider*>{&ca}));
    EXPECT_EQ(physics.overlap_sphere({4.5f, 0.0f, 0.0f}, 0.6f), (std::vector<Collider*>{&cb, &cc}));
    EXPECT_EQ(physics.overlap_sphere({4.5f, 0.0f, 0.0f}, 0.6f, ~layer_bit(2)), (std::vector<Collider*>{&cb}));
    EXPECT_TRUE(physics.overlap_sphere({0.0f, 5.0f, 0.0f}, 1.0f).empty());
}

}  // namespace
}  // namespace td::test
