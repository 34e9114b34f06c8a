// Deterministic random numbers for gameplay: PCG32 (XSH-RR output, 64-bit LCG state) with the
// reference seeding procedure, so a seed yields the same sequence on every compiler and machine.
// All mappings to ranges are written out here rather than left to std distributions, whose
// algorithms differ between standard libraries.
#pragma once

#include <cmath>
#include <cstdint>

namespace td {

namespace detail {
// Maps 32 random bits to [min, max) (or (max, min] when max < min) using the top 24 bits, which a
// float in [0, 1) holds exactly. A result that rounds onto max is pulled back to the float before it.
inline float range_from_bits(std::uint32_t bits, float min, float max) {
    const double u = static_cast<double>(bits >> 8) * (1.0 / 16777216.0);
    const float r = static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * u);
    return r == max && min != max ? std::nextafter(max, min) : r;
}
}  // namespace detail

class Random {
  public:
    // stream selects one of 2^63 independent sequences for the same seed.
    explicit Random(std::uint64_t seed = 0, std::uint64_t stream = 0) { reseed(seed, stream); }

    void reseed(std::uint64_t seed, std::uint64_t stream = 0) {
        state_ = 0;
        inc_ = (stream << 1u) | 1u;
        next_u32();
        state_ += seed;
        next_u32();
    }

    std::uint32_t next_u32() {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + inc_;
        const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((0u - rot) & 31u));
    }

    // Uniform in [0, 1), in steps of 2^-24.
    float value01() { return static_cast<float>(next_u32() >> 8) * (1.0f / 16777216.0f); }

    // Uniform in [min, max); min when they are equal.
    float range(float min, float max) { return detail::range_from_bits(next_u32(), min, max); }

    // Uniform integer in [min, max_exclusive), without modulo bias; min when the range is empty.
    int range_int(int min, int max_exclusive) {
        if (max_exclusive <= min) return min;
        const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max_exclusive) - min);
        // Rejecting the lowest 2^32 mod span raw values leaves a whole number of copies of each result.
        const std::uint32_t threshold = (0u - span) % span;
        std::uint32_t r = next_u32();
        while (r < threshold) r = next_u32();
        return static_cast<int>(static_cast<std::int64_t>(min) + r % span);
    }

    friend bool operator==(const Random&, const Random&) = default;

  private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 1;
};

}  // namespace td
