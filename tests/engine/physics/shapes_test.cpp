// Shape-pair geometry on its own: penetration depth and push direction for every pair kind,
// including turned boxes whose nearest features are edges, and gaps inside and outside the
// margin.
#include "engine/physics/shapes.h"

#include <gtest/gtest.h>

namespace td {
namespace {

// Depth and normal are checked only when touching is true. Depth is signed: a gap inside the
// margin counts as touching with a negative depth, so a gap of 0.1 with a margin of 0.2 gives
// -0.1.
struct PairCase {
    const char* name;
    WorldShape a;
    WorldShape b;
    float margin;
    bool touching;
    float depth;
    Vec3 normal;  // pushes a out of b
    friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }
};

// Takes the full edge length and halves it, because the box shape is built from half extents. The
// angles are in degrees.
WorldShape cube(Vec3 center, float size, Vec3 euler = {}) {
    return WorldShape::box(center, Quat::from_euler(euler), {size * 0.5f, size * 0.5f, size * 0.5f});
}

class ShapePairs : public ::testing::TestWithParam<PairCase> {};

// One row checks three things: the expected result, symmetry when the arguments are swapped, and
// that depth and normal together really separate the shapes.
TEST_P(ShapePairs, DepthAndNormal) {
    const PairCase& tc = GetParam();
    ShapeContact c;
    ASSERT_EQ(shape_contact(tc.a, tc.b, tc.margin, c), tc.touching);
    if (!tc.touching) return;
    EXPECT_NEAR(c.depth, tc.depth, 1e-4f);
    EXPECT_TRUE(approx_equal(c.normal, tc.normal, 1e-4f)) << c.normal;
    // Swapping the pair gives the same depth and the opposite push.
    ShapeContact swapped;
    // The normal pushes the first argument out of the second, so it must flip when the order does,
    // while the depth stays the same.
    ASSERT_TRUE(shape_contact(tc.b, tc.a, tc.margin, swapped));
    EXPECT_NEAR(swapped.depth, tc.depth, 1e-4f);
    EXPECT_TRUE(approx_equal(swapped.normal, -tc.normal, 1e-4f)) << swapped.normal;
    // Moving a by the push leaves the two just touching (depth 0 within the margin).
    if (tc.depth > 0.0f) {
        // Only real overlaps are pushed apart, since a negative depth would pull the shapes
        // together. The row is const, so a copy is moved.
        WorldShape moved = tc.a;
        moved.translate(c.normal * c.depth);
        ShapeContact after;
        // The margin of 0.01 is needed because rounding can leave a tiny gap after the push, which
        // a margin of 0 could report as no contact.
        ASSERT_TRUE(shape_contact(moved, tc.b, 0.01f, after));
        EXPECT_NEAR(after.depth, 0.0f, 1e-3f);
    }
}

const float kRoot2 = 1.41421356f;

// The push follows the axis of least overlap: box_beside_box overlaps by 0.05, 0.7 and 0.8 on x, y
// and z, so x wins. Crossed edges each reach 0.7071 from their centres, giving 1.4142 - 1.3 =
// 0.1142. A sphere centred 0.1 below the top face needs 0.1 plus its radius 0.2, so 0.3. In
// turned_corner_gap the turned face lies 2.475 - 1 = 1.475 along the diagonal, just beyond the
// other cube's corner at 1.414. The capsule in capsule_through_box_side has both ends outside the
// box, so testing its end points alone would miss it.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ShapePairs,
    ::testing::Values(
        PairCase{"box_on_box", cube({0, 0.9f, 0}, 1), cube({}, 1), 0, true, 0.1f, {0, 1, 0}},
        PairCase{"box_beside_box", cube({-0.95f, 0.3f, 0.2f}, 1), cube({}, 1), 0, true, 0.05f, {-1, 0, 0}},
        PairCase{"boxes_apart", cube({0, 1.1f, 0}, 1), cube({}, 1), 0, false, 0, {}},
        PairCase{
            "boxes_apart_within_margin", cube({0, 1.1f, 0}, 1), cube({}, 1), 0.2f, true, -0.1f, {0, 1, 0}},
        // Crossed edges: a's bottom edge runs along z, b's top edge along x; only the edge-edge
        // axis (y) separates them by the true amount.
        PairCase{"crossed_edges",
                 cube({0, 1.3f, 0}, 1, {0, 0, 45}),
                 cube({}, 1, {45, 0, 0}),
                 0,
                 true,
                 kRoot2 - 1.3f,
                 {0, 1, 0}},
        PairCase{"crossed_edges_apart",
                 cube({0, 1.5f, 0}, 1, {0, 0, 45}),
                 cube({}, 1, {45, 0, 0}),
                 0,
                 false,
                 0,
                 {}},
        // A turned cube's corner gap: overlapping boxes square-on, apart once one turns.
        PairCase{"turned_corner_gap", cube({1.75f, 0, 1.75f}, 2, {0, 45, 0}), cube({}, 2), 0, false, 0, {}},
        PairCase{
            "sphere_on_box", WorldShape::sphere({0, 0.9f, 0}, 0.5f), cube({}, 1), 0, true, 0.1f, {0, 1, 0}},
        PairCase{"sphere_centre_inside_box",
                 WorldShape::sphere({0.1f, 0.4f, 0}, 0.2f),
                 cube({}, 1),
                 0,
                 true,
                 0.3f,
                 {0, 1, 0}},
        PairCase{"sphere_at_box_edge",
                 WorldShape::sphere({0.7f, 0.7f, 0}, 0.5f),
                 cube({}, 1),
                 0,
                 true,
                 0.5f - 0.2f * kRoot2,
                 {0.70710678f, 0.70710678f, 0}},
        PairCase{"sphere_off_box", WorldShape::sphere({0.8f, 0.8f, 0}, 0.4f), cube({}, 1), 0, false, 0, {}},
        PairCase{"sphere_on_sphere",
                 WorldShape::sphere({0, 0, 1.5f}, 1),
                 WorldShape::sphere({}, 1),
                 0,
                 true,
                 0.5f,
                 {0, 0, 1}},
        PairCase{"capsule_lying_on_box",
                 WorldShape::capsule({-1, 0.9f, 0}, {1, 0.9f, 0}, 0.5f),
                 cube({}, 1),
                 0,
                 true,
                 0.1f,
                 {0, 1, 0}},
        PairCase{"capsule_through_box_side",
                 WorldShape::capsule({0.8f, -2, 0}, {0.8f, 2, 0}, 0.5f),
                 cube({}, 1),
                 0,
                 true,
                 0.2f,
                 {1, 0, 0}},
        PairCase{"capsule_tip_into_box",
                 WorldShape::capsule({0, 0.7f, 0}, {0, 3, 0}, 0.25f),
                 cube({}, 1),
                 0,
                 true,
                 0.05f,
                 {0, 1, 0}},
        PairCase{"capsule_beside_box",
                 WorldShape::capsule({1.3f, -2, 0}, {1.3f, 2, 0}, 0.5f),
                 cube({}, 1),
                 0,
                 false,
                 0,
                 {}},
        PairCase{"capsules_parallel",
                 WorldShape::capsule({-1, 0.9f, 0}, {1, 0.9f, 0}, 0.5f),
                 WorldShape::capsule({-1, 0, 0}, {1, 0, 0}, 0.5f),
                 0,
                 true,
                 0.1f,
                 {0, 1, 0}},
        PairCase{"capsules_crossed",
                 WorldShape::capsule({0, 0.6f, -2}, {0, 0.6f, 2}, 0.25f),
                 WorldShape::capsule({-2, 0, 0}, {2, 0, 0}, 0.5f),
                 0,
                 true,
                 0.15f,
                 {0, 1, 0}},
        PairCase{"sphere_on_capsule_cap",
                 WorldShape::sphere({0, 1.9f, 0}, 0.5f),
                 WorldShape::capsule({0, -1, 0}, {0, 1, 0}, 0.5f),
                 0,
                 true,
                 0.1f,
                 {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Turning the 2 m cube by 45 degrees about y widens its bounds on x and z from 1 to half the
// diagonal, 1.4142, and leaves y at 1. They are centred on x = 1, so x runs from -0.414 to 2.414.
TEST(ShapeBounds, CoverTurnedBoxesAndCapsules) {
    const Bounds b = cube({1, 0, 0}, 2, {0, 45, 0}).bounds();
    EXPECT_TRUE(approx_equal(b.min, {1 - kRoot2, -1, -kRoot2}, 1e-5f)) << b.min;
    EXPECT_TRUE(approx_equal(b.max, {1 + kRoot2, 1, kRoot2}, 1e-5f)) << b.max;
    // The capsule is given by the end points of its inner segment, so the bounds add the radius
    // beyond them: 1 + 0.5 = 1.5 on y.
    const Bounds c = WorldShape::capsule({0, -1, 0}, {0, 1, 0}, 0.5f).bounds();
    EXPECT_TRUE(approx_equal(c.min, {-0.5f, -1.5f, -0.5f}));
    EXPECT_TRUE(approx_equal(c.max, {0.5f, 1.5f, 0.5f}));
}

// The turned cube's cross-section is the diamond |x| + |z| <= 1.414. The point at x = 1.3 is
// inside it, while (0.9, 0.9) sums to 1.8 and is outside, so a test that ignored rotation would
// get both wrong.
TEST(ShapeContains, InsideOnSurfaceAndOutside) {
    const WorldShape turned = cube({}, 2, {0, 45, 0});
    EXPECT_TRUE(shape_contains(turned, {1.3f, 0, 0}));      // outside the square, inside the diamond
    EXPECT_FALSE(shape_contains(turned, {0.9f, 0, 0.9f}));  // the other way round
    const WorldShape pill = WorldShape::capsule({0, -1, 0}, {0, 1, 0}, 0.5f);
    // The tip lies exactly on the surface, at 1 + 0.5, and counts as contained.
    EXPECT_TRUE(shape_contains(pill, {0, 1.5f, 0}));
    // This point is within the capsule's bounds but sqrt(0.16 + 0.16) = 0.566 from the segment
    // end, more than the radius of 0.5, so the rounded cap has to be tested and not just the box
    // around it.
    EXPECT_FALSE(shape_contains(pill, {0.4f, 1.4f, 0}));
}

}  // namespace
}  // namespace td
