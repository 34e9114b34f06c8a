// Shape geometry: separating axes for box pairs, closest points for everything round, slab and
// quadratic tests for rays.
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace td {

namespace {

constexpr float kParallelEpsilon = 1e-6f;

float axis_of(Vec3 v, int k) {
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

Vec3 component_min(Vec3 a, Vec3 b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
Vec3 component_max(Vec3 a, Vec3 b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}

// The point p in the box's own frame (origin at its centre, along its axes).
Vec3 to_box(const WorldShape& box, Vec3 p) {
    const Vec3 d = p - box.center;
    return {dot(d, box.axis[0]), dot(d, box.axis[1]), dot(d, box.axis[2])};
}

Vec3 from_box(const WorldShape& box, Vec3 local) {
    return box.center + box.axis[0] * local.x + box.axis[1] * local.y + box.axis[2] * local.z;
}

// Negative inside (minus the distance to the nearest face), the Euclidean distance outside, for a
// point in the box's own frame. Convex, which is what lets a segment's deepest point be found by a
// one-dimensional search.
// std::fmax and std::fmin, inline: they are library calls, and a capsule's deepest point in a box
// takes some fifty distances. A NaN operand gives the other one as there; of two equal operands
// the second is returned, so only the sign of a zero may differ, which the distance below never
// shows (a zero is squared outside, and added to a non-negative length inside).
float max_num(float a, float b) {
    return a > b || b != b ? a : b;
}
float min_num(float a, float b) {
    return a < b || b != b ? a : b;
}

float local_signed_distance(Vec3 half, Vec3 l) {
    const Vec3 q{std::fabs(l.x) - half.x, std::fabs(l.y) - half.y, std::fabs(l.z) - half.z};
    const Vec3 outside{max_num(q.x, 0.0f), max_num(q.y, 0.0f), max_num(q.z, 0.0f)};
    const float inside = min_num(max_num(q.x, max_num(q.y, q.z)), 0.0f);
    return length(outside) + inside;
}

Vec3 closest_point_on_segment(Vec3 a, Vec3 b, Vec3 p) {
    const Vec3 ab = b - a;
    const float len2 = dot(ab, ab);
    if (len2 <= 0.0f) return a;
    return a + ab * clamp01(dot(p - a, ab) / len2);
}

// Closest points between segments p1-q1 and p2-q2.
void closest_points_on_segments(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2) {
    const Vec3 d1 = q1 - p1;
    const Vec3 d2 = q2 - p2;
    const Vec3 r = p1 - p2;
    const float a = dot(d1, d1);
    const float e = dot(d2, d2);
    const float f = dot(d2, r);
    float s = 0.0f;
    float t = 0.0f;
    if (a <= kParallelEpsilon && e <= kParallelEpsilon) {
        // Both are points.
    } else if (a <= kParallelEpsilon) {
        t = clamp01(f / e);
    } else {
        const float c = dot(d1, r);
        if (e <= kParallelEpsilon) {
            s = clamp01(-c / a);
        } else {
            const float b = dot(d1, d2);
            const float denom = a * e - b * b;
            s = denom > 0.0f ? clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = clamp01((b - c) / a);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// Two spheres; the normal points from b to a.
bool sphere_sphere(Vec3 ca, float ra, Vec3 cb, float rb, float margin, ShapeContact& out) {
    const Vec3 d = ca - cb;
    const float dist = length(d);
    const float depth = ra + rb - dist;
    if (depth <= -margin) return false;
    // Coincident centres have no preferred direction; up is as good as any and stable.
    out.normal = dist > 1e-7f ? d / dist : Vec3::up();
    out.depth = depth;
    out.point = cb + out.normal * rb;
    return true;
}

// A sphere against a box; the normal points from the box to the sphere.
bool sphere_box(Vec3 p, float r, const WorldShape& box, float margin, ShapeContact& out) {
    const Vec3 l = to_box(box, p);
    const Vec3 clamped{clamp(l.x, -box.half.x, box.half.x), clamp(l.y, -box.half.y, box.half.y),
                       clamp(l.z, -box.half.z, box.half.z)};
    const bool inside = clamped == l;
    if (!inside) {
        const Vec3 closest = from_box(box, clamped);
        const Vec3 diff = p - closest;
        const float dist = length(diff);
        if (r - dist <= -margin) return false;
        if (dist > 1e-7f) {
            out.normal = diff / dist;
            out.depth = r - dist;
            out.point = closest;
            return true;
        }
    }
    // The centre is inside (or on the surface): leave through the nearest face.
    int best = 0;
    float best_gap = kInfinity;
    for (int k = 0; k < 3; ++k) {
        const float gap = axis_of(box.half, k) - std::fabs(axis_of(l, k));
        if (gap < best_gap) {
            best_gap = gap;
            best = k;
        }
    }
    const float side = axis_of(l, best) >= 0.0f ? 1.0f : -1.0f;
    out.normal = box.axis[best] * side;
    out.depth = r + best_gap;
    out.point = p + out.normal * best_gap;
    return true;
}

// The point of segment p0-p1 deepest in (or nearest to) the box, by golden-section search on the
// convex signed distance. Where a stretch of the segment is equally deep (a capsule lying on a
// face), the middle of that stretch is taken, so the push and the contact point do not lean to
// one end. The segment is taken into the box's frame once, and the searches stop at a hundred-
// thousandth of its length or so: each probe waits for the one before, and a capsule resting on a
// box runs them every step.
Vec3 deepest_segment_point(const WorldShape& box, Vec3 p0, Vec3 p1) {
    if (p0 == p1) return p0;
    const Vec3 l0 = to_box(box, p0);
    const Vec3 dl = to_box(box, p1) - l0;
    auto f = [&](float t) { return local_signed_distance(box.half, l0 + dl * t); };
    constexpr float kGolden = 0.6180339887f;
    constexpr int kGoldenSteps = 24;  // the bracket shrinks to 1e-5 of the segment
    constexpr int kEdgeSteps = 16;    // each end of the stretch to 1.5e-5 of it
    float lo = 0.0f;
    float hi = 1.0f;
    float x1 = hi - kGolden * (hi - lo);
    float x2 = lo + kGolden * (hi - lo);
    float f1 = f(x1);
    float f2 = f(x2);
    for (int i = 0; i < kGoldenSteps; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kGolden * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kGolden * (hi - lo);
            f2 = f(x2);
        }
    }
    const float t_best = 0.5f * (lo + hi);
    // Convexity makes {t : f(t) <= f(t_best) + tolerance} one interval; find both its ends.
    const float bound = f(t_best) + 1e-5f;
    float left_out = 0.0f;
    float left_in = t_best;
    if (f(0.0f) <= bound) left_in = 0.0f;
    float right_in = t_best;
    float right_out = 1.0f;
    if (f(1.0f) <= bound) right_in = 1.0f;
    for (int i = 0; i < kEdgeSteps; ++i) {
        if (left_in > 0.0f) {
            const float m = 0.5f * (left_out + left_in);
            (f(m) <= bound ? left_in : left_out) = m;
        }
        if (right_in < 1.0f) {
            const float m = 0.5f * (right_in + right_out);
            (f(m) <= bound ? right_in : right_out) = m;
        }
    }
    return lerp_unclamped(p0, p1, 0.5f * (left_in + right_in));
}

bool round_box(const WorldShape& round, const WorldShape& box, float margin, ShapeContact& out) {
    return sphere_box(deepest_segment_point(box, round.p0, round.p1), round.radius, box, margin, out);
}

// The middle of the face (or edge, or the corner) of the box that reaches furthest along dir.
Vec3 support_feature(const WorldShape& box, Vec3 dir) {
    Vec3 p = box.center;
    for (int k = 0; k < 3; ++k) {
        const float d = dot(box.axis[k], dir);
        if (std::fabs(d) > 1e-4f)
            p += box.axis[k] * (d > 0.0f ? axis_of(box.half, k) : -axis_of(box.half, k));
    }
    return p;
}

bool box_box(const WorldShape& a, const WorldShape& b, float margin, ShapeContact& out) {
    const Vec3 d = b.center - a.center;
    struct Best {
        float overlap = kInfinity;
        Vec3 normal;
    };
    Best face;
    Best edge;
    auto test = [&](Vec3 axis, Best& best) {
        float ra = 0.0f;
        float rb = 0.0f;
        for (int k = 0; k < 3; ++k) {
            ra += axis_of(a.half, k) * std::fabs(dot(a.axis[k], axis));
            rb += axis_of(b.half, k) * std::fabs(dot(b.axis[k], axis));
        }
        const float dist = dot(d, axis);
        const float overlap = ra + rb - std::fabs(dist);
        if (overlap <= -margin) return false;
        if (overlap < best.overlap) {
            best.overlap = overlap;
            // b lies on the +axis side of a when dist > 0, so a leaves along -axis.
            best.normal = dist > 0.0f ? -axis : axis;
        }
        return true;
    };
    for (int k = 0; k < 3; ++k)
        if (!test(a.axis[k], face) || !test(b.axis[k], face)) return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const Vec3 c = cross(a.axis[i], b.axis[j]);
            const float len = length(c);
            if (len < 1e-5f) continue;  // parallel edges: already covered by the face axes
            if (!test(c / len, edge)) return false;
        }
    }
    // Face normals give steadier resting contacts; an edge axis must be clearly shallower.
    const bool use_edge = edge.overlap < face.overlap * 0.95f - 1e-4f;
    const Best& best = use_edge ? edge : face;
    out.normal = best.normal;
    out.depth = best.overlap;
    // Take the contact feature from the smaller box: its face middle lies inside the contact patch
    // far more often than the larger box's does.
    const float size_a = a.half.x + a.half.y + a.half.z;
    const float size_b = b.half.x + b.half.y + b.half.z;
    // The deepest feature is moved back by the depth, onto the larger box's surface.
    out.point = size_a <= size_b ? support_feature(a, -best.normal) + best.normal * best.overlap
                                 : support_feature(b, best.normal) - best.normal * best.overlap;
    return true;
}

bool ray_sphere(Vec3 origin, Vec3 dir, Vec3 center, float r, float& t) {
    const Vec3 m = origin - center;
    const float b = dot(m, dir);
    const float c = dot(m, m) - r * r;
    if (c > 0.0f && b > 0.0f) return false;
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    t = std::fmax(0.0f, -b - std::sqrt(disc));
    return true;
}

bool ray_box(const WorldShape& box, Vec3 origin, Vec3 dir, float max_distance, ShapeRayHit& out) {
    const Vec3 o = to_box(box, origin);
    const Vec3 dl{dot(dir, box.axis[0]), dot(dir, box.axis[1]), dot(dir, box.axis[2])};
    float t_enter = -kInfinity;
    float t_exit = kInfinity;
    int enter_axis = -1;
    for (int k = 0; k < 3; ++k) {
        const float ok = axis_of(o, k);
        const float dk = axis_of(dl, k);
        const float h = axis_of(box.half, k);
        if (std::fabs(dk) < 1e-12f) {
            if (std::fabs(ok) > h) return false;
            continue;
        }
        float t1 = (-h - ok) / dk;
        float t2 = (h - ok) / dk;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > t_enter) {
            t_enter = t1;
            enter_axis = k;
        }
        t_exit = std::fmin(t_exit, t2);
        if (t_enter > t_exit) return false;
    }
    // t_enter < 0 means the origin is inside (or the box is behind).
    if (enter_axis < 0 || t_enter < 0.0f || t_enter > max_distance) return false;
    out.distance = t_enter;
    out.point = origin + dir * t_enter;
    out.normal = box.axis[enter_axis] * (axis_of(dl, enter_axis) > 0.0f ? -1.0f : 1.0f);
    return true;
}

bool ray_round(const WorldShape& s, Vec3 origin, Vec3 dir, float max_distance, ShapeRayHit& out) {
    const float r = s.radius;
    if (distance(closest_point_on_segment(s.p0, s.p1, origin), origin) < r) return false;
    float best = kInfinity;
    Vec3 best_center;
    float t = 0.0f;
    if (ray_sphere(origin, dir, s.p0, r, t) && t < best) {
        best = t;
        best_center = s.p0;
    }
    if (s.p1 != s.p0) {
        if (ray_sphere(origin, dir, s.p1, r, t) && t < best) {
            best = t;
            best_center = s.p1;
        }
        // The cylinder between the caps.
        const Vec3 seg = s.p1 - s.p0;
        const float len = length(seg);
        const Vec3 axis = seg / len;
        const Vec3 m = origin - s.p0;
        const Vec3 dp = dir - axis * dot(dir, axis);
        const Vec3 mp = m - axis * dot(m, axis);
        const float qa = dot(dp, dp);
        if (qa > 1e-12f) {
            const float qb = dot(mp, dp);
            const float qc = dot(mp, mp) - r * r;
            const float disc = qb * qb - qa * qc;
            if (disc >= 0.0f) {
                const float tc = (-qb - std::sqrt(disc)) / qa;
                const float along = dot(m + dir * tc, axis);
                if (tc >= 0.0f && along >= 0.0f && along <= len && tc < best) {
                    best = tc;
                    best_center = s.p0 + axis * along;
                }
            }
        }
    }
    if (best == kInfinity || best > max_distance) return false;
    out.distance = best;
    out.point = origin + dir * best;
    out.normal = normalized(out.point - best_center);
    return true;
}

}  // namespace

void rotation_axes(const Quat& q, Vec3 (&axes)[3]) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    axes[0] = {1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)};
    axes[1] = {2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx)};
    axes[2] = {2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)};
}

