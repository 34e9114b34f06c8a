// Pattern formatting on exact decimal digits: the shortest round-trip digits (engine/math/shortest.h)
// are rounded as a decimal string, so binary representation error never decides a tie.
#include "engine/math/format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "engine/math/shortest.h"

namespace td {
namespace {

// Writes numbers as decimal text by patterns such as "000.00": the zeros before the point set the
// minimum of integer digits, those after it the exact number of decimals. The value becomes a
// Decimal, from shortest_decimal for floating values and std::to_chars for integers, and render
// rounds it and writes it out. Writer goes on counting past the end of its buffer, so the string
// functions run twice, first to measure and then to fill. On a bad pattern the buffer functions
// return 0 and the string functions throw std::invalid_argument.
struct Pattern {
    int int_digits = 0;
    int decimals = 0;
};

// "00.0" gives 2 and 1. At least one zero is required before the point, and one after it if there
// is a point, so "", ".0" and "0." are refused. On failure `out` may be partly filled.
bool parse_pattern(std::string_view pattern, Pattern& out) {
    std::size_t i = 0;
    while (i < pattern.size() && pattern[i] == '0') ++i;
    out.int_digits = static_cast<int>(i);
    if (out.int_digits == 0) return false;
    if (i == pattern.size()) return true;
    if (pattern[i] != '.') return false;
    ++i;
    const std::size_t first_decimal = i;
    while (i < pattern.size() && pattern[i] == '0') ++i;
    out.decimals = static_cast<int>(i - first_decimal);
    return i == pattern.size() && out.decimals > 0;
}

// Appends into a caller buffer with snprintf semantics, counting what did not fit.
class Writer {
  public:
    Writer(char* buf, std::size_t n) : buf_(buf), n_(n) {}
    void put(char c) {
        // Keeps the last byte for the terminator. With n of 4, four characters store three, finish
        // puts the null in buf[3] and still returns 4. With n of 0 nothing is written, so buf may
        // be null.
        if (len_ + 1 < n_) buf_[len_] = c;
        ++len_;
    }
    void put(std::string_view s) {
        for (char c : s) put(c);
    }
    std::size_t finish() {
        if (n_ > 0) buf_[len_ < n_ ? len_ : n_ - 1] = '\0';
        return len_;
    }

  private:
    char* buf_;
    std::size_t n_;
    std::size_t len_ = 0;
};

// A non-negative decimal: digit i ('0'..'9') has place value 10^(exp - i).
struct Decimal {
    static constexpr int kCapacity = 32;
    char digits[kCapacity] = {};
    int count = 0;
    int exp = 0;

    // Places outside the stored digits read as '0', which supplies leading and trailing zeros and
    // lets an empty Decimal stand for zero.
    char digit_at(int place) const {
        const int i = exp - place;
        return i >= 0 && i < count ? digits[i] : '0';
    }
    bool is_zero() const {
        for (int i = 0; i < count; ++i)
            if (digits[i] != '0') return false;
        return true;
    }

