// The shortest digits against a plain model built on the C library's correctly rounded printf and
// strtod, on edge values and a spread of bit patterns; where the C++ library has floating-point
// to_chars, against that as well, since the native build printed through it before.
#include "engine/math/shortest.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using td::ShortestDecimal;

// A sign-free decimal that gtest can compare and print. exponent belongs to the first digit:
// digits 25 with exponent 0 mean 2.5.
struct Digits {
    std::string digits;
    int exponent = 0;
    friend bool operator==(const Digits&, const Digits&) = default;
};

std::ostream& operator<<(std::ostream& out, const Digits& d) {
    return out << d.digits << " e" << d.exponent;
}

Digits digits_of(const ShortestDecimal& d) {
    return {std::string(d.digits, static_cast<std::size_t>(d.count)), d.exponent};
}

// mantissa * 10^place, as significant digits without trailing zeros.
Digits normalized(std::uint64_t mantissa, int place) {
    std::string text = std::to_string(mantissa);
    // Taken before the zeros are cut, since cutting them does not move the first digit: 1200 with
    // place -2 has exponent -2 + 4 - 1 = 1 and becomes 12 e1.
    const int exponent = place + static_cast<int>(text.size()) - 1;
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    return {text, exponent};
}

template <typename F>
bool reads_back(std::uint64_t mantissa, int place, F value) {
    const std::string text = std::to_string(mantissa) + "e" + std::to_string(place);
    // A float has to be read with strtof: strtod gives the double nearest to 0.1, which does not
    // equal 0.1f.
    if constexpr (sizeof(F) == sizeof(float))
        return std::strtof(text.c_str(), nullptr) == value;
    else
        return std::strtod(text.c_str(), nullptr) == value;
}

// For each length, the correctly rounded decimal and its two neighbours at that length: the
// nearest that reads back wins, and the first length with one is the shortest.
template <typename F>
Digits plain_shortest(F value) {
    // 17 significant digits are enough to identify any double, and 9 any float, so a finite
    // positive value returns before the loop ends.
    for (int precision = 1; precision <= 17; ++precision) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        std::uint64_t mantissa = 0;
        const char* p = text;
        for (; *p != 'e'; ++p)
            if (*p != '.') mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        // The digits were gathered as one integer, so the power of ten drops by the digits after
        // the point: 2.5e+00 gives mantissa 25 and place -1.
        const int place = std::atoi(p + 1) - (precision - 1);
        if (reads_back(mantissa, place, value)) return normalized(mantissa, place);
        // Just above a power of two the values lie twice as far apart as below it, so the nearest
        // decimal can miss on the low side while the one above still reads back.
        for (std::uint64_t neighbour : {mantissa - 1, mantissa + 1})
            if (reads_back(neighbour, place, value)) return normalized(neighbour, place);
    }
    ADD_FAILURE() << "no decimal of 17 digits reads back";
    return {};
}

template <typename F>
std::vector<F> sample_values(int random_count, std::uint64_t stride) {
    using Bits = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;
    const auto from_bits = [](Bits bits) {
        F v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    };
    std::vector<F> values;
    const auto add = [&](F v) {
        // Drops the zero below the smallest value, the infinity above the largest, and infinite or
        // NaN bit patterns, so the samples are finite and positive as plain_shortest needs.
        if (std::isfinite(v) && v > 0) values.push_back(v);
    };
    // Every power of two (where the gap below halves), with both neighbours.
    for (F v = std::numeric_limits<F>::denorm_min(); std::isfinite(v); v *= 2) {
        // Doubling is exact from the smallest subnormal up, so v reaches each power of two and the
        // loop ends when it overflows to infinity.
        add(v);
        add(std::nextafter(v, F(0)));
        add(std::nextafter(v, std::numeric_limits<F>::infinity()));
    }
    for (F v :
         {std::numeric_limits<F>::min(), std::numeric_limits<F>::max(), std::numeric_limits<F>::epsilon(),
          F(0.1), F(0.2), F(0.3), F(1) / F(3), F(2) / F(3), F(1e23), F(9007199254740993.0), F(5e-324),
          F(123456.7), F(1234567808.0), F(0.001), F(1e-5), F(100), F(1e10), F(299792458), F(4.35)}) {
        add(v);
        add(std::nextafter(v, F(0)));
        add(std::nextafter(v, std::numeric_limits<F>::infinity()));
    }
    // Powers of ten and their neighbours, where the digit count changes.
    for (int e = std::numeric_limits<F>::min_exponent10 - 5; e <= std::numeric_limits<F>::max_exponent10;
         ++e) {
        const F v = static_cast<F>(std::pow(10.0L, e));
        add(v);
        add(std::nextafter(v, F(0)));
        add(std::nextafter(v, std::numeric_limits<F>::infinity()));
    }
    const Bits top = static_cast<Bits>(std::numeric_limits<Bits>::max() >> 1);  // positive patterns
    // The exponent sits in the high bits, so even steps through the patterns spread over all
    // magnitudes: a stride of 2^19 takes 16 floats from each power-of-two range.
    for (std::uint64_t bits = 1; bits < top; bits += stride) add(from_bits(static_cast<Bits>(bits)));
    // A fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 random(20261223u);
    for (int i = 0; i < random_count; ++i) add(from_bits(static_cast<Bits>(random() & top)));
    return values;
}

