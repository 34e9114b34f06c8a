// Unit quaternions for orientation in the left-handed, y-up, z-forward world.
//
// Sign convention: a positive angle about an axis turns clockwise when looking from the tip of the
// axis back towards the origin. Concretely, +x pitches the nose down (forward -> (0, -sin, cos)),
// +y yaws right (forward -> right at 90), and +z banks left (up -> left at 90).
//
// Composition: (a * b) * v == a * (b * v), i.e. b is applied first. For a node with orientation q:
//   q = q * Quat::angle_axis(deg, axis);   // turn about the node's own (local) axis
//   q = Quat::angle_axis(deg, axis) * q;   // turn about a world axis
//
// Euler angles are (pitch x, yaw y, roll z) in degrees, composed as q_y * q_x * q_z: roll is applied
// first, then pitch, then yaw.
#pragma once

#include <iosfwd>

#include "engine/math/vec.h"

namespace td {

struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    static constexpr Quat identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Rotation of deg degrees about axis (any length). A zero axis gives identity.
    static Quat angle_axis(float deg, Vec3 axis);
    // angle_axis(y, up) * angle_axis(x, right) * angle_axis(z, forward).
    static Quat from_euler(Vec3 deg);
    static Quat from_euler(float x_deg, float y_deg, float z_deg) {
        return from_euler(Vec3{x_deg, y_deg, z_deg});
    }
    // Orientation whose forward axis points along forward and whose up axis lies as close to up as
    // possible. When forward is parallel to up (or up is zero) the shortest turn from Vec3::forward()
    // is used instead, so looking straight down is a plain 90 degree pitch. Zero forward gives identity.
    static Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up());
    // Shortest rotation taking the direction from onto the direction to. Opposite directions turn
    // half way round an axis perpendicular to from, preferring the world up axis.
    static Quat from_to_rotation(Vec3 from, Vec3 to);

    // (pitch, yaw, roll) in degrees, each in [0, 360), with from_euler(q.euler()) the same rotation as q.
    // Pitch is always within [0, 90] or [270, 360). Looking straight up or down, yaw and roll turn about
    // the same world axis; roll is then reported as 0 and the whole turn as yaw.
    Vec3 euler() const;
    // euler().y, bit for bit, without the two other angles' arc tangents: for code that only needs
    // the heading.
    float yaw() const;

    friend constexpr bool operator==(const Quat&, const Quat&) = default;
};

// Hamilton product: the rotation b followed by a.
constexpr Quat operator*(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
constexpr Quat& operator*=(Quat& a, const Quat& b) {
    return a = a * b;
}

// Rotates v by the unit quaternion q.
constexpr Vec3 operator*(const Quat& q, Vec3 v) {
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = 2.0f * cross(u, v);
    return v + q.w * t + cross(u, t);
}
constexpr Vec3 rotate(const Quat& q, Vec3 v) {
    return q * v;
}

constexpr float dot(const Quat& a, const Quat& b) {
    return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                              static_cast<double>(a.z) * b.z + static_cast<double>(a.w) * b.w);
}
constexpr Quat conjugate(const Quat& q) {
    return {-q.x, -q.y, -q.z, q.w};
}
// Multiplicative inverse; equals the conjugate for unit quaternions. Zero gives identity.
Quat inverse(const Quat& q);
// Unit length copy. Zero gives identity.
Quat normalized(const Quat& q);

// Angle in degrees, [0, 180], of the rotation taking a to b.
float angle(const Quat& a, const Quat& b);
// Spherical interpolation along the shorter arc; t is clamped to [0, 1].
Quat slerp(const Quat& a, const Quat& b, float t);
Quat slerp_unclamped(const Quat& a, const Quat& b, float t);
// Turns from towards to by at most max_deg degrees (negative values are treated as 0).
Quat rotate_towards(const Quat& from, const Quat& to, float max_deg);

// Component-wise within eps, treating q and -q as equal since they are the same rotation.
bool approx_equal(const Quat& a, const Quat& b, float eps = 1e-5f);

std::ostream& operator<<(std::ostream& os, const Quat& q);

}  // namespace td