    // Keeps places >= -decimals, rounding the first dropped digit half away from zero.
    void round_to(int decimals) {
        // The number of leading digits that survive. For 1.25 to one decimal, digits 125 with exp
        // 0 give keep 2; the dropped 5 rounds up and leaves 13, read as 1.3.
        const int keep = exp + decimals + 1;
        if (keep >= count) return;
        // No stored digit survives. With keep 0 the first digit is the one that decides: 0.07 to
        // one decimal becomes 0.1. Below 0, as for 0.007, the digit next to the cut is a zero, so
        // the result is zero.
        if (keep <= 0) {
            const bool up = keep == 0 && digits[0] >= '5';
            count = 0;
            if (up) {
                digits[0] = '1';
                count = 1;
                exp = -decimals;
            }
            return;
        }
        const bool up = digits[keep] >= '5';
        count = keep;
        if (!up) return;
        // Carries leftwards through nines: 1.96 to one decimal keeps 19, which turns into 20 and
        // reads as 2.0.
        for (int i = count - 1; i >= 0; --i) {
            if (digits[i] != '9') {
                ++digits[i];
                return;
            }
            digits[i] = '0';
        }
        // Carried out of the leading digit (e.g. 9.99 -> 10.0): only the new leading 1 matters since
        // every digit after it is now zero.
        digits[0] = '1';
        count = 1;
        ++exp;
    }
};

Decimal decimal_of(const ShortestDecimal& shortest) {
    Decimal d;
    std::memcpy(d.digits, shortest.digits, static_cast<std::size_t>(shortest.count));
    d.count = shortest.count;
    d.exp = shortest.exponent;
    return d;
}

std::size_t render(Writer& out, bool negative, Decimal d, const Pattern& pattern) {
    d.round_to(pattern.decimals);
    // Tested after rounding, so -0.04 with "0.0" prints 0.0 without a minus sign.
    const bool zero = d.is_zero();
    const int natural_int_digits = !zero && d.exp >= 0 ? d.exp + 1 : 1;
    // The pattern can only widen the integer part: with "00", 7 prints as 07 and 1234 keeps all
    // four digits.
    const int width = natural_int_digits > pattern.int_digits ? natural_int_digits : pattern.int_digits;
    if (negative && !zero) out.put('-');
    for (int place = width - 1; place >= 0; --place) out.put(d.digit_at(place));
    if (pattern.decimals > 0) {
        out.put('.');
        for (int place = -1; place >= -pattern.decimals; --place) out.put(d.digit_at(place));
    }
    return out.finish();
}

// Called before anything is put, so a buffer with room ends up holding an empty string.
std::size_t fail(Writer& out) {
    out.finish();
    return 0;
}

template <typename F>
std::size_t format_floating(char* buf, std::size_t n, F value, std::string_view pattern) {
    Writer out(buf, n);
    Pattern p;
    if (!parse_pattern(pattern, p)) return fail(out);
    if (std::isnan(value)) {
        out.put("NaN");
        return out.finish();
    }
    if (std::isinf(value)) {
        out.put(value < 0 ? "-Infinity" : "Infinity");
        return out.finish();
    }
    Decimal d;
    // Zero skips the conversion, as the default Decimal already reads as 0.
    if (value != 0) d = decimal_of(shortest_decimal(value));
    return render(out, std::signbit(value), d, p);
}

template <typename F>
std::string format_floating_string(F value, std::string_view pattern) {
    if (!is_valid_pattern(pattern))
        throw std::invalid_argument("invalid number pattern: " + std::string(pattern));
    const std::size_t len = format_floating(nullptr, 0, value, pattern);
    std::string s(len, '\0');
    // len + 1 makes room for the terminator, which lands on the string's own closing null.
    format_floating(s.data(), len + 1, value, pattern);
    return s;
}

}  // namespace

bool is_valid_pattern(std::string_view pattern) {
    Pattern p;
    return parse_pattern(pattern, p);
}

std::size_t format_pattern_to(char* buf, std::size_t n, double value, std::string_view pattern) {
    return format_floating(buf, n, value, pattern);
}

// Passes the value on as a float instead of widening it, so shortest_decimal sees the type the
// caller had.
std::size_t format_pattern_to(char* buf, std::size_t n, float value, std::string_view pattern) {
    return format_floating(buf, n, value, pattern);
}

// The sign comes separately from the magnitude, so the most negative signed value can be passed
// without overflow.
std::size_t format_integer_pattern_to(char* buf, std::size_t n, bool negative, unsigned long long magnitude,
                                      std::string_view pattern) {
    Writer out(buf, n);
    Pattern p;
    if (!parse_pattern(pattern, p)) return fail(out);
    Decimal d;
    // A 64-bit magnitude has at most 20 digits and fits, so the error code is not looked at. 250
    // gives count 3 and exp 2; 0 gives the single digit 0.
    const std::to_chars_result r = std::to_chars(d.digits, d.digits + Decimal::kCapacity, magnitude);
    d.count = static_cast<int>(r.ptr - d.digits);
    d.exp = d.count - 1;
    return render(out, negative, d, p);
}

std::string format_pattern(double value, std::string_view pattern) {
    return format_floating_string(value, pattern);
}

std::string format_pattern(float value, std::string_view pattern) {
    return format_floating_string(value, pattern);
}

std::string format_integer_pattern(bool negative, unsigned long long magnitude, std::string_view pattern) {
    if (!is_valid_pattern(pattern))
        throw std::invalid_argument("invalid number pattern: " + std::string(pattern));
    const std::size_t len = format_integer_pattern_to(nullptr, 0, negative, magnitude, pattern);
    std::string s(len, '\0');
    format_integer_pattern_to(s.data(), len + 1, negative, magnitude, pattern);
    return s;
}

std::size_t to_text_to(char* buf, std::size_t n, int value) {
    return format_pattern_to(buf, n, value, "0");
}

std::string to_text(int value) {
    return format_pattern(value, "0");
}

}  // namespace td
