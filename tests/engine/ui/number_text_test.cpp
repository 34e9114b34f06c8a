// A NumberText label must always read exactly what formatting the value would give, although it
// formats only when the shown digits change: through rounding midpoints (where the shortest
// decimal digits and the binary value round differently), signs, zeros, huge and non-finite
// values, and labels written by someone else in between.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/math/format.h"
#include "engine/math/random.h"
#include "engine/ui/number_text.h"

namespace td::test {
namespace {

// Values around every rounding midpoint of the pattern in [-limit, limit], a few float steps either
// way, walked upwards and then back down, so the label keeps a cached number right up to each one.
std::vector<float> around_midpoints(int decimals, int limit) {
    std::vector<float> up;
    const double step = std::pow(10.0, -decimals);
    for (int k = -limit; k <= limit; ++k) {
        const float mid = static_cast<float>((k + 0.5) * step);
        float v = mid;
        for (int i = 0; i < 4; ++i) v = std::nextafter(v, -std::numeric_limits<float>::infinity());
        for (int i = 0; i < 9; ++i, v = std::nextafter(v, std::numeric_limits<float>::infinity()))
            up.push_back(v);
    }
    std::vector<float> all = up;
    all.insert(all.end(), up.rbegin(), up.rend());
    return all;
}

std::vector<float> odd_values() {
    const float inf = std::numeric_limits<float>::infinity();
    return {0.0f,   -0.0f,   -0.4f,      0.4f,       -0.6f,       0.0005f, 1.0005f, 2.5f,          -2.5f,
            1e-40f, -1e-40f, 1e20f,      -3e38f,     3.4e38f,     inf,     -inf,    std::nanf(""), 0.0f,
            999.5f, 1000.0f, 999.49994f, 12345.678f, -12345.678f, 7.0f,    7.0f};
}

class NumberTextPatterns : public ::testing::TestWithParam<const char*> {};

TEST_P(NumberTextPatterns, ReadsWhatFormattingReads) {
    const char* pattern = GetParam();
    const std::string_view p(pattern);
    const int decimals =
        p.find('.') == std::string_view::npos ? 0 : static_cast<int>(p.size() - p.find('.') - 1);
    NumberText shown(pattern);
    Text label;
    std::vector<float> values = around_midpoints(decimals, 60);
    const std::vector<float> odd = odd_values();
    values.insert(values.end(), odd.begin(), odd.end());
    Random r(11);
    for (int i = 0; i < 4000; ++i) {
        // A speed creeping along, and jumps across magnitudes.
        const float creep = 40.0f + static_cast<float>(i) * 0.0007f;
        values.push_back(creep);
        values.push_back(r.range(-1.0f, 1.0f) * std::pow(10.0f, r.range(-6.0f, 12.0f)));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        shown.show(label, values[i]);
        ASSERT_EQ(label.text, format_pattern(values[i], pattern))
            << pattern << " value #" << i << " " << values[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, NumberTextPatterns,
                         ::testing::Values("0", "000", "0.0", "0.000", "00.00"));

TEST(NumberText, FormatsOnlyWhenTheShownDigitsChange) {
    NumberText shown("000");
    Text label;
    // 0 to 100 in steps of 0.001: 100 001 shows, 101 different texts.
    for (int i = 0; i <= 100000; ++i) shown.show(label, static_cast<float>(i) * 0.001f);
    EXPECT_EQ(label.text, "100");
    EXPECT_LT(shown.formats(), 400u);
}

TEST(NumberText, PutsBackALabelSomeoneElseWrote) {
    NumberText shown("0.0");
    Text label;
    shown.show(label, 3.14f);
    label.set_text("hello");
    shown.show(label, 3.12f);  // the same digits: no new formatting, yet the label reads them again
    EXPECT_EQ(label.text, "3.1");
    EXPECT_EQ(shown.formats(), 1u);
}

TEST(NumberText, ReadsLongTextsWhole) {
    // The largest floats have 39 digits before the point; wide patterns and many decimals add to
    // them. Every text must come out whole, however long the pattern makes it.
    const float big = std::numeric_limits<float>::max();
    const std::string wide(60, '0');
    for (const std::string& pattern :
         {std::string("0.0000000000000"), std::string("0.000000"), wide, wide + ".000", std::string("000")}) {
        NumberText shown(pattern);
        Text label;
        for (const float v : {big, -big, 1.5e30f, -0.25f, 7.0f, -big, big}) {
            shown.show(label, v);
            ASSERT_EQ(label.text, format_pattern(v, pattern)) << pattern << " " << v;
        }
    }
}

TEST(NumberText, RefusesAnInvalidPattern) {
    EXPECT_THROW(NumberText("0.#"), std::invalid_argument);
    EXPECT_THROW(NumberText(""), std::invalid_argument);
}

}  // namespace
}  // namespace td::test
