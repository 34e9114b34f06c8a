// Tests for number patterns: padding, half-away-from-zero rounding on decimal digits, signs, and the
// non-allocating buffer contract.
#include "engine/math/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "tests/support/alloc_counter.h"

namespace td {
namespace {

// A value, its pattern and the exact text expected. The zeros before the point set the least
// number of whole digits, those after it the exact number of decimals.
struct Case {
    double value;
    const char* pattern;
    const char* expected;
};

TEST(MathFormat, DoublePatterns) {
    // A minus sign does not use up a pattern place, so -5 with "00" is "-05". Rounding can carry
    // into a new digit: 999.5 with "000" gives "1000". NaN and the infinities print as words
    // whatever the pattern.
    const Case cases[] = {
        {187.4, "000", "187"},
        {5.0, "000", "005"},
        {1234.0, "000", "1234"},
        {-5.0, "00", "-05"},
        {0.0005, "0.000", "0.001"},
        {1.23456, "0.000", "1.235"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {0.5, "0", "1"},
        {0.4, "0", "0"},
        {-0.4, "0", "0"},  // no "-0"
        {-0.0, "0.0", "0.0"},
        {0.0, "000", "000"},
        {999.5, "000", "1000"},
        {9.9996, "0.000", "10.000"},
        {0.05, "0.0", "0.1"},
        {0.95, "0.0", "1.0"},
        // Decided on the decimal digits: as binary doubles these sit just below the tie.
        {1.0005, "0.000", "1.001"},
        {0.125, "0.00", "0.13"},
        {2.675, "0.00", "2.68"},
        {-0.0005, "0.000", "-0.001"},
        {0.00049, "0.000", "0.000"},
        {0.0004999, "0.000", "0.000"},
        {1.5e-7, "0.000", "0.000"},
        {12.3, "0.0", "12.3"},
        {7.0, "0.00", "7.00"},
        {5.5, "00.00", "05.50"},
        {-3.25, "000.0", "-003.3"},
        {123456.789, "0.00", "123456.79"},
        {1e20, "0", "100000000000000000000"},
        {1e-300, "0.0", "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "000", "NaN"},
        {std::numeric_limits<double>::infinity(), "0.0", "Infinity"},
        {-std::numeric_limits<double>::infinity(), "0", "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_pattern(c.value, c.pattern), c.expected)
            << c.value << " with \"" << c.pattern << '"';
        // The longest text in the table is 1e20 with its 21 digits, so nothing is cut here.
        char buf[64];
        const std::size_t len = format_pattern_to(buf, sizeof buf, c.value, c.pattern);
        EXPECT_EQ(std::string(buf, len), c.expected);
        // The returned length leaves out the terminator, which must sit right behind the text.
        EXPECT_EQ(buf[len], '\0');
    }
}

TEST(MathFormat, FloatsRoundOnTheirOwnShortestDigits) {
    // 1.0005f is 1.000499963... exactly; it prints as 1.0005 and so rounds up.
    EXPECT_EQ(format_pattern(1.0005f, "0.000"), "1.001");
    EXPECT_EQ(format_pattern(0.0005f, "0.000"), "0.001");
    EXPECT_EQ(format_pattern(187.4f, "000"), "187");
    EXPECT_EQ(format_pattern(1.23456f, "0.000"), "1.235");
    EXPECT_EQ(format_pattern(-0.05f, "0.0"), "-0.1");
    // Widened to double, 0.1f is 0.10000000149..., which eleven decimals would show. The zeros
    // prove that the float's own short digits, 0.1, are used.
    EXPECT_EQ(format_pattern(0.1f, "0.00000000000"), "0.10000000000");
}

TEST(MathFormat, IntegerPatterns) {
    EXPECT_EQ(format_pattern(42, "0000"), "0042");
    EXPECT_EQ(format_pattern(-7, "000"), "-007");
    EXPECT_EQ(format_pattern(0, "00"), "00");
    EXPECT_EQ(format_pattern(12, "0.0"), "12.0");
    // The magnitudes of INT_MIN and LLONG_MIN do not fit their own types, so negating the value
    // before printing would overflow. ULLONG_MAX in turn fits no signed long long.
    EXPECT_EQ(format_pattern(INT_MIN, "0"), "-2147483648");
    EXPECT_EQ(format_pattern(LLONG_MIN, "0"), "-9223372036854775808");
    EXPECT_EQ(format_pattern(ULLONG_MAX, "0"), "18446744073709551615");
    EXPECT_EQ(format_pattern(5u, "000"), "005");

    EXPECT_EQ(to_text(0), "0");
    EXPECT_EQ(to_text(-12345), "-12345");
    EXPECT_EQ(to_text(INT_MAX), "2147483647");
    char buf[16];
    EXPECT_EQ(to_text_to(buf, sizeof buf, 907), 3u);
    EXPECT_STREQ(buf, "907");
}

// The result is the length of the whole text, even when the buffer holds less of it.
TEST(MathFormat, BufferIsFilledLikeSnprintf) {
    char buf[8];
    // The filler makes a missing terminator or a write too far visible.
    std::memset(buf, 'x', sizeof buf);
    // "-0012.35" is 8 characters: one more than fits beside the terminator.
    EXPECT_EQ(format_pattern_to(buf, sizeof buf, -12.345, "0000.00"), 8u);
    EXPECT_STREQ(buf, "-0012.3");

    std::memset(buf, 'x', sizeof buf);
    // Without the sign the text is 7 characters and fills the buffer exactly, terminator included.
    EXPECT_EQ(format_pattern_to(buf, sizeof buf, 12.345, "0000.00"), 7u);
    EXPECT_STREQ(buf, "0012.35");

    std::memset(buf, 'x', sizeof buf);
    // A size of 1 has room for the terminator alone, and the byte behind it must stay untouched.
    EXPECT_EQ(format_pattern_to(buf, 1, 5.0, "000"), 3u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'x');

    // With size 0 nothing is written and a null buffer is allowed, so the call can be used to
    // measure a text.
    EXPECT_EQ(format_pattern_to(nullptr, 0, 123456.0, "0"), 6u);
    EXPECT_EQ(format_pattern_to(nullptr, 0, 77, "0000"), 4u);
}

TEST(MathFormat, BufferFormsDoNotAllocate) {
    char buf[32];
    std::size_t total = 0;
    const test::AllocationCounter counter;
    for (int frame = 0; frame < 100; ++frame) {
        total += format_pattern_to(buf, sizeof buf, frame * 0.37, "0.000");
        total += format_pattern_to(buf, sizeof buf, static_cast<float>(frame) * 1.5f, "000");
        total += format_pattern_to(buf, sizeof buf, frame, "00");
        total += to_text_to(buf, sizeof buf, -frame);
    }
    EXPECT_EQ(counter.allocations(), 0);
    // Shows that the calls produced text; calls that all returned 0 would pass the allocation
    // check too.
    EXPECT_GT(total, 0u);
}

// What passes is a run of zeros, alone or followed by a point and another run of zeros.
TEST(MathFormat, InvalidPatternsAreRejected) {
    for (const char* pattern : {"", ".", "0.", ".0", "#", "0,0", "00a", "0.0.0", " 0", "0.#"}) {
        SCOPED_TRACE(testing::Message() << '"' << pattern << '"');
        EXPECT_FALSE(is_valid_pattern(pattern));
        EXPECT_THROW(format_pattern(1.5, pattern), std::invalid_argument);
        EXPECT_THROW(format_pattern(3, pattern), std::invalid_argument);
        // Starts out with text, so the empty string checked below must have been written by the
        // call.
        char buf[8] = "junk";
        // The buffer form answers a bad pattern with 0 and an empty string instead of throwing. A
        // valid pattern yields at least one digit, so 0 is not ambiguous.
        EXPECT_EQ(format_pattern_to(buf, sizeof buf, 1.5, pattern), 0u);
        EXPECT_STREQ(buf, "");
    }
    for (const char* pattern : {"0", "000", "0.0", "00.000"})
        EXPECT_TRUE(is_valid_pattern(pattern)) << pattern;
}

}  // namespace
}  // namespace td
