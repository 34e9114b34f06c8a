// 2D and 3D float vectors. World space is left-handed: x right, y up, z forward, so
// cross(right, up) == forward. Lengths, dots and crosses are accumulated in double so huge, tiny
// and nearly parallel inputs still give correctly rounded float answers.
#pragma once

#include <cmath>
#include <iosfwd>

#include "engine/math/scalar.h"

namespace td {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    static constexpr Vec2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vec2 one() { return {1.0f, 1.0f}; }

    friend constexpr bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static constexpr Vec3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vec3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vec3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vec3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vec3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vec3 back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vec3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vec3 left() { return {-1.0f, 0.0f, 0.0f}; }

    friend constexpr bool operator==(const Vec3&, const Vec3&) = default;
};

// --- Vec2 ---

constexpr Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vec2 operator-(Vec2 v) {
    return {-v.x, -v.y};
}
constexpr Vec2 operator*(Vec2 v, float s) {
    return {v.x * s, v.y * s};
}
constexpr Vec2 operator*(float s, Vec2 v) {
    return {v.x * s, v.y * s};
}
constexpr Vec2 operator/(Vec2 v, float s) {
    return {v.x / s, v.y / s};
}
constexpr Vec2& operator+=(Vec2& a, Vec2 b) {
    return a = a + b;
}
constexpr Vec2& operator-=(Vec2& a, Vec2 b) {
    return a = a - b;
}
constexpr Vec2& operator*=(Vec2& a, float s) {
    return a = a * s;
}
constexpr Vec2& operator/=(Vec2& a, float s) {
    return a = a / s;
}

// Component-wise product.
constexpr Vec2 scale(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

constexpr float dot(Vec2 a, Vec2 b) {
    return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y);
}
// z of the 3D cross product: positive when b lies counter-clockwise of a in the x-right, y-up plane.
constexpr float cross(Vec2 a, Vec2 b) {
    return static_cast<float>(static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x);
}
constexpr float sqr_length(Vec2 v) {
    return v.x * v.x + v.y * v.y;
}
inline float length(Vec2 v) {
    return static_cast<float>(std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y));
}
// The zero vector stays zero.
inline Vec2 normalized(Vec2 v) {
    const double len = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
    if (len == 0.0) return {};
    return {static_cast<float>(v.x / len), static_cast<float>(v.y / len)};
}
inline float distance(Vec2 a, Vec2 b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}
constexpr Vec2 lerp_unclamped(Vec2 a, Vec2 b, float t) {
    return {lerp_unclamped(a.x, b.x, t), lerp_unclamped(a.y, b.y, t)};
}
// t is clamped to [0, 1].
constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return lerp_unclamped(a, b, clamp01(t));
}

// Every component within eps.
inline bool approx_equal(Vec2 a, Vec2 b, float eps = 1e-5f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}

std::ostream& operator<<(std::ostream& os, Vec2 v);

// --- Vec3 ---

constexpr Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vec3 operator-(Vec3 v) {
    return {-v.x, -v.y, -v.z};
}
constexpr Vec3 operator*(Vec3 v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vec3 operator*(float s, Vec3 v) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vec3 operator/(Vec3 v, float s) {
    return {v.x / s, v.y / s, v.z / s};
}
constexpr Vec3& operator+=(Vec3& a, Vec3 b) {
    return a = a + b;
}
constexpr Vec3& operator-=(Vec3& a, Vec3 b) {
    return a = a - b;
}
constexpr Vec3& operator*=(Vec3& a, float s) {
    return a = a * s;
}
constexpr Vec3& operator/=(Vec3& a, float s) {
    return a = a / s;
}

// Component-wise product, e.g. applying a local scale.
constexpr Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

constexpr float dot(Vec3 a, Vec3 b) {
    return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                              static_cast<double>(a.z) * b.z);
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    const double ax = a.x, ay = a.y, az = a.z;
    return {static_cast<float>(ay * b.z - az * b.y), static_cast<float>(az * b.x - ax * b.z),
            static_cast<float>(ax * b.y - ay * b.x)};
}
constexpr float sqr_length(Vec3 v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
inline float length(Vec3 v) {
    const double x = v.x, y = v.y, z = v.z;
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}
// The zero vector stays zero.
inline Vec3 normalized(Vec3 v) {
    const double x = v.x, y = v.y, z = v.z;
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0) return {};
    return {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len)};
}
inline float distance(Vec3 a, Vec3 b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    const double dz = static_cast<double>(a.z) - b.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}
constexpr Vec3 lerp_unclamped(Vec3 a, Vec3 b, float t) {
    return {lerp_unclamped(a.x, b.x, t), lerp_unclamped(a.y, b.y, t), lerp_unclamped(a.z, b.z, t)};
}
// t is clamped to [0, 1].
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return lerp_unclamped(a, b, clamp01(t));
}

// Every component within eps.
inline bool approx_equal(Vec3 a, Vec3 b, float eps = 1e-5f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

// Unsigned angle in degrees, [0, 180]; 0 when either vector is zero. Uses atan2 of |a x b| and a . b,
// which stays accurate for nearly parallel and nearly opposite vectors where acos does not.
float angle_between(Vec3 a, Vec3 b);

// Steps current towards target by at most max_distance without passing it.
Vec3 move_towards(Vec3 current, Vec3 target, float max_distance);

// Critically damped spring, as the float smooth_damp, with the pull distance limited by length.
Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float max_speed, float dt);

std::ostream& operator<<(std::ostream& os, Vec3 v);

}  // namespace td
