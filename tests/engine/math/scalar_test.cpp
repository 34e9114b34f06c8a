// Tests for the scalar helpers: clamping, interpolation, angle wrapping, springs and rounding.
#include "engine/math/scalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace td {
namespace {

// One row for the lerp, lerp_unclamped and lerp_angle tables. Rows are filled by position, so
// changing the field order would silently change what they mean.
struct Lerp {
    float a, b, t, expected;
};

TEST(MathScalar, ClampAndInverseLerp) {
    EXPECT_EQ(clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(clamp(-1.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(clamp(1.5f, 0.0f, 3.0f), 1.5f);
    EXPECT_EQ(clamp(7, 0, 3), 3);
    EXPECT_EQ(clamp01(1.5f), 1.0f);
    EXPECT_EQ(clamp01(-0.5f), 0.0f);
    EXPECT_EQ(clamp01(0.25f), 0.25f);

    EXPECT_FLOAT_EQ(inverse_lerp(0.0f, 10.0f, 2.5f), 0.25f);
    EXPECT_FLOAT_EQ(inverse_lerp(10.0f, 0.0f, 2.5f), 0.75f);
    EXPECT_EQ(inverse_lerp(0.0f, 10.0f, 20.0f), 1.0f);
    EXPECT_EQ(inverse_lerp(0.0f, 10.0f, -5.0f), 0.0f);
    // An empty range would divide zero by zero; the agreed answer is 0, not NaN.
    EXPECT_EQ(inverse_lerp(3.0f, 3.0f, 3.0f), 0.0f);
}

TEST(MathScalar, LerpClampsTUnclampedExtrapolates) {
    const Lerp clamped[] = {
        {0.0f, 10.0f, 0.25f, 2.5f},
        {0.0f, 10.0f, -1.0f, 0.0f},
        {0.0f, 10.0f, 2.0f, 10.0f},
        {10.0f, 0.0f, 0.5f, 5.0f},
        {-4.0f, 4.0f, 0.75f, 2.0f},
        {3.0f, 3.0f, 0.7f, 3.0f},
        // Far-apart ends: a float-only a + (b - a) * t would land on 0 here, not on b.
        {1e8f, 1.0f, 1.0f, 1.0f},
    };
    for (const Lerp& c : clamped) {
        SCOPED_TRACE(testing::Message() << "lerp(" << c.a << ", " << c.b << ", " << c.t << ")");
        EXPECT_FLOAT_EQ(lerp(c.a, c.b, c.t), c.expected);
    }
    // EXPECT_FLOAT_EQ accepts a result up to four float steps away, so the last row is repeated
    // with exact equality: t = 1 has to return b itself.
    EXPECT_EQ(lerp(1e8f, 1.0f, 1.0f), 1.0f);

    const Lerp unclamped[] = {
        {0.0f, 10.0f, 1.5f, 15.0f}, {0.0f, 10.0f, -0.5f, -5.0f}, {2.0f, 4.0f, 0.5f, 3.0f}};
    for (const Lerp& c : unclamped) {
        SCOPED_TRACE(testing::Message() << "lerp_unclamped(" << c.a << ", " << c.b << ", " << c.t << ")");
        EXPECT_FLOAT_EQ(lerp_unclamped(c.a, c.b, c.t), c.expected);
    }
}

TEST(MathScalar, LerpAngleTakesTheShortWayAndWrapsHalfTurnsPositive) {
    // The result is counted on from the first angle and not wrapped back into one turn: 350 to 10
    // is a turn of +20, so halfway is 350 + 10 = 360, not 0.
    const Lerp cases[] = {
        {170.0f, -170.0f, 0.5f, 180.0f},
        {10.0f, 350.0f, 1.0f, -10.0f},
        {350.0f, 10.0f, 0.5f, 360.0f},
        {0.0f, 90.0f, 0.5f, 45.0f},
        {0.0f, 181.0f, 1.0f, -179.0f},
        {0.0f, -181.0f, 1.0f, 179.0f},
        {0.0f, 750.0f, 1.0f, 30.0f},
        // Exactly half a turn either way goes the positive way.
        {0.0f, 180.0f, 0.5f, 90.0f},
        {180.0f, 0.0f, 0.5f, 270.0f},
        {0.0f, -180.0f, 1.0f, 180.0f},
        {0.0f, 540.0f, 1.0f, 180.0f},
        // t is clamped like lerp.
        {10.0f, 350.0f, 2.0f, -10.0f},
        {10.0f, 350.0f, -1.0f, 10.0f},
    };
    for (const Lerp& c : cases) {
        SCOPED_TRACE(testing::Message() << "lerp_angle(" << c.a << ", " << c.b << ", " << c.t << ")");
        EXPECT_FLOAT_EQ(lerp_angle(c.a, c.b, c.t), c.expected);
    }
}

TEST(MathScalar, DeltaAngleTable) {
    struct Case {
        float current, target, expected;
    };
    // Whole turns drop out and the rest falls above -180 and up to 180: from 725 to -5 is -730,
    // and adding two turns leaves -10.
    const Case cases[] = {
        {0.0f, 179.0f, 179.0f},  {0.0f, 181.0f, -179.0f}, {350.0f, 10.0f, 20.0f},   {10.0f, 350.0f, -20.0f},
        {0.0f, 720.0f, 0.0f},    {0.0f, 180.0f, 180.0f},  {180.0f, 0.0f, 180.0f},   {0.0f, -180.0f, 180.0f},
        {-90.0f, 90.0f, 180.0f}, {725.0f, -5.0f, -10.0f}, {-1e-6f, 180.0f, 180.0f},  // would round to -180
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delta_angle(" << c.current << ", " << c.target << ")");
        EXPECT_FLOAT_EQ(delta_angle(c.current, c.target), c.expected);
    }
}

TEST(MathScalar, DeltaAngleStaysInRangeAndLandsOnTarget) {
    for (int i = 0; i < 120; ++i) {
        for (int j = 0; j < 120; ++j) {
            const float a = static_cast<float>(i) * 7.3f - 500.0f;
            const float b = static_cast<float>(j) * 11.1f - 700.0f;
            const float d = delta_angle(a, b);
            ASSERT_GT(d, -180.0f) << a << " -> " << b;
            ASSERT_LE(d, 180.0f) << a << " -> " << b;
            // a + d can differ from b by whole turns, so the remaining delta is measured instead
            // of comparing the two. From -500 to -700, d is 160 and a + d is -340, one turn above
            // b. The tolerance covers float rounding at these sizes.
            const float miss = std::fabs(delta_angle(a + d, b));
            ASSERT_LT(miss, 1e-3f) << a << " -> " << b;
        }
    }
}

TEST(MathScalar, RepeatTable) {
    struct Case {
        float t, length, expected;
    };
    // Unlike std::fmod, which keeps the sign of t, the result lies from 0 up to but not including
    // length: -10 in 360 gives 350. A length of 0 gives 0, where fmod would give NaN.
    const Case cases[] = {
        {370.0f, 360.0f, 10.0f},
        {-10.0f, 360.0f, 350.0f},
        {720.0f, 360.0f, 0.0f},
        {5.5f, 2.0f, 1.5f},
        {-0.5f, 2.0f, 1.5f},
        {0.0f, 3.0f, 0.0f},
        {3.0f, 0.0f, 0.0f},
        // Just below zero the exact answer rounds to length itself, which is the same point as 0.
        {-1e-30f, 360.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "repeat(" << c.t << ", " << c.length << ")");
        EXPECT_FLOAT_EQ(repeat(c.t, c.length), c.expected);
    }
}

TEST(MathScalar, MoveTowardsStopsAtTarget) {
    EXPECT_EQ(move_towards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(move_towards(10.0f, 0.0f, 3.0f), 7.0f);
    EXPECT_EQ(move_towards(0.0f, 10.0f, 20.0f), 10.0f);
    EXPECT_EQ(move_towards(0.0f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ(move_towards(5.0f, 5.0f, 1.0f), 5.0f);

    EXPECT_FLOAT_EQ(move_towards_angle(350.0f, 10.0f, 5.0f), 355.0f);
    // The target is reached as 370, the turn of 10 degrees nearest to the start, rather than as
    // 10; the 30 degree step is cut to the 20 that remain.
    EXPECT_FLOAT_EQ(move_towards_angle(350.0f, 10.0f, 30.0f), 370.0f);
    EXPECT_FLOAT_EQ(move_towards_angle(10.0f, 350.0f, 5.0f), 5.0f);
}

TEST(MathScalar, SignTreatsZeroAsPositive) {
    EXPECT_EQ(sign(0.0f), 1.0f);
    // -0.0f compares equal to zero, so a >= 0 test passes it; reading the sign bit would return -1
    // and fail here.
    EXPECT_EQ(sign(-0.0f), 1.0f);
    EXPECT_EQ(sign(2.0f), 1.0f);
    EXPECT_EQ(sign(-3.0f), -1.0f);
    EXPECT_EQ(sign(-1e-30f), -1.0f);
}

TEST(MathScalar, ApproximatelyIsAbsoluteNearZeroRelativeAboveOne) {
    EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(approximately(0.0f, 1e-7f));
    EXPECT_FALSE(approximately(0.0f, 1e-5f));
    EXPECT_FALSE(approximately(1.0f, 1.001f));
    // At a million the allowed gap has grown with the values: 0.5 passes and 2 does not, although
    // 1e-5 is already too much next to zero.
    EXPECT_TRUE(approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(approximately(1e6f, 1e6f + 2.0f));
    // Infinity minus infinity is NaN, so a check on the difference alone would reject equal
    // infinities.
    EXPECT_TRUE(approximately(kInfinity, kInfinity));
    EXPECT_FALSE(approximately(std::nanf(""), std::nanf("")));
}

constexpr float kFrame = 1.0f / 60.0f;

TEST(MathSmoothDamp, FirstStepMatchesTheSpringFormula) {
    // omega = 2, x = omega * dt = 1, decay = 1 / (1 + 1 + 0.48 + 0.235) = 1 / 2.715.
    // temp = (0 + 2 * -10) * 0.5 = -10; velocity = 20 / 2.715; output = 10 - 20 / 2.715.
    float velocity = 0.0f;
    // velocity is read and written by the call, so a caller has to keep it between frames and pass
    // it back.
    const float out = smooth_damp(0.0f, 10.0f, velocity, 1.0f, kInfinity, 0.5f);
    EXPECT_NEAR(out, 2.6335175f, 1e-5f);
    EXPECT_NEAR(velocity, 7.3664825f, 1e-5f);
}

TEST(MathSmoothDamp, ConvergesWithoutOvershootAtFixedFrames) {
    struct Case {
        float from, to;
    };
    for (const Case c : {Case{0.0f, 10.0f}, Case{10.0f, 0.0f}, Case{-3.0f, 250.0f}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const float dir = c.to > c.from ? 1.0f : -1.0f;
        float value = c.from;
        float velocity = 0.0f;
        // Position after one smooth time, compared below with the closed form 1 - 3 e^-2, about
        // 0.594: near 5.94 for the move from 0 to 10.
        float after_smooth_time = 0.0f;
        for (int frame = 1; frame <= 180; ++frame) {
            const float next = smooth_damp(value, c.to, velocity, 0.3f, kInfinity, kFrame);
            ASSERT_GE((next - value) * dir, 0.0f) << "moved backwards at frame " << frame;
            ASSERT_LE((next - c.to) * dir, 0.0f) << "passed the target at frame " << frame;
            value = next;
            // 18 frames of 1/60 s make 0.3 s, one smooth time. Counting from 1 matters: here the
            // value has had 18 steps.
            if (frame == 18) after_smooth_time = value;
        }
        // A critically damped spring with omega = 2 / smooth_time covers 1 - 3 e^-2 of the way in
        // smooth_time.
        EXPECT_NEAR((after_smooth_time - c.from) / (c.to - c.from), 1.0f - 3.0f * std::exp(-2.0f), 0.01f);
        EXPECT_NEAR(value, c.to, std::fabs(c.to - c.from) * 1e-5f);
    }
}

TEST(MathSmoothDamp, SnapsToTargetInsteadOfOvershooting) {
    float velocity = 100.0f;  // fast enough to cross the target within one frame
    // At 100 units a second one frame would cover about 1.67 units, past the target 1 unit away.
    // The velocity has to be cleared along with the snap, or the next frame would set off beyond
    // the target.
    const float out = smooth_damp(0.0f, 1.0f, velocity, 0.5f, kInfinity, kFrame);
    EXPECT_EQ(out, 1.0f);
    EXPECT_EQ(velocity, 0.0f);

    velocity = -100.0f;
    EXPECT_EQ(smooth_damp(1.0f, 0.0f, velocity, 0.5f, kInfinity, kFrame), 0.0f);
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathSmoothDamp, RespectsMaxSpeed) {
    constexpr float kMaxSpeed = 10.0f;
    float value = 0.0f;
    float velocity = 0.0f;
    float last_speed = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        const float next = smooth_damp(value, 1000.0f, velocity, 0.5f, kMaxSpeed, kFrame);
        last_speed = (next - value) / kFrame;
        ASSERT_LE(last_speed, kMaxSpeed * 1.001f) << "frame " << frame;
        value = next;
    }
    // Chasing a far target the spring settles just under the cap (the discrete step loses ~2% at 60 Hz).
    EXPECT_GT(last_speed, kMaxSpeed * 0.97f);
    // 600 frames at the cap come to 100 units, far short of 1000, so the target stays distant
    // throughout and no slowing down near it hides the cap.
    EXPECT_LE(value, kMaxSpeed * 600 * kFrame);
}

TEST(MathSmoothDamp, ZeroFrameTimeChangesNothing) {
    float velocity = 3.0f;
    // With no time passed, a velocity worked out by dividing by the frame time would be NaN; both
    // position and velocity have to come back as they were.
    EXPECT_EQ(smooth_damp(2.0f, 10.0f, velocity, 0.3f, kInfinity, 0.0f), 2.0f);
    EXPECT_EQ(velocity, 3.0f);
}

TEST(MathSmoothDamp, AngleVariantTurnsTheShortWay) {
    float angle = 350.0f;
    float velocity = 0.0f;
    for (int frame = 0; frame < 240; ++frame) {
        const float next = smooth_damp_angle(angle, 10.0f, velocity, 0.2f, kInfinity, kFrame);
        // The angle climbs through 360 towards 370 without wrapping, which is what lets each frame
        // be compared with the one before.
        ASSERT_GE(next, angle) << "turned the long way at frame " << frame;
        ASSERT_LE(next, 370.0f);
        angle = next;
    }
    EXPECT_NEAR(angle, 370.0f, 1e-3f);
}

TEST(MathRounding, HalfEven) {
    struct Case {
        double value;
        std::int64_t expected;
    };
    // Ties go to the even neighbour, and the values one double away from 2.5 are no ties.
    // 4503599627370497 is 2^52 + 1, where adding 0.5 would round up to the next even number.
    // Values beyond int64 stop at its limits and NaN gives 0, since a plain cast of either is
    // undefined.
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {1.5, 2},
        {-0.5, 0},
        {2.4999999999999996, 2},
        {2.5000000000000004, 3},
        {-0.49999999999999994, 0},
        {7.0, 7},
        {-7.2, -7},
        {-7.7, -8},
        {4503599627370497.0, 4503599627370497L},
        {1e300, std::numeric_limits<std::int64_t>::max()},
        {-1e300, std::numeric_limits<std::int64_t>::min()},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(round_half_even(c.value), c.expected) << "value " << c.value;
}

TEST(MathRounding, HalfAwayFromZero) {
    struct Case {
        double value;
        std::int64_t expected;
    };
    // Ties move away from zero on both sides, so negative ties mirror positive ones;
    // 1.4999999999999998 is the last double below 1.5 and has to give 1.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {0.5, 1},
        {-0.5, -1},
        {1.5, 2},
        {-1.5, -2},
        {3.2, 3},
        {-3.7, -4},
        {0.0, 0},
        // floor(x + 0.5) would give 1 here because the sum rounds up to 1.0.
        {0.49999999999999994, 0},
        {1.4999999999999998, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(round_half_away(c.value), c.expected) << "value " << c.value;
}

}  // namespace
}  // namespace td
