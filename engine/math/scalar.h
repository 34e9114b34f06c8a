// Scalar helpers shared by engine and gameplay code: clamping, interpolation, angle wrapping,
// critically damped springs and integer rounding. Angles are in degrees throughout.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace td {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
inline constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// NaN passes through unchanged, so a bad value is visible rather than silently pinned to a bound.
constexpr float clamp(float value, float lo, float hi) {
    return value < lo ? lo : (hi < value ? hi : value);
}
constexpr int clamp(int value, int lo, int hi) {
    return value < lo ? lo : (hi < value ? hi : value);
}
constexpr float clamp01(float value) {
    return clamp(value, 0.0f, 1.0f);
}

// a + (b - a) * t evaluated in double and rounded once, so t = 1 lands exactly on b.
constexpr float lerp_unclamped(float a, float b, float t) {
    const double da = a;
    return static_cast<float>(da + (static_cast<double>(b) - da) * static_cast<double>(t));
}
// t is clamped to [0, 1].
constexpr float lerp(float a, float b, float t) {
    return lerp_unclamped(a, b, clamp01(t));
}

// Where value sits between a and b as a fraction in [0, 1]; 0 when a == b.
constexpr float inverse_lerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    const double da = a;
    return clamp01(static_cast<float>((static_cast<double>(value) - da) / (static_cast<double>(b) - da)));
}

// t - floor(t / length) * length, kept inside [0, length) despite rounding (length must be > 0;
// otherwise 0 is returned).
inline float repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    const double l = length;
    double r = static_cast<double>(t) - std::floor(static_cast<double>(t) / l) * l;
    if (r < 0.0) r += l;
    const float out = static_cast<float>(r);
    // A value a hair below length can round up to it; it is the same point as 0 on the circle.
    return out >= length ? 0.0f : out;
}

// Shortest signed turn from current to target, in (-180, 180]; an exact half turn is +180.
inline float delta_angle(float current, float target) {
    double d = static_cast<double>(target) - static_cast<double>(current);
    d -= std::floor(d / 360.0) * 360.0;
    if (d < 0.0) d += 360.0;
    if (d >= 360.0) d -= 360.0;
    if (d > 180.0) d -= 360.0;
    const float out = static_cast<float>(d);
    return out <= -180.0f ? 180.0f : out;
}

// Like lerp, but travels the shorter way round: b - a is first wrapped into (-180, 180].
// The result is not wrapped, e.g. lerp_angle(10, 350, 1) == -10.
inline float lerp_angle(float a, float b, float t) {
    return static_cast<float>(static_cast<double>(a) +
                              static_cast<double>(delta_angle(a, b)) * static_cast<double>(clamp01(t)));
}

// Steps current towards target by at most max_delta without passing it.
inline float move_towards(float current, float target, float max_delta) {
    const double d = static_cast<double>(target) - static_cast<double>(current);
    if (std::fabs(d) <= static_cast<double>(max_delta)) return target;
    return static_cast<float>(static_cast<double>(current) +
                              std::copysign(static_cast<double>(max_delta), d));
}

// move_towards for angles: turns the shorter way round. The result is not wrapped into [0, 360).
inline float move_towards_angle(float current, float target, float max_delta) {
    const float d = delta_angle(current, target);
    return move_towards(current, current + d, max_delta);
}

// 1 for zero (and -0), as gameplay code expects a facing of +1 when standing still.
constexpr float sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

// Equal within 1e-6 absolute near zero and 1e-6 relative for magnitudes above 1.
inline bool approximately(float a, float b) {
    if (a == b) return true;
    const float scale = std::fmax(1.0f, std::fmax(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= 1e-6f * scale;
}

// Critically damped spring towards target. velocity is carried between calls by the caller.
// smooth_time is roughly the time to reach the target (clamped to at least 1e-4); the distance the
// spring pulls from is limited to max_speed * smooth_time, which caps the speed at max_speed.
// The result never passes the target; on arrival velocity becomes 0.
inline float smooth_damp(float current, float target, float& velocity, float smooth_time, float max_speed,
                         float dt) {
    smooth_time = std::fmax(1e-4f, smooth_time);
    const float omega = 2.0f / smooth_time;
    const float x = omega * dt;
    // Cheap rational approximation of exp(-x), accurate to well under 1% for the step sizes games use.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float max_change = std::fmax(0.0f, max_speed) * smooth_time;
    const float change = clamp(current - target, -max_change, max_change);
    const float clamped_target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = clamped_target + (change + temp) * decay;
    const bool passed = (current < target && output > target) || (current > target && output < target);
    if (passed) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

// smooth_damp along the shorter way round; the result is not wrapped into [0, 360).
inline float smooth_damp_angle(float current, float target, float& velocity, float smooth_time,
                               float max_speed, float dt) {
    return smooth_damp(current, current + delta_angle(current, target), velocity, smooth_time, max_speed, dt);
}

namespace detail {
// 64 bits on every target (long is 32 on some), so a rounded number is the same everywhere.
inline std::int64_t saturate_to_int64(double whole) {
    if (std::isnan(whole)) return 0;
    if (whole >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    if (whole <= static_cast<double>(std::numeric_limits<std::int64_t>::min()))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}
}  // namespace detail

// Banker's rounding: ties go to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Independent of
// the floating-point rounding mode. Out-of-range values saturate; NaN gives 0.
inline std::int64_t round_half_even(double value) {
    const double lower = std::floor(value);
    // Exact except in (-0.5, 0), where any rounding still leaves frac >= 0.5 and the answer 0.
    const double frac = value - lower;
    double whole = lower;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(lower, 2.0) != 0.0)) whole = lower + 1.0;
    return detail::saturate_to_int64(whole);
}

// Ties go away from zero (2.5 -> 3, -2.5 -> -3). Out-of-range values saturate; NaN gives 0.
inline std::int64_t round_half_away(double value) {
    return detail::saturate_to_int64(std::round(value));
}

// The bits of a float, for comparing or hashing exactly (-0 is not 0, a NaN is itself).
inline std::uint32_t float_bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace td
