// World-space collision shapes and the geometry the physics world needs from them: bounds,
// penetration between two shapes, and ray intersection. Spheres and capsules are both "round"
// shapes (a segment swept by a radius), so only three pair kinds exist: round-round, round-box
// and box-box.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace td {

// An axis-aligned box in world space.
struct Bounds {
    Vec3 min;
    Vec3 max;

    bool overlaps(const Bounds& other, float margin = 0.0f) const {
        return min.x <= other.max.x + margin && other.min.x <= max.x + margin &&
               min.y <= other.max.y + margin && other.min.y <= max.y + margin &&
               min.z <= other.max.z + margin && other.min.z <= max.z + margin;
    }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    // Grows these bounds to hold `other` too.
    void enclose(const Bounds& other) {
        min = {std::fmin(min.x, other.min.x), std::fmin(min.y, other.min.y), std::fmin(min.z, other.min.z)};
        max = {std::fmax(max.x, other.max.x), std::fmax(max.y, other.max.y), std::fmax(max.z, other.max.z)};
    }
};

enum class ShapeKind : std::uint8_t { Box, Round };

struct WorldShape {
    ShapeKind kind = ShapeKind::Round;
    // Box: centre, unit axes and half extents along them (an oriented box).
    Vec3 center;
    Vec3 axis[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    Vec3 half;
    // Round: the segment p0-p1 swept by radius; a sphere has p0 == p1.
    Vec3 p0;
    Vec3 p1;
    float radius = 0.0f;

    static WorldShape box(Vec3 center, const Quat& rotation, Vec3 half_extents);
    static WorldShape box(Vec3 center, const Vec3 (&axes)[3], Vec3 half_extents);
    static WorldShape sphere(Vec3 center, float radius);
    static WorldShape capsule(Vec3 p0, Vec3 p1, float radius);

    Bounds bounds() const;
    void translate(Vec3 delta);
};

// How shape a touches shape b: pushing a by normal * depth separates them. A negative depth is a
// gap smaller than the margin the caller asked for. The point lies where the two meet, on the
// surface of one of them.
struct ShapeContact {
    Vec3 normal;
    float depth = 0.0f;
    Vec3 point;
};

// True when a and b overlap or come closer than `margin`.
bool shape_contact(const WorldShape& a, const WorldShape& b, float margin, ShapeContact& out);

struct ShapeRayHit {
    float distance = 0.0f;
    Vec3 point;
    Vec3 normal;
};

// The first entry of the ray (unit direction) into the shape within max_distance. A ray that
// starts inside the shape does not hit it.
bool ray_shape(const WorldShape& shape, Vec3 origin, Vec3 direction, float max_distance, ShapeRayHit& out);

// True when the point lies inside the shape or on its surface.
bool shape_contains(const WorldShape& shape, Vec3 point);

// The images of the x, y and z unit axes under the unit rotation q (the columns of its matrix),
// cheaper than rotating each axis on its own.
void rotation_axes(const Quat& q, Vec3 (&axes)[3]);

// The point of the box nearest to p (p itself when inside).
Vec3 closest_point_on_box(const WorldShape& box, Vec3 p);

}  // namespace td