TEST(ShortestDecimal, FloatsMatchThePlainModel) {
    for (float v : sample_values<float>(3000, 1u << 19))
        ASSERT_EQ(digits_of(td::shortest_decimal(v)), plain_shortest(v)) << std::hexfloat << v;
}

TEST(ShortestDecimal, DoublesMatchThePlainModel) {
    for (double v : sample_values<double>(3000, std::uint64_t{1} << 51))
        ASSERT_EQ(digits_of(td::shortest_decimal(v)), plain_shortest(v)) << std::hexfloat << v;
}

TEST(ShortestDecimal, SignIsIgnored) {
    EXPECT_EQ(digits_of(td::shortest_decimal(-0.1f)), (Digits{"1", -1}));
    EXPECT_EQ(digits_of(td::shortest_decimal(-2.5)), (Digits{"25", 0}));
}

TEST(ShortestDecimal, AsDoubleIsTheNearestDoubleToTheDigits) {
    // Widening 0.1f directly gives 0.10000000149011612; going through the shortest digits gives
    // the double written 0.1.
    EXPECT_EQ(td::shortest_as_double(0.1f), 0.1);
    EXPECT_EQ(td::shortest_as_double(-1.3f), -1.3);
    EXPECT_EQ(td::shortest_as_double(3.0e38f), 3.0e38);
    EXPECT_EQ(td::shortest_as_double(1e-45f), 1e-45);
    // -0.0 == 0.0 holds, so the sign bit is checked instead.
    EXPECT_TRUE(std::signbit(td::shortest_as_double(-0.0f)));
    EXPECT_EQ(td::shortest_as_double(std::numeric_limits<float>::infinity()),
              std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(td::shortest_as_double(std::numeric_limits<float>::quiet_NaN())));
}

TEST(ShortestText, FixedOrScientificWhicheverIsShorter) {
    struct Case {
        float value;
        const char* text;
    };
    // The shorter spelling wins and a tie goes to fixed: 0.001 and 1e-03 are both five characters.
    // 123456790.0f is stored as 123456792, and its nine fixed characters beat 1.2345679e+08.
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
        {1.0f, "1"},
        {0.5f, "0.5"},
        {-2.25f, "-2.25"},
        {100.0f, "100"},
        {0.001f, "0.001"},
        {1e-5f, "1e-05"},
        {123456.7f, "123456.7"},
        {1e10f, "1e+10"},
        {1e20f, "1e+20"},
        {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"},
        // A whole number in fixed notation shows its exact value, not zeros after the shortest digits.
        {1234567808.0f, "1234567808"},
        {123456790.0f, "123456792"},
    };
    for (const Case& c : cases) EXPECT_EQ(td::shortest_text(c.value), c.text) << std::hexfloat << c.value;
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// What this build printed before the digits were its own.
TEST(ShortestDecimal, MatchesTheLibrarysToChars) {
    const auto library_digits = [](auto v) {
        char text[64];
        // One byte is held back for the terminator that atoi needs, as to_chars writes none.
        const auto r = std::to_chars(text, text + sizeof text - 1, v, std::chars_format::scientific);
        *r.ptr = '\0';
        Digits d;
        const char* p = text;
        for (; p != r.ptr && *p != 'e'; ++p)
            if (*p != '.') d.digits += *p;
        d.exponent = std::atoi(p + 1);
        return d;
    };
    // The odd stride varies the low mantissa bits from sample to sample, which a power of two
    // would leave fixed.
    for (float v : sample_values<float>(100000, 16411))
        ASSERT_EQ(digits_of(td::shortest_decimal(v)), library_digits(v)) << std::hexfloat << v;
    for (double v : sample_values<double>(100000, std::uint64_t{1} << 49))
        ASSERT_EQ(digits_of(td::shortest_decimal(v)), library_digits(v)) << std::hexfloat << v;
}

TEST(ShortestText, MatchesTheLibrarysToChars) {
    for (float v : sample_values<float>(100000, 16411)) {
        // The samples are all positive, so the negative half is made here.
        for (float signed_value : {v, -v}) {
            char text[64];
            // With no format given, to_chars picks the shorter of fixed and scientific, the same
            // choice shortest_text has to make.
            const auto r = std::to_chars(text, text + sizeof text, signed_value);
            ASSERT_EQ(td::shortest_text(signed_value), std::string(text, r.ptr))
                << std::hexfloat << signed_value;
        }
    }
}
#endif

}  // namespace
