// Shortest digits by the free-format method: the value and the half-gaps to its neighbours as exact
// ratios of big integers (r / s, m+ / s, m- / s), one digit at a time until a digit ends inside
// the interval of decimals that read back as the value. Halfway decimals read back as the neighbour
// with the even significand, so the interval's ends belong to it exactly when its significand is
// even. When both candidates of the last digit read back and the value lies exactly halfway between
// them (4194303.75f: 4194303.7 or 4194303.8), the even digit wins, as in the C library's printf.
#include "engine/math/shortest.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace td {
namespace {

// An unsigned integer of up to kWords 32-bit words, least significant first. A double's ratios
// reach about 2^1080; 40 words hold 2^1280.
class BigNum {
  public:
    static constexpr int kWords = 40;

    explicit BigNum(std::uint64_t v = 0) {
        words_[0] = static_cast<std::uint32_t>(v);
        words_[1] = static_cast<std::uint32_t>(v >> 32);
        used_ = words_[1] != 0 ? 2 : (words_[0] != 0 ? 1 : 0);
    }

    void shift_left(int bits) {
        if (used_ == 0 || bits == 0) return;
        const int whole = bits / 32;
        const int part = bits % 32;
        if (part == 0) {
            for (int i = used_ - 1; i >= 0; --i) words_[i + whole] = words_[i];
        } else {
            words_[used_ + whole] = 0;
            for (int i = used_ - 1; i >= 0; --i) {
                words_[i + whole + 1] |= words_[i] >> (32 - part);
                words_[i + whole] = words_[i] << part;
            }
        }
        for (int i = 0; i < whole; ++i) words_[i] = 0;
        used_ += whole + 1;
        trim();
    }

    void multiply(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (int i = 0; i < used_; ++i) {
            const std::uint64_t p = static_cast<std::uint64_t>(words_[i]) * m + carry;
            words_[i] = static_cast<std::uint32_t>(p);
            carry = p >> 32;
        }
        if (carry != 0) words_[used_++] = static_cast<std::uint32_t>(carry);
    }

    void multiply_pow10(int n) {
        static constexpr std::uint32_t kPow10[] = {1,      10,      100,      1000,      10000,
                                                   100000, 1000000, 10000000, 100000000, 1000000000};
        for (; n >= 9; n -= 9) multiply(kPow10[9]);
        if (n > 0) multiply(kPow10[n]);
    }

    void add(const BigNum& o) {
        std::uint64_t carry = 0;
        const int n = used_ > o.used_ ? used_ : o.used_;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t a = i < used_ ? words_[i] : 0;
            const std::uint64_t b = i < o.used_ ? o.words_[i] : 0;
            const std::uint64_t sum = a + b + carry;
            words_[i] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        used_ = n;
        if (carry != 0) words_[used_++] = static_cast<std::uint32_t>(carry);
    }

    // Requires *this >= o.
    void subtract(const BigNum& o) {
        std::uint32_t borrow = 0;
        for (int i = 0; i < used_; ++i) {
            const std::uint64_t b = static_cast<std::uint64_t>(i < o.used_ ? o.words_[i] : 0) + borrow;
            borrow = words_[i] < b ? 1 : 0;
            words_[i] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(words_[i]) - b);
        }
        trim();
    }

    friend int compare(const BigNum& a, const BigNum& b) {
        if (a.used_ != b.used_) return a.used_ < b.used_ ? -1 : 1;
        for (int i = a.used_ - 1; i >= 0; --i)
            if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i] ? -1 : 1;
        return 0;
    }

  private:
    void trim() {
        while (used_ > 0 && words_[used_ - 1] == 0) --used_;
    }

    std::uint32_t words_[kWords] = {};
    int used_ = 0;
};

// (a + b) compared with c.
int compare_sum(const BigNum& a, const BigNum& b, const BigNum& c) {
    BigNum sum = a;
    sum.add(b);
    return compare(sum, c);
}

// value = significand * 2^exponent; `narrow_below` when the gap to the next smaller value is half
// the gap to the next larger (the significand is a power of two above the smallest normal).
struct Binary {
    std::uint64_t significand;
    int exponent;
    bool narrow_below;
};

Binary binary_of(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0) return {fraction, -1074, false};
    return {fraction | (std::uint64_t{1} << 52), biased - 1075, fraction == 0 && biased > 1};
}

Binary binary_of(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 23) & 0xff);
    const std::uint64_t fraction = bits & ((std::uint32_t{1} << 23) - 1);
    if (biased == 0) return {fraction, -149, false};
    return {fraction | (std::uint64_t{1} << 23), biased - 150, fraction == 0 && biased > 1};
}

int bit_length(std::uint64_t v) {
    int n = 0;
    for (; v != 0; v >>= 1) ++n;
    return n;
}