WorldShape WorldShape::box(Vec3 center, const Quat& rotation, Vec3 half_extents) {
    Vec3 axes[3];
    rotation_axes(rotation, axes);
    return box(center, axes, half_extents);
}

WorldShape WorldShape::box(Vec3 center, const Vec3 (&axes)[3], Vec3 half_extents) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = center;
    s.axis[0] = axes[0];
    s.axis[1] = axes[1];
    s.axis[2] = axes[2];
    s.half = half_extents;
    return s;
}

WorldShape WorldShape::sphere(Vec3 center, float radius) {
    return capsule(center, center, radius);
}

WorldShape WorldShape::capsule(Vec3 p0, Vec3 p1, float radius) {
    WorldShape s;
    s.kind = ShapeKind::Round;
    s.center = (p0 + p1) * 0.5f;
    s.p0 = p0;
    s.p1 = p1;
    s.radius = radius;
    return s;
}

Bounds WorldShape::bounds() const {
    if (kind == ShapeKind::Box) {
        Vec3 e;
        for (int k = 0; k < 3; ++k) {
            const Vec3 a = axis[k] * axis_of(half, k);
            e += Vec3{std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
        }
        return {center - e, center + e};
    }
    const Vec3 r{radius, radius, radius};
    return {component_min(p0, p1) - r, component_max(p0, p1) + r};
}

void WorldShape::translate(Vec3 delta) {
    center += delta;
    p0 += delta;
    p1 += delta;
}

Vec3 closest_point_on_box(const WorldShape& box, Vec3 p) {
    const Vec3 l = to_box(box, p);
    return from_box(box, {clamp(l.x, -box.half.x, box.half.x), clamp(l.y, -box.half.y, box.half.y),
                          clamp(l.z, -box.half.z, box.half.z)});
}

bool shape_contact(const WorldShape& a, const WorldShape& b, float margin, ShapeContact& out) {
    if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Box) return box_box(a, b, margin, out);
    if (a.kind == ShapeKind::Round && b.kind == ShapeKind::Box) return round_box(a, b, margin, out);
    if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Round) {
        if (!round_box(b, a, margin, out)) return false;
        // round_box pushes the round shape out of the box; the box leaves the other way.
        out.normal = -out.normal;
        return true;
    }
    Vec3 ca;
    Vec3 cb;
    closest_points_on_segments(a.p0, a.p1, b.p0, b.p1, ca, cb);
    return sphere_sphere(ca, a.radius, cb, b.radius, margin, out);
}

bool ray_shape(const WorldShape& shape, Vec3 origin, Vec3 direction, float max_distance, ShapeRayHit& out) {
    return shape.kind == ShapeKind::Box ? ray_box(shape, origin, direction, max_distance, out)
                                        : ray_round(shape, origin, direction, max_distance, out);
}

bool shape_contains(const WorldShape& shape, Vec3 point) {
    if (shape.kind == ShapeKind::Box) {
        const Vec3 l = to_box(shape, point);
        return std::fabs(l.x) <= shape.half.x && std::fabs(l.y) <= shape.half.y &&
               std::fabs(l.z) <= shape.half.z;
    }
    return distance(closest_point_on_segment(shape.p0, shape.p1, point), point) <= shape.radius;
}

}  // namespace td
