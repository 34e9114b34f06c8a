// Tests for Quat: the axis sign conventions, composition order, Euler read-back, look rotations and
// interpolation, all against hand-worked rotations.
#include "engine/math/quat.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/math/random.h"

namespace td {
namespace {

// Prints both vectors on failure. A braced value must be wrapped in parentheses, as in (Vec3{5, 6,
// 7}), because the preprocessor splits arguments at commas inside braces. Both arguments are
// evaluated again when the check fails.
#define EXPECT_VEC_NEAR(actual, expected, eps)             \
    EXPECT_TRUE(approx_equal((actual), (expected), (eps))) \
        << "actual " << (actual) << ", expected " << (expected)

// Same rotation within tol_deg degrees.
#define EXPECT_SAME_ROTATION(actual, expected, tol_deg)                                            \
    EXPECT_LE(angle((actual), (expected)), (tol_deg))                                              \
        << "actual " << (actual) << " (euler " << (actual).euler() << "), expected " << (expected) \
        << " (euler " << (expected).euler() << ")"

// Sine and cosine of 30 degrees as plain numbers, so the expected vectors do not depend on the
// maths being tested.
constexpr float kSin30 = 0.5f;
constexpr float kCos30 = 0.8660254f;

// Positive degrees turn forward towards right.
Quat yaw(float deg) {
    return Quat::angle_axis(deg, Vec3::up());
}

// Half open: a full turn has to read as 0, not 360. NaN fails too, since its comparisons are
// false.
bool in_degree_range(float a) {
    return a >= 0.0f && a < 360.0f;
}

TEST(MathQuat, AxisSignConventions) {
    struct Case {
        Vec3 euler, in, expected;
    };
    // Positive pitch dips the nose, positive yaw turns it right and positive roll takes up towards
    // left. Yaw 30 takes forward, (0, 0, 1), to (sin 30, 0, cos 30), which is (0.5, 0, 0.866).
    const Case cases[] = {
        {{30.0f, 0.0f, 0.0f}, Vec3::forward(), {0.0f, -kSin30, kCos30}},  // pitch down
        {{90.0f, 0.0f, 0.0f}, Vec3::forward(), Vec3::down()},
        {{-90.0f, 0.0f, 0.0f}, Vec3::forward(), Vec3::up()},
        {{90.0f, 0.0f, 0.0f}, Vec3::up(), Vec3::forward()},
        {{0.0f, 90.0f, 0.0f}, Vec3::forward(), Vec3::right()},  // turn right
        {{0.0f, 90.0f, 0.0f}, Vec3::right(), Vec3::back()},
        {{0.0f, -90.0f, 0.0f}, Vec3::forward(), Vec3::left()},
        {{0.0f, 180.0f, 0.0f}, Vec3::forward(), Vec3::back()},
        {{0.0f, 30.0f, 0.0f}, Vec3::forward(), {kSin30, 0.0f, kCos30}},
        {{0.0f, 0.0f, 90.0f}, Vec3::up(), Vec3::left()},  // bank left
        {{0.0f, 0.0f, 90.0f}, Vec3::right(), Vec3::up()},
        {{0.0f, 0.0f, 30.0f}, Vec3::up(), {-kSin30, kCos30, 0.0f}},
        {{0.0f, 0.0f, 90.0f}, Vec3::forward(), Vec3::forward()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler << " applied to " << c.in);
        EXPECT_VEC_NEAR(Quat::from_euler(c.euler) * c.in, c.expected, 1e-6f);
        // The free function and the operator are two ways to the same rotation, and both must
        // follow the signs above.
        EXPECT_VEC_NEAR(rotate(Quat::from_euler(c.euler), c.in), c.expected, 1e-6f);
    }
    EXPECT_VEC_NEAR(Quat::angle_axis(30.0f, Vec3::right()) * Vec3::forward(), (Vec3{0.0f, -kSin30, kCos30}),
                    1e-6f);
    // Axis length does not matter; a zero axis is no rotation.
    EXPECT_VEC_NEAR(Quat::angle_axis(90.0f, Vec3{0.0f, 7.0f, 0.0f}) * Vec3::forward(), Vec3::right(), 1e-6f);
    EXPECT_EQ(Quat::angle_axis(90.0f, Vec3::zero()), Quat::identity());
}

TEST(MathQuat, EulerComposesYawPitchRollWithRollFirst) {
    // The last triple has a pitch beyond 90 and a roll beyond 360; the composition must hold there
    // as well.
    const Vec3 triples[] = {{10.0f, 20.0f, 30.0f},   {30.0f, 90.0f, 0.0f},    {-45.0f, 200.0f, 15.0f},
                            {90.0f, 30.0f, 20.0f},   {300.0f, 10.0f, 250.0f}, {0.0f, 0.0f, 0.0f},
                            {123.0f, -77.0f, 400.0f}};
    for (const Vec3& e : triples) {
        SCOPED_TRACE(testing::Message() << "euler " << e);
        // The rightmost factor acts first: roll about forward, then pitch about right, then yaw
        // about up, each about the fixed axes.
        const Quat composed = Quat::angle_axis(e.y, Vec3::up()) * Quat::angle_axis(e.x, Vec3::right()) *
                              Quat::angle_axis(e.z, Vec3::forward());
        EXPECT_TRUE(approx_equal(Quat::from_euler(e), composed, 1e-6f))
            << Quat::from_euler(e) << " vs " << composed;
    }

    // Worked by hand: roll 90 takes up to left, then yaw 90 takes left to forward.
    EXPECT_VEC_NEAR(Quat::from_euler(0.0f, 90.0f, 90.0f) * Vec3::up(), Vec3::forward(), 1e-6f);
    // Pitch 30 gives (0, -1/2, cos 30), then yaw 90 swings it to (cos 30, -1/2, 0).
    EXPECT_VEC_NEAR(Quat::from_euler(30.0f, 90.0f, 0.0f) * Vec3::forward(), (Vec3{kCos30, -kSin30, 0.0f}),
                    1e-6f);
}

TEST(MathQuat, ProductAppliesRightOperandFirst) {
    const Quat turn_right = yaw(90.0f);
    const Quat pitch_down = Quat::angle_axis(90.0f, Vec3::right());
    // The pitch takes forward to down, and the yaw about the vertical leaves down where it is.
    EXPECT_VEC_NEAR((turn_right * pitch_down) * Vec3::forward(), Vec3::down(), 1e-6f);
    // The yaw takes forward to right, and the pitch about the right axis leaves that where it is.
    EXPECT_VEC_NEAR((pitch_down * turn_right) * Vec3::forward(), Vec3::right(), 1e-6f);

    // Skew axes of different lengths, so that a swapped order shows in the result, unlike with
    // turns about a shared axis.
    const Quat a = Quat::angle_axis(37.0f, Vec3{1.0f, 2.0f, -0.5f});
    const Quat b = Quat::angle_axis(-115.0f, Vec3{0.3f, -1.0f, 2.0f});
    const Vec3 v{0.4f, -1.5f, 2.0f};
    EXPECT_VEC_NEAR((a * b) * v, a * (b * v), 1e-5f);

    Quat c = a;
    c *= b;
    // Compared exactly: c *= b has to form c * b, with the old c on the left, and not b * c.
    EXPECT_EQ(c, a * b);
}

// A factor on the right acts before the facing is applied, hence about the node's own axis. A
// factor on the left acts after it, hence about the world axis.
TEST(MathQuat, LocalAndWorldTurnsDifferByMultiplicationSide) {
    const Quat facing_right = yaw(90.0f);
    const Quat pitch = Quat::angle_axis(30.0f, Vec3::right());
    // About the node's own right axis: the nose dips in the direction it faces.
    EXPECT_VEC_NEAR((facing_right * pitch) * Vec3::forward(), (Vec3{kCos30, -kSin30, 0.0f}), 1e-6f);
    // About the world right axis, which the node's nose now lies along: the nose does not move.
    EXPECT_VEC_NEAR((pitch * facing_right) * Vec3::forward(), Vec3::right(), 1e-6f);
}

// in goes through from_euler and is read back by euler. expected can differ from in, because many
// triples describe one rotation.
struct EulerCase {
    Vec3 in, expected;
};

// The range is checked first, on the raw angles. The differences are then taken the short way
// round, so 359.999 counts as 0.001 away from 0 and not as a whole turn. tol is in degrees.
void expect_euler_near(Vec3 actual, Vec3 expected, float tol) {
    EXPECT_TRUE(in_degree_range(actual.x) && in_degree_range(actual.y) && in_degree_range(actual.z))
        << actual;
    EXPECT_LE(std::fabs(delta_angle(actual.x, expected.x)), tol) << actual << " vs " << expected;
    EXPECT_LE(std::fabs(delta_angle(actual.y, expected.y)), tol) << actual << " vs " << expected;
    EXPECT_LE(std::fabs(delta_angle(actual.z, expected.z)), tol) << actual << " vs " << expected;
}

TEST(MathQuat, EulerReadsBackNormalInputsInZeroTo360) {
    // Angles come back wrapped into one turn: -10 reads as 350, and 735 as 15 after two full turns
    // are taken off. The pitches of 89.9 and 270.5 are close to vertical, yet yaw and roll must
    // still be told apart there.
    const EulerCase cases[] = {
        {{30.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f}},
        {{0.0f, 90.0f, 0.0f}, {0.0f, 90.0f, 0.0f}},
        {{0.0f, 0.0f, 90.0f}, {0.0f, 0.0f, 90.0f}},
        {{10.0f, 20.0f, 30.0f}, {10.0f, 20.0f, 30.0f}},
        {{-10.0f, 0.0f, 0.0f}, {350.0f, 0.0f, 0.0f}},
        {{0.0f, -10.0f, 0.0f}, {0.0f, 350.0f, 0.0f}},
        {{0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 350.0f}},
        {{-30.0f, -60.0f, -90.0f}, {330.0f, 300.0f, 270.0f}},
        {{45.0f, -45.0f, 200.0f}, {45.0f, 315.0f, 200.0f}},
        {{80.0f, 170.0f, 350.0f}, {80.0f, 170.0f, 350.0f}},
        {{300.0f, 10.0f, 20.0f}, {300.0f, 10.0f, 20.0f}},
        {{89.0f, 45.0f, 10.0f}, {89.0f, 45.0f, 10.0f}},
        {{89.9f, 123.0f, 45.0f}, {89.9f, 123.0f, 45.0f}},
        {{270.5f, 10.0f, 10.0f}, {270.5f, 10.0f, 10.0f}},
        {{271.0f, 200.0f, 100.0f}, {271.0f, 200.0f, 100.0f}},
        {{0.0f, 360.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{5.0f, 735.0f, 0.0f}, {5.0f, 15.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 179.0f, 181.0f}, {0.0f, 179.0f, 181.0f}},
    };
    for (const EulerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from_euler" << c.in);
        expect_euler_near(Quat::from_euler(c.in).euler(), c.expected, 2e-3f);
    }
    // Exactly representable results read back exactly, without a stray 359.99997.
    EXPECT_EQ(Quat::from_euler(0.0f, 0.0f, 0.0f).euler(), Vec3::zero());
    EXPECT_EQ(Quat::identity().euler(), Vec3::zero());
}

TEST(MathQuat, EulerFoldsPitchBeyondVerticalIntoEquivalentAngles) {
    // Pitching 120 is pitching 60 while facing backwards and upside down.
    const Quat q = Quat::from_euler(120.0f, 0.0f, 0.0f);
    // The pitch read back stays within 90 degrees of level, so 120 becomes 60 and the yaw and roll
    // of 180 make up the rest. The next check rebuilds the rotation to show that both triples mean
    // the same.
    expect_euler_near(q.euler(), {60.0f, 180.0f, 180.0f}, 2e-3f);
    EXPECT_SAME_ROTATION(Quat::from_euler(q.euler()), q, 1e-3f);
}

TEST(MathQuat, EulerAtStraightUpOrDownPutsTheTurnInYaw) {
    // At the vertical only the combined turn can be seen, so roll reads 0 in each case. Straight
    // down, yaw 30 and roll 20 leave 30 - 20 = 10; straight up they make 30 + 20 = 50. A pitch of
    // -90 reads as 270.
    const EulerCase cases[] = {
        {{90.0f, 30.0f, 0.0f}, {90.0f, 30.0f, 0.0f}},
        // Nose straight down, roll and yaw both spin about world y; roll counts against yaw.
        {{90.0f, 30.0f, 20.0f}, {90.0f, 10.0f, 0.0f}},
        // Nose straight up, they add.
        {{-90.0f, 30.0f, 20.0f}, {270.0f, 50.0f, 0.0f}},
        {{270.0f, 0.0f, 45.0f}, {270.0f, 45.0f, 0.0f}},
        {{90.0f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}},
    };
    for (const EulerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "from_euler" << c.in);
        const Quat q = Quat::from_euler(c.in);
        expect_euler_near(q.euler(), c.expected, 1e-3f);
        // The triple often differs from the input, so the rotation it stands for is compared as
        // well.
        EXPECT_SAME_ROTATION(Quat::from_euler(q.euler()), q, 1e-3f);
    }
}

TEST(MathQuat, EulerRoundTripReproducesAnyRotation) {
    // The fixed seed gives the same sequence of numbers on every run, so a failing case can be met
    // again.
    Random rng(2024);
    for (int i = 0; i < 2000; ++i) {
        Quat q;
        // Takes the four kinds in turn, 500 rotations of each.
        switch (i % 4) {
            case 0:  // arbitrary axis
                q = Quat::angle_axis(
                    rng.range(-720.0f, 720.0f),
                    {rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f)});
                break;
            case 1:  // any Euler triple, pitch outside the principal range too
                q = Quat::from_euler(rng.range(-400.0f, 400.0f), rng.range(-400.0f, 400.0f),
                                     rng.range(-400.0f, 400.0f));
                break;
            case 2:  // right at and next to straight up/down
                // Within a thousandth of a degree of the vertical, where the read-back passes from
                // separate yaw and roll to a yaw that holds both.
                q = Quat::from_euler((rng.range_int(0, 2) == 0 ? 90.0f : 270.0f) + rng.range(-1e-3f, 1e-3f),
                                     rng.range(0.0f, 360.0f), rng.range(0.0f, 360.0f));
                break;
            default:  // stored quaternions drift off unit length
                q = Quat::from_euler(rng.range(0.0f, 360.0f), rng.range(0.0f, 360.0f),
                                     rng.range(0.0f, 360.0f));
                // Makes the length 1.001 without changing the rotation; the read-back must not be
                // thrown off by it.
                q = {q.x * 1.001f, q.y * 1.001f, q.z * 1.001f, q.w * 1.001f};
                break;
        }
        const Vec3 e = q.euler();
        ASSERT_TRUE(in_degree_range(e.x) && in_degree_range(e.y) && in_degree_range(e.z)) << e;
        // The pitch lies in 0 to 90 or in 270 to 360, which is within 90 degrees of level.
        ASSERT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << e;
        const Quat back = Quat::from_euler(e);
        // Compares rotations and not triples, since a pitch outside the principal range comes back
        // as other angles.
        ASSERT_LE(angle(back, q), 1e-3f) << "case " << i << ": " << q << " -> " << e;
    }
}

TEST(MathQuat, LookRotation) {
    struct Case {
        Vec3 forward, up;
        Vec3 expected_euler;
    };
    // The direction alone counts, not the length. (1, 0, 1) lies halfway between forward and
    // right, hence yaw 45, and (0, -1, 1) dips by 45. Roll 90 takes up to left, so an up that
    // points right needs 270. A zero up acts like the plain up, and a zero forward gives no
    // rotation.
    const Case cases[] = {
        {Vec3::forward(), Vec3::up(), {0.0f, 0.0f, 0.0f}},
        {Vec3::right(), Vec3::up(), {0.0f, 90.0f, 0.0f}},
        {Vec3::back(), Vec3::up(), {0.0f, 180.0f, 0.0f}},
        {Vec3::left(), Vec3::up(), {0.0f, 270.0f, 0.0f}},
        {{1.0f, 0.0f, 1.0f}, Vec3::up(), {0.0f, 45.0f, 0.0f}},
        {{0.0f, -1.0f, 1.0f}, Vec3::up(), {45.0f, 0.0f, 0.0f}},
        {{0.0f, 0.0f, 5.0f}, {0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        // up leaning sideways only sets the roll: the head tilts towards right.
        {Vec3::forward(), Vec3::right(), {0.0f, 0.0f, 270.0f}},
        {Vec3::forward(), {-1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 45.0f}},
        // Looking along up itself falls back to the plain pitch.
        {Vec3::down(), Vec3::up(), {90.0f, 0.0f, 0.0f}},
        {Vec3::up(), Vec3::up(), {270.0f, 0.0f, 0.0f}},
        {Vec3::right(), Vec3::zero(), {0.0f, 90.0f, 0.0f}},
        {Vec3::zero(), Vec3::up(), {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "look_rotation(" << c.forward << ", " << c.up << ")");
        EXPECT_SAME_ROTATION(Quat::look_rotation(c.forward, c.up), Quat::from_euler(c.expected_euler), 1e-4f);
    }
    // Left out, up gives the same result as Vec3::up() in the table.
    EXPECT_SAME_ROTATION(Quat::look_rotation(Vec3::right()), yaw(90.0f), 1e-4f);
}

TEST(MathQuat, LookRotationAimsForwardAndKeepsUpInThePlane) {
    struct Case {
        Vec3 forward, up;
    };
    const Case cases[] = {
        {{1.0f, 2.0f, 3.0f}, Vec3::up()},
        {{-4.0f, -0.5f, 0.2f}, Vec3::up()},
        {{0.0f, 0.0f, -1.0f}, {0.3f, 1.0f, 0.0f}},
        {{0.001f, 1.0f, 0.0f}, Vec3::up()},  // nearly straight up still honours up
        {{2.0f, -1.0f, 0.5f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "look_rotation(" << c.forward << ", " << c.up << ")");
        const Quat q = Quat::look_rotation(c.forward, c.up);
        const Vec3 f = q * Vec3::forward();
        // The new up need not equal the requested one. It has to be a unit vector square to
        // forward, leaning to the requested side.
        const Vec3 u = q * Vec3::up();
        EXPECT_VEC_NEAR(f, normalized(c.forward), 1e-5f);
        EXPECT_NEAR(length(u), 1.0f, 1e-5f);
        EXPECT_NEAR(dot(u, f), 0.0f, 1e-5f);
        // Rules out the upside-down answer, which would pass the length and right-angle checks
        // just as well.
        EXPECT_GT(dot(u, c.up), 0.0f);
        // The new right is perpendicular to the requested up, so up, forward and new up share a plane.
        EXPECT_NEAR(dot(q * Vec3::right(), normalized(c.up)), 0.0f, 1e-5f);
    }
}

TEST(MathQuat, FromToRotation) {
    struct Case {
        Vec3 from, to;
    };
    // Beside general pairs there are opposite ones, whose cross product vanishes and so names no
    // axis to turn about, and a pair that differs in length alone and needs no turn.
    const Case cases[] = {
        {Vec3::forward(), Vec3::right()},
        {{1.0f, 2.0f, 3.0f}, {-3.0f, 0.5f, 1.0f}},
        {Vec3::up(), Vec3::down()},
        {Vec3::forward(), Vec3::back()},
        {{0.3f, -0.2f, 0.9f}, {-0.3f, 0.2f, -0.9f}},
        {Vec3::right(), {2.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const Quat q = Quat::from_to_rotation(c.from, c.to);
        EXPECT_VEC_NEAR(q * normalized(c.from), normalized(c.to), 1e-5f);
        // The turn must be no larger than the angle between the two vectors. A rotation that also
        // reaches the target but adds a twist about it turns further and fails here, unless the
        // vectors are opposite.
        EXPECT_NEAR(angle(Quat::identity(), q), angle_between(c.from, c.to), 1e-3f);
    }
    // Turning forward round to back is a yaw, not a somersault.
    EXPECT_SAME_ROTATION(Quat::from_to_rotation(Vec3::forward(), Vec3::back()), yaw(180.0f), 1e-4f);
    // A zero vector has no direction, so the answer is exactly the identity.
    EXPECT_EQ(Quat::from_to_rotation(Vec3::zero(), Vec3::up()), Quat::identity());
}

TEST(MathQuat, InverseConjugateNormalize) {
    const Quat q = Quat::from_euler(25.0f, -140.0f, 70.0f);
    const Vec3 v{1.0f, -2.0f, 0.5f};
    EXPECT_TRUE(approx_equal(q * inverse(q), Quat::identity(), 1e-6f));
    EXPECT_VEC_NEAR(inverse(q) * (q * v), v, 1e-5f);
    EXPECT_EQ(conjugate(q), (Quat{-q.x, -q.y, -q.z, q.w}));

    // Off unit length the conjugate is no longer the inverse: here their product would be 4 times
    // the identity. inverse has to divide by the squared length.
    const Quat doubled{2.0f * q.x, 2.0f * q.y, 2.0f * q.z, 2.0f * q.w};
    EXPECT_TRUE(approx_equal(doubled * inverse(doubled), Quat::identity(), 1e-6f));
    EXPECT_TRUE(approx_equal(normalized(doubled), q, 1e-6f));
    // The length of (1, 1, 1, 1) is 2, so each component becomes 0.5.
    EXPECT_TRUE(approx_equal(normalized(Quat{1.0f, 1.0f, 1.0f, 1.0f}), Quat{0.5f, 0.5f, 0.5f, 0.5f}, 1e-7f));
    // A zero quaternion cannot be scaled to unit length; here and in inverse it becomes the
    // identity instead of a division by zero.
    EXPECT_EQ(normalized(Quat{0.0f, 0.0f, 0.0f, 0.0f}), Quat::identity());
    EXPECT_EQ(inverse(Quat{0.0f, 0.0f, 0.0f, 0.0f}), Quat::identity());
    EXPECT_FLOAT_EQ(dot(q, q), 1.0f);
}

TEST(MathQuat, AngleBetweenRotations) {
    struct Case {
        Quat a, b;
        float expected;
    };
    // The angle is the short way round: from 10 to 350 it is 20, and a yaw of 270 is 90 the other
    // way.
    const Case cases[] = {
        {yaw(10.0f), yaw(350.0f), 20.0f},
        {Quat::identity(), Quat::angle_axis(90.0f, Vec3::right()), 90.0f},
        {Quat::identity(), yaw(180.0f), 180.0f},
        {Quat::identity(), yaw(270.0f), 90.0f},
        {yaw(30.0f), yaw(30.0f), 0.0f},
        {Quat::identity(), yaw(0.01f), 0.01f},  // acos of a float dot reads 0 here
    };
    for (const Case& c : cases) {
        // The tolerance grows with the angle and has a small floor. For 90 degrees it is about
        // 0.009, for 0.01 degrees about 0.000011, so a result of 0 would fail the smallest turn.
        EXPECT_NEAR(angle(c.a, c.b), c.expected, c.expected * 1e-4f + 1e-5f) << c.a << " vs " << c.b;
        EXPECT_NEAR(angle(c.b, c.a), c.expected, c.expected * 1e-4f + 1e-5f) << c.b << " vs " << c.a;
    }
    const Quat q = Quat::from_euler(10.0f, 20.0f, 30.0f);
    // A quaternion and its negation are the same rotation although their dot product is -1, so the
    // sign must not count.
    EXPECT_NEAR(angle(q, Quat{-q.x, -q.y, -q.z, -q.w}), 0.0f, 1e-5f);
}

TEST(MathQuat, SlerpFollowsTheShortArcAtConstantSpeed) {
    EXPECT_SAME_ROTATION(slerp(Quat::identity(), yaw(90.0f), 0.5f), yaw(45.0f), 1e-4f);
    // The short way from 10 to 350 passes through 0, not 180.
    EXPECT_SAME_ROTATION(slerp(yaw(10.0f), yaw(350.0f), 0.5f), Quat::identity(), 1e-4f);
    // A quarter of the 20 degrees from 10 down to 350 is 5, which leaves yaw 5.
    EXPECT_SAME_ROTATION(slerp(yaw(10.0f), yaw(350.0f), 0.25f), yaw(5.0f), 1e-4f);

    const Quat a = Quat::from_euler(10.0f, 0.0f, 0.0f);
    const Quat b = Quat::from_euler(40.0f, 120.0f, -30.0f);
    // Constant speed means that at t the result is t of the whole angle away from a and the rest
    // away from b. Both distances together also put it on the short arc.
    const float total = angle(a, b);
    for (float t : {0.1f, 0.25f, 0.5f, 0.8f}) {
        const Quat s = slerp(a, b, t);
        EXPECT_NEAR(angle(a, s), total * t, 1e-3f) << "t " << t;
        EXPECT_NEAR(angle(s, b), total * (1.0f - t), 1e-3f) << "t " << t;
        EXPECT_NEAR(dot(s, s), 1.0f, 1e-6f);
    }
    // slerp limits t to the range 0 to 1, so 2 gives the end and -1 the start.
    EXPECT_SAME_ROTATION(slerp(a, b, 2.0f), b, 1e-4f);
    EXPECT_SAME_ROTATION(slerp(a, b, -1.0f), a, 1e-4f);
    // The unclamped form goes on past the end: twice 60 is 120.
    EXPECT_SAME_ROTATION(slerp_unclamped(Quat::identity(), yaw(60.0f), 2.0f), yaw(120.0f), 1e-3f);

    // Identical and nearly identical ends must not divide by a vanishing sine.
    const Quat same = slerp(a, a, 0.3f);
    EXPECT_TRUE(approx_equal(same, a, 1e-6f)) << same;
    // For so small a turn the cosine of the half angle rounds to 1 in float, and the vector part
    // alone tells the two ends apart. Halfway along 1e-4 degrees is 5e-5.
    const Quat tiny = slerp(Quat::identity(), yaw(1e-4f), 0.5f);
    EXPECT_NEAR(dot(tiny, tiny), 1.0f, 1e-6f);
    EXPECT_NEAR(angle(Quat::identity(), tiny), 5e-5f, 1e-5f);
}

TEST(MathQuat, RotateTowardsStepsByAtMostMaxDegrees) {
    EXPECT_SAME_ROTATION(rotate_towards(Quat::identity(), yaw(90.0f), 30.0f), yaw(30.0f), 1e-3f);
    // The step is larger than the 90 degrees left, so the result is the target itself, compared
    // exactly, with no overshoot.
    EXPECT_EQ(rotate_towards(Quat::identity(), yaw(90.0f), 100.0f), yaw(90.0f));
    // A negative step does not turn away from the target; it stays where it is.
    EXPECT_SAME_ROTATION(rotate_towards(Quat::identity(), yaw(90.0f), -5.0f), Quat::identity(), 1e-4f);

    Quat q = Quat::identity();
    const Quat target = Quat::from_euler(60.0f, 200.0f, 10.0f);
    int steps = 0;
    // Ends at an angle of exactly 0, which needs the last step to return the target itself. The
    // limit of 100 stops a walk that does not arrive.
    while (angle(q, target) > 0.0f && steps < 100) {
        const Quat next = rotate_towards(q, target, 5.0f);
        ASSERT_LE(angle(q, next), 5.0f + 1e-3f);
        q = next;
        ++steps;
    }
    EXPECT_EQ(q, target);
    // Every step but the last must use its full 5 degrees. A way of 12 degrees would take 5, 5 and
    // 2, which is three steps, or 12 / 5 rounded up.
    EXPECT_EQ(steps, static_cast<int>(std::ceil(angle(Quat::identity(), target) / 5.0f)));
}

TEST(MathQuat, ApproxEqualTreatsNegatedQuaternionAsSame) {
    const Quat q = Quat::from_euler(10.0f, 20.0f, 30.0f);
    EXPECT_TRUE(approx_equal(q, Quat{-q.x, -q.y, -q.z, -q.w}));
    // The conjugate is the turn backwards, so negating the vector part alone must not pass as
    // equal.
    EXPECT_FALSE(approx_equal(q, conjugate(q)));
    // A tenth of a degree of roll has to show at the default tolerance.
    EXPECT_FALSE(approx_equal(q, Quat::from_euler(10.0f, 20.0f, 30.1f)));

    std::ostringstream os;
    os << Quat::identity();
    // The components print in the order x, y, z, w, with the scalar last.
    EXPECT_EQ(os.str(), "Quat(0, 0, 0, 1)");
}

// The heading-only read-back and the zero-angle shortcut of from_euler are faster paths: both
// must give the very bits of the plain ones.
Quat plain_from_euler(Vec3 deg) {
    // The rotation by d degrees about axis k, where 0, 1 and 2 are x, y and z; d * pi / 360 is
    // half the angle in radians. The zeros of unit are multiplied by s as well, so a negative s
    // leaves -0.0 in the other places, which matters when bits are compared.
    auto axis = [](float d, int k) {
        const float half = d * (kPi / 360.0f);
        const float s = std::sin(half);
        const float unit[3] = {k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f};
        return std::array<float, 4>{unit[0] * s, unit[1] * s, unit[2] * s, std::cos(half)};
    };
    // The quaternion product with w at index 3. Every term is written out, even those that are
    // zero, because leaving one out can change the sign of a zero result, and the order of the
    // sums decides the rounding.
    auto mul = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
        return std::array<float, 4>{a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                                    a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                                    a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                                    a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
    };
    // Yaw times pitch, then times roll. Another grouping is equal on paper but may round to other
    // bits.
    const auto q = mul(mul(axis(deg.y, 1), axis(deg.x, 0)), axis(deg.z, 2));
    return {q[0], q[1], q[2], q[3]};
}

// Compares bytes because == takes 0.0 and -0.0 for equal.
bool same_bits(const Quat& a, const Quat& b) {
    return std::memcmp(&a, &b, sizeof(Quat)) == 0;
}

TEST(MathQuat, FastPathsGiveThePlainBits) {
    Random random(7);
    // Starts with the special ones: the identity, the zero quaternion, straight down, straight up
    // and one just short of vertical.
    std::vector<Quat> quats = {Quat::identity(), Quat{0, 0, 0, 0}, Quat::from_euler(90, 30, 0),
                               Quat::from_euler(-90, 200, 10), Quat::from_euler(89.9999f, 10, 20)};
    std::vector<Vec3> angles;
    for (int i = 0; i < 4000; ++i) {
        const Vec3 e{random.range(-400.0f, 400.0f), random.range(-400.0f, 400.0f),
                     random.range(-400.0f, 400.0f)};
        // Zero terms and negative zeros as the game writes them (a plain heading, a plain bank).
        const int zeros = i % 8;
        // The three bits of zeros choose which of x, y and z are cleared: 5 clears x and z. The
        // sign of a cleared x changes every 8 rounds and that of y every 16, so i = 5 gives x 0.0
        // and i = 13 gives -0.0. A cleared z is -0.0 throughout.
        const Vec3 z{zeros & 1 ? (i % 16 < 8 ? 0.0f : -0.0f) : e.x,
                     zeros & 2 ? (i % 32 < 16 ? 0.0f : -0.0f) : e.y, zeros & 4 ? -0.0f : e.z};
        angles.push_back(z);
        quats.push_back(Quat::from_euler(e));
        quats.push_back(Quat{e.x, e.y, e.z, 1.0f});  // far from unit
    }
    for (const Vec3& e : angles) {
        ASSERT_TRUE(same_bits(Quat::from_euler(e), plain_from_euler(e))) << e;
    }
    for (const Quat& q : quats) {
        const float y = q.yaw();
        // The full read-back is the reference: yaw() has to equal its y bit for bit, on the
        // quaternions far from unit length as well.
        const float plain = q.euler().y;
        ASSERT_EQ(std::memcmp(&y, &plain, sizeof y), 0) << q;
    }
}

}  // namespace
}  // namespace td