ShortestDecimal generate(const Binary& b) {
    // value = r / s; the neighbours lie at (r - m_minus) / s and (r + m_plus) / s times two.
    BigNum r(b.significand), s(1), m_plus(1), m_minus(1);
    if (b.exponent >= 0) {
        r.shift_left(b.exponent + (b.narrow_below ? 2 : 1));
        s = BigNum(b.narrow_below ? 4 : 2);
        m_plus.shift_left(b.exponent + (b.narrow_below ? 1 : 0));
        m_minus.shift_left(b.exponent);
    } else {
        r.shift_left(b.narrow_below ? 2 : 1);
        s.shift_left((b.narrow_below ? 2 : 1) - b.exponent);
        if (b.narrow_below) m_plus = BigNum(2);
    }
    const bool ends_inside = b.significand % 2 == 0;

    // 10^(k-1) <= value for this k, from the binary exponent; the loop below raises it to the first
    // power of ten above the upper end, so the first digit is the leading one.
    const int top_bit = b.exponent + bit_length(b.significand) - 1;
    int k = static_cast<int>(std::ceil(top_bit * 0.30102999566398114));
    if (k >= 0) {
        s.multiply_pow10(k);
    } else {
        r.multiply_pow10(-k);
        m_plus.multiply_pow10(-k);
        m_minus.multiply_pow10(-k);
    }
    const auto reaches_above = [&](const BigNum& rest) {
        const int c = compare_sum(rest, m_plus, s);
        return ends_inside ? c >= 0 : c > 0;
    };
    while (reaches_above(r)) {
        s.multiply(10);
        ++k;
    }

    ShortestDecimal out;
    out.exponent = k - 1;
    while (out.count < ShortestDecimal::kMaxDigits) {
        r.multiply(10);
        m_plus.multiply(10);
        m_minus.multiply(10);
        int digit = 0;
        while (compare(r, s) >= 0) {
            r.subtract(s);
            ++digit;
        }
        const int low = compare(r, m_minus);
        const bool down_inside = ends_inside ? low <= 0 : low < 0;  // this digit reads back
        const bool up_inside = reaches_above(r);                    // the digit above does
        if (!down_inside && !up_inside) {
            out.digits[out.count++] = static_cast<char>('0' + digit);
            continue;
        }
        if (down_inside && up_inside) {
            BigNum twice = r;
            twice.shift_left(1);
            const int c = compare(twice, s);
            if (c > 0 || (c == 0 && digit % 2 == 1)) ++digit;
        } else if (up_inside) {
            ++digit;
        }
        out.digits[out.count++] = static_cast<char>('0' + digit);
        break;
    }
    return out;
}

}  // namespace

ShortestDecimal shortest_decimal(double value) {
    return generate(binary_of(std::fabs(value)));
}

ShortestDecimal shortest_decimal(float value) {
    return generate(binary_of(std::fabs(value)));
}

double shortest_as_double(float value) {
    if (!std::isfinite(value) || value == 0.0f) return value;
    const ShortestDecimal d = shortest_decimal(value);
    // The digits as a whole number times a power of ten, read by the C library's exact reader.
    char text[ShortestDecimal::kMaxDigits + 16];
    std::snprintf(text, sizeof text, "%.*se%d", d.count, d.digits, d.exponent - d.count + 1);
    const double magnitude = std::strtod(text, nullptr);
    return std::signbit(value) ? -magnitude : magnitude;
}

std::string shortest_text(float value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return negative ? "-nan" : "nan";
    if (std::isinf(value)) return negative ? "-inf" : "inf";
    if (value == 0.0f) return negative ? "-0" : "0";
    const ShortestDecimal d = shortest_decimal(value);
    const int n = d.count;
    const int x = d.exponent;
    const int x_digits = (x < 0 ? -x : x) >= 100 ? 3 : 2;
    const int scientific_length = n + (n > 1 ? 1 : 0) + 2 + x_digits;
    const int fixed_length = x >= n - 1 ? x + 1 : (x >= 0 ? n + 1 : n + 1 - x);
    std::string out = negative ? "-" : "";
    if (scientific_length < fixed_length) {
        out += d.digits[0];
        if (n > 1) {
            out += '.';
            out.append(d.digits + 1, static_cast<std::size_t>(n - 1));
        }
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "e%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
        return out + exponent;
    }
    if (x >= n - 1) {
        // A whole number prints every digit of its exact value, as printf's "%.0f" does.
        char whole[64];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
        return out + whole;
    }
    if (x >= 0) {
        out.append(d.digits, static_cast<std::size_t>(x + 1));
        out += '.';
        return out.append(d.digits + x + 1, static_cast<std::size_t>(n - x - 1));
    }
    out += "0.";
    out.append(static_cast<std::size_t>(-x - 1), '0');
    return out.append(d.digits, static_cast<std::size_t>(n));
}

}  // namespace td
