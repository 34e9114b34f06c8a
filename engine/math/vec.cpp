// Out-of-line vector functions: the ones that need more than a few instructions, and printing.
#include "engine/math/vec.h"

#include <ostream>

namespace td {

// The cross product is spelled out in doubles because the shared cross() rounds its components to
// float. Neither input needs normalising, as both atan2 arguments scale by |a||b|.
float angle_between(Vec3 a, Vec3 b) {
    const double ax = a.x, ay = a.y, az = a.z;
    const double bx = b.x, by = b.y, bz = b.z;
    const double cx = ay * bz - az * by;
    const double cy = az * bx - ax * bz;
    const double cz = ax * by - ay * bx;
    const double cross_len = std::sqrt(cx * cx + cy * cy + cz * cz);
    const double d = ax * bx + ay * by + az * bz;
    // A zero vector can make d equal -0, and atan2(0, -0) is pi, which would report 180 degrees.
    if (cross_len == 0.0 && d == 0.0) return 0.0f;
    return static_cast<float>(std::atan2(cross_len, d) * kRadToDeg);
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_distance) {
    const double dx = static_cast<double>(target.x) - current.x;
    const double dy = static_cast<double>(target.y) - current.y;
    const double dz = static_cast<double>(target.z) - current.z;
    const double dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The zero test matters for a negative max_distance, where the division below would otherwise
    // be 0 / 0.
    if (dist == 0.0 || dist <= static_cast<double>(max_distance)) return target;
    // From the origin to (3, 4, 0) with max_distance 1, dist is 5, k is 0.2 and the result is
    // (0.6, 0.8, 0).
    const double k = static_cast<double>(max_distance) / dist;
    return {static_cast<float>(current.x + dx * k), static_cast<float>(current.y + dy * k),
            static_cast<float>(current.z + dz * k)};
}

Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float max_speed, float dt) {
    smooth_time = std::fmax(1e-4f, smooth_time);
    const float omega = 2.0f / smooth_time;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float max_change = std::fmax(0.0f, max_speed) * smooth_time;

    Vec3 change = current - target;
    const float change_len = length(change);
    // Scaling the whole vector keeps the pull direction, which per-axis clamping would bend. With
    // max_change 5, a length of 20 is scaled by 0.25.
    if (change_len > max_change) change = change * (max_change / change_len);
    const Vec3 clamped_target = current - change;

    // Needs the incoming velocity, so it comes before the update; output reuses it.
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    Vec3 output = clamped_target + (change + temp) * decay;

    // Past the target means the step carried us across the plane through target facing current.
    if (dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = Vec3::zero();
    }
    return output;
}

std::ostream& operator<<(std::ostream& os, Vec2 v) {
    return os << '(' << v.x << ", " << v.y << ')';
}

// Default stream formatting gives (1, 2.5, 0).
std::ostream& operator<<(std::ostream& os, Vec3 v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace td
