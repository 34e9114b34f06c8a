// Tests for the deterministic generator: the published PCG32 reference sequence, the mappings to
// ranges, and their bounds.
#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace td {
namespace {

TEST(MathRandom, MatchesThePcg32ReferenceSequence) {
    // First outputs of the PCG32 reference demo, seeded with state 42 and sequence 54.
    Random rng(42, 54);
    const std::uint32_t expected[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                      0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (std::uint32_t e : expected) EXPECT_EQ(rng.next_u32(), e);
}

TEST(MathRandom, DerivedValuesArePinned) {
    // value01 keeps the top 24 bits: 0xa15c02 / 2^24 and 0x7b47f4 / 2^24.
    Random a(42, 54);
    // A 24-bit integer divided by 2^24 is exact in float, so plain equality is the right check
    // here.
    EXPECT_EQ(a.value01(), 10574850.0f / 16777216.0f);
    EXPECT_EQ(a.value01(), 8079348.0f / 16777216.0f);

    // 2707161783 % 10, 2068313097 % 10, 3122475824 % 10 (none fall below the rejection threshold 6).
    Random b(42, 54);
    EXPECT_EQ(b.range_int(0, 10), 3);
    EXPECT_EQ(b.range_int(0, 10), 7);
    EXPECT_EQ(b.range_int(0, 10), 4);

    // -2 + 5 * 0xa15c02 / 2^24.
    Random c(42, 54);
    EXPECT_FLOAT_EQ(c.range(-2.0f, 3.0f), 1.1515508890f);
}

TEST(MathRandom, SameSeedSameSequenceDifferentSeedOrStreamDiffers) {
    Random a(7);
    Random b(7);
    Random other_seed(8);
    Random other_stream(7, 1);
    int differ_seed = 0;
    int differ_stream = 0;
    for (int i = 0; i < 100; ++i) {
        // Stored once because both the assertion and the counters below need it: every generator
        // must advance exactly one step per pass to keep the sequences aligned.
        const std::uint32_t v = a.next_u32();
        ASSERT_EQ(v, b.next_u32());
        differ_seed += v != other_seed.next_u32();
        differ_stream += v != other_stream.next_u32();
    }
    EXPECT_GT(differ_seed, 95);
    EXPECT_GT(differ_stream, 95);

    // By now a is 100 draws in, so it equals a fresh Random(7) only if reseed resets everything
    // operator== compares. b has advanced too, hence the new c for the next draw.
    a.reseed(7);
    EXPECT_EQ(a, Random(7));
    Random c(7);
    EXPECT_EQ(a.next_u32(), c.next_u32());
}

TEST(MathRandom, RangesStayInBounds) {
    Random rng(99);
    bool seen[6] = {};
    for (int i = 0; i < 20000; ++i) {
        const float u = rng.value01();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        const float f = rng.range(-2.5f, 4.0f);
        ASSERT_GE(f, -2.5f);
        ASSERT_LT(f, 4.0f);
        const int n = rng.range_int(1, 7);
        ASSERT_GE(n, 1);
        ASSERT_LT(n, 7);
        seen[n - 1] = true;
        // The width INT_MAX - INT_MIN is 2^32 - 1, which does not fit in an int. There is no lower
        // check because no int is below INT_MIN.
        const int wide = rng.range_int(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);
        const int negative = rng.range_int(-10, -7);
        ASSERT_GE(negative, -10);
        ASSERT_LT(negative, -7);
    }
    for (bool s : seen) EXPECT_TRUE(s);

    EXPECT_EQ(rng.range(3.0f, 3.0f), 3.0f);
    // An empty or reversed integer range has no valid result, so the first bound comes back: (5,
    // 2) gives 5.
    EXPECT_EQ(rng.range_int(5, 5), 5);
    EXPECT_EQ(rng.range_int(5, 2), 5);
}

TEST(MathRandom, RangeNeverRoundsOntoItsUpperBound) {
    // The largest draw, 1 - 2^-24, times a width of 1 lands half-way between 2 - 2^-23 and 2.
    EXPECT_LT(detail::range_from_bits(0xffffffffu, 1.0f, 2.0f), 2.0f);
    EXPECT_EQ(detail::range_from_bits(0xffffffffu, 1.0f, 2.0f), 2.0f - 1.0f / 8388608.0f);
    EXPECT_EQ(detail::range_from_bits(0u, 1.0f, 2.0f), 1.0f);
    // Floats near 1000 are 2^-14 apart, so this range spans only about 16 steps and the largest
    // draw would round onto the bound without a correction.
    EXPECT_LT(detail::range_from_bits(0xffffffffu, 1000.0f, 1000.001f), 1000.001f);
    // Reversed bounds give (max, min].
    EXPECT_EQ(detail::range_from_bits(0u, 5.0f, 1.0f), 5.0f);
    EXPECT_GT(detail::range_from_bits(0xffffffffu, 5.0f, 1.0f), 1.0f);
}

TEST(MathRandom, RangeIntIsEvenlySpread) {
    Random rng(1);
    int counts[6] = {};
    // Each bucket expects 10000 hits with a standard deviation of about 91, so a margin of 500 is
    // over five deviations. The fixed seed makes the counts repeat on every run.
    for (int i = 0; i < 60000; ++i) ++counts[rng.range_int(0, 6)];
    for (int c : counts) {
        EXPECT_GT(c, 9500);
        EXPECT_LT(c, 10500);
    }
}

}  // namespace
}  // namespace td
