// Tests for Vec2, Vec3 and Rect: arithmetic, the left-handed axis naming, robust lengths and angles.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/math/rect.h"
#include "engine/math/vec.h"

namespace td {
namespace {

// Feeds small literal inputs to the vector and rectangle functions and compares each result with a
// value worked out by hand. Vectors are compared with == where the result should come out exactly,
// as with clamped ends and zero vectors, and through approx_equal where rounding is expected. The
// table-driven tests loop over local Case rows, and the damping test is the only one that carries
// state from call to call, in its velocity. The macro names its arguments again in the failure
// message, so they should have no side effects.
#define EXPECT_VEC_NEAR(actual, expected, eps)             \
    EXPECT_TRUE(approx_equal((actual), (expected), (eps))) \
        << "actual " << (actual) << ", expected " << (expected)

TEST(MathVec, Arithmetic) {
    const Vec3 a{1.0f, 2.0f, 3.0f};
    const Vec3 b{-4.0f, 0.5f, 2.0f};
    EXPECT_EQ(a + b, (Vec3{-3.0f, 2.5f, 5.0f}));
    EXPECT_EQ(a - b, (Vec3{5.0f, 1.5f, 1.0f}));
    EXPECT_EQ(-a, (Vec3{-1.0f, -2.0f, -3.0f}));
    EXPECT_EQ(a * 2.0f, (Vec3{2.0f, 4.0f, 6.0f}));
    EXPECT_EQ(0.5f * a, (Vec3{0.5f, 1.0f, 1.5f}));
    EXPECT_EQ(a / 2.0f, (Vec3{0.5f, 1.0f, 1.5f}));
    // Multiplies component by component: 1 * -4, 2 * 0.5, 3 * 2.
    EXPECT_EQ(scale(a, b), (Vec3{-4.0f, 1.0f, 6.0f}));
    Vec3 c = a;
    c += b;
    c -= Vec3::one();
    c *= 2.0f;
    // The three compound steps in order: a + b is (-3, 2.5, 5), less one is (-4, 1.5, 4), doubled
    // is (-8, 3, 8).
    EXPECT_EQ(c, (Vec3{-8.0f, 3.0f, 8.0f}));
    EXPECT_FLOAT_EQ(dot(a, b), -4.0f + 1.0f + 6.0f);

    const Vec2 p{3.0f, 4.0f};
    EXPECT_EQ((p + Vec2{1.0f, -1.0f}), (Vec2{4.0f, 3.0f}));
    EXPECT_EQ(p * 2.0f - Vec2::one(), (Vec2{5.0f, 7.0f}));
    EXPECT_FLOAT_EQ(dot(p, Vec2{2.0f, -1.0f}), 2.0f);
    // In 2D the cross product is a single number, positive when the turn from the first vector to
    // the second goes from +x towards +y.
    EXPECT_FLOAT_EQ(cross(Vec2{1.0f, 0.0f}, Vec2{0.0f, 1.0f}), 1.0f);
    EXPECT_FLOAT_EQ(length(p), 5.0f);
    EXPECT_FLOAT_EQ(sqr_length(p), 25.0f);
    EXPECT_VEC_NEAR(normalized(p), (Vec2{0.6f, 0.8f}), 1e-6f);
    // A zero vector has no direction; the result must be zero, not the NaN that 0 / 0 would give.
    EXPECT_EQ(normalized(Vec2{}), Vec2{});
    EXPECT_FLOAT_EQ(distance(Vec2{1.0f, 1.0f}, Vec2{4.0f, 5.0f}), 5.0f);
    // The factor 1.5 is clamped to 1; unclamped it would give (15, -15).
    EXPECT_EQ(lerp(Vec2{0.0f, 0.0f}, Vec2{10.0f, -10.0f}, 1.5f), (Vec2{10.0f, -10.0f}));
}

TEST(MathVec, NamedAxesAreLeftHanded) {
    EXPECT_EQ(Vec3::up(), (Vec3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(Vec3::forward(), (Vec3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Vec3::right(), (Vec3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Vec3::down(), -Vec3::up());
    EXPECT_EQ(Vec3::back(), -Vec3::forward());
    EXPECT_EQ(Vec3::left(), -Vec3::right());
    EXPECT_EQ(cross(Vec3::right(), Vec3::up()), Vec3::forward());
    EXPECT_EQ(cross(Vec3::up(), Vec3::forward()), Vec3::right());
    EXPECT_EQ(cross(Vec3::forward(), Vec3::right()), Vec3::up());
    // Swapping the operands flips the sign, so this catches a cross product with its terms
    // reversed.
    EXPECT_EQ(cross(Vec3::up(), Vec3::right()), Vec3::back());
}

TEST(MathVec, LengthAndNormalizeSurviveExtremeMagnitudes) {
    EXPECT_FLOAT_EQ(length(Vec3{3.0f, 4.0f, 12.0f}), 13.0f);
    EXPECT_FLOAT_EQ(sqr_length(Vec3{3.0f, 4.0f, 12.0f}), 169.0f);
    // Squares of these overflow or underflow in float.
    EXPECT_FLOAT_EQ(length(Vec3{3e30f, 4e30f, 0.0f}), 5e30f);
    // The squares, 9e-60 and 1.6e-59, both round to zero in float, so a plain root of their sum
    // would return 0.
    EXPECT_FLOAT_EQ(length(Vec3{0.0f, 3e-30f, 4e-30f}), 5e-30f);

    struct Case {
        Vec3 in, expected;
    };
    // The subnormal row also rules out multiplying by 1 / length: that reciprocal is about 7e44,
    // past the float maximum of about 3.4e38.
    const Case cases[] = {
        {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
        {{0.0f, -2.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {{1e30f, 1e30f, 0.0f}, {0.70710678f, 0.70710678f, 0.0f}},
        {{1e-30f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, -1e-45f}, {0.0f, 0.0f, -1.0f}},  // subnormal
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) EXPECT_VEC_NEAR(normalized(c.in), c.expected, 1e-6f);
    // The zero row above passes within 1e-6; this asks for equality.
    EXPECT_EQ(normalized(Vec3::zero()), Vec3::zero());
    EXPECT_FLOAT_EQ(distance(Vec3{1.0f, 2.0f, 3.0f}, Vec3{4.0f, 6.0f, 3.0f}), 5.0f);
}

TEST(MathVec, LerpAndMoveTowards) {
    const Vec3 a{0.0f, 10.0f, -2.0f};
    const Vec3 b{10.0f, 0.0f, 2.0f};
    EXPECT_VEC_NEAR(lerp(a, b, 0.25f), (Vec3{2.5f, 7.5f, -1.0f}), 1e-6f);
    EXPECT_EQ(lerp(a, b, 3.0f), b);
    EXPECT_EQ(lerp(a, b, -3.0f), a);
    // Past the end the line simply continues: x is 0 + 2 * 10, y is 10 - 2 * 10, z is -2 + 2 * 4.
    EXPECT_VEC_NEAR(lerp_unclamped(a, b, 2.0f), (Vec3{20.0f, -10.0f, 6.0f}), 1e-6f);

    // The target is 5 away, so a step of 2.5 covers half of the way.
    EXPECT_VEC_NEAR(move_towards(Vec3::zero(), Vec3{3.0f, 4.0f, 0.0f}, 2.5f), (Vec3{1.5f, 2.0f, 0.0f}),
                    1e-6f);
    // A step equal to the remaining distance must give the target itself, with no rounding left
    // over.
    EXPECT_EQ(move_towards(Vec3::zero(), Vec3{3.0f, 4.0f, 0.0f}, 5.0f), (Vec3{3.0f, 4.0f, 0.0f}));
    // Start and target coincide, so there is no direction to divide out and the point must stay
    // put.
    EXPECT_EQ(move_towards(Vec3::one(), Vec3::one(), 1.0f), Vec3::one());
}

TEST(MathVec, AngleBetween) {
    struct Case {
        Vec3 a, b;
        float expected;
    };
    // Angles are in degrees, and a zero vector on either side gives 0. In the near-parallel row
    // the cosine is about 1 - 5e-9, which float rounds to 1, while the true angle is 1e-4 radians,
    // about 0.00573 degrees.
    const Case cases[] = {
        {Vec3::right(), Vec3::up(), 90.0f},
        {Vec3::right(), Vec3::right(), 0.0f},
        {Vec3::right(), Vec3::left(), 180.0f},
        {Vec3::right(), {1.0f, 1.0f, 0.0f}, 45.0f},
        {{2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -3.0f}, 90.0f},
        {Vec3::zero(), Vec3::up(), 0.0f},
        {Vec3::zero(), Vec3::zero(), 0.0f},
        // acos of a float dot product reads 0 and 180 for these.
        {Vec3::right(), {1.0f, 1e-4f, 0.0f}, 0.0057295779f},
        {Vec3::right(), {-1.0f, 1e-4f, 0.0f}, 179.99427f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_FLOAT_EQ(angle_between(c.a, c.b), c.expected);
        // The angle is unsigned, so swapping the arguments must not change it.
        EXPECT_FLOAT_EQ(angle_between(c.b, c.a), c.expected);
    }
}

TEST(MathVec, SmoothDampFollowsTheLineWithoutOvershoot) {
    const Vec3 target{3.0f, 4.0f, 0.0f};
    Vec3 value = Vec3::zero();
    Vec3 velocity = Vec3::zero();
    float last_distance = distance(value, target);
    // 180 frames of 1/60 s make 3 s, ten times the 0.3 s smoothing time, enough to settle within
    // 1e-4.
    for (int frame = 0; frame < 180; ++frame) {
        value = smooth_damp(value, target, velocity, 0.3f, kInfinity, 1.0f / 60.0f);
        const float d = distance(value, target);
        ASSERT_LE(d, last_distance) << "frame " << frame;
        // Every point between the origin and (3, 4, 0) satisfies 4x = 3y.
        ASSERT_NEAR(value.x * 4.0f, value.y * 3.0f, 1e-4f) << "left the line at frame " << frame;
        // A shrinking distance alone would still allow a small hop past the target; this bound
        // does not.
        ASSERT_LE(value.x, target.x);
        last_distance = d;
    }
    EXPECT_VEC_NEAR(value, target, 1e-4f);

    // Capped speed: the per-frame step never exceeds max_speed * dt.
    value = Vec3::zero();
    // smooth_damp updates velocity through its argument, so without this reset the second run
    // would start with what the first left behind.
    velocity = Vec3::zero();
    for (int frame = 0; frame < 300; ++frame) {
        // At 4 units per second, 300 frames cover at most about 20 of the 500 units, so the target
        // stays far off throughout.
        const Vec3 next = smooth_damp(value, Vec3{0.0f, 0.0f, 500.0f}, velocity, 0.5f, 4.0f, 1.0f / 60.0f);
        ASSERT_LE(distance(next, value) * 60.0f, 4.0f * 1.001f) << "frame " << frame;
        value = next;
    }

    // A velocity that would cross the target in one frame lands exactly on it instead.
    velocity = Vec3{0.0f, 0.0f, 200.0f};
    EXPECT_EQ(smooth_damp(Vec3::zero(), Vec3::forward(), velocity, 0.5f, kInfinity, 1.0f / 60.0f),
              Vec3::forward());
    // The speed must be dropped on landing; a leftover 200 would carry the next call, about 3.3
    // units per frame, off the target again.
    EXPECT_EQ(velocity, Vec3::zero());
}

TEST(MathVec, Printing) {
    std::ostringstream os;
    os << Vec3{1.0f, 2.5f, -3.0f} << ' ' << Vec2{0.0f, -1.0f} << ' ' << Rect{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(os.str(), "(1, 2.5, -3) (0, -1) Rect(x=1, y=2, w=3, h=4)");
}

TEST(MathRect, CornersCenterAndSize) {
    const Rect r{10.0f, 20.0f, 30.0f, 40.0f};
    EXPECT_EQ(r.min(), (Vec2{10.0f, 20.0f}));
    EXPECT_EQ(r.max(), (Vec2{40.0f, 60.0f}));
    EXPECT_EQ(r.size(), (Vec2{30.0f, 40.0f}));
    // Half the size is added to the corner: 10 + 15 and 20 + 20.
    EXPECT_EQ(r.center(), (Vec2{25.0f, 40.0f}));
    EXPECT_EQ(Rect::from_min_max({10.0f, 20.0f}, {40.0f, 60.0f}), r);
}

TEST(MathRect, ContainsIncludesMinEdgesExcludesMaxEdges) {
    const Rect r{0.0f, 0.0f, 10.0f, 5.0f};
    struct Case {
        Vec2 p;
        bool inside;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, true},  {{5.0f, 2.5f}, true},     {{9.999f, 4.999f}, true}, {{10.0f, 2.0f}, false},
        {{2.0f, 5.0f}, false}, {{-0.001f, 2.0f}, false}, {{2.0f, -0.001f}, false}, {{0.0f, 4.9f}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(r.contains(c.p), c.inside) << c.p;
    // A negative width is not swapped round: x = -1 lies between -5 and 0, yet the rectangle
    // contains nothing.
    EXPECT_FALSE((Rect{0.0f, 0.0f, -5.0f, 5.0f}.contains({-1.0f, 1.0f})));

    // Tiles sharing an edge never both claim a point on it.
    const Rect left{0.0f, 0.0f, 5.0f, 5.0f};
    const Rect right{5.0f, 0.0f, 5.0f, 5.0f};
    EXPECT_FALSE(left.contains({5.0f, 1.0f}));
    EXPECT_TRUE(right.contains({5.0f, 1.0f}));
}

TEST(MathRect, Overlaps) {
    const Rect r{0.0f, 0.0f, 10.0f, 10.0f};
    EXPECT_TRUE(r.overlaps({5.0f, 5.0f, 10.0f, 10.0f}));
    EXPECT_TRUE(r.overlaps({2.0f, 2.0f, 1.0f, 1.0f}));
    // The small rectangle lies wholly inside r, so the answer must be the same whichever of the
    // two is asked.
    EXPECT_TRUE((Rect{2.0f, 2.0f, 1.0f, 1.0f}.overlaps(r)));
    EXPECT_FALSE(r.overlaps({10.0f, 0.0f, 5.0f, 5.0f}));  // touching edge
    EXPECT_FALSE(r.overlaps({0.0f, -5.0f, 5.0f, 5.0f}));
    EXPECT_FALSE(r.overlaps({20.0f, 20.0f, 1.0f, 1.0f}));
    // Comparing edges alone would accept this one, since 5 lies strictly between 0 and 10, so zero
    // width has to be ruled out separately.
    EXPECT_FALSE(r.overlaps({5.0f, 5.0f, 0.0f, 3.0f}));  // empty
}

}  // namespace
}  // namespace td
