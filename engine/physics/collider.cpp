// Colliders joining and leaving the physics world, and their shapes in world space.
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"

namespace td {

namespace {

// Where the object stands, read once per shape: each transform getter walks the parent chain.
struct Placement {
    Vec3 position;
    Vec3 axes[3];
    Vec3 signed_scale;
    Vec3 scale;  // absolute: a mirrored object occupies the same space
};

Placement placement_of(const Transform& t) {
    Placement p;
    p.position = t.position();
    rotation_axes(t.rotation(), p.axes);
    p.signed_scale = t.lossy_scale();
    p.scale = {std::fabs(p.signed_scale.x), std::fabs(p.signed_scale.y), std::fabs(p.signed_scale.z)};
    return p;
}

// The offset uses the signed scale, so a mirrored object's shape lands on the mirrored side: a
// local x of 1 under a scale of -2 ends up 2 back along the x axis.
Vec3 shape_center(const Placement& p, Vec3 local_center) {
    const Vec3 c = td::scale(local_center, p.signed_scale);
    return p.position + p.axes[0] * c.x + p.axes[1] * c.y + p.axes[2] * c.z;
}

float axis_of(Vec3 v, int k) {
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

}  // namespace

void Collider::on_enable() {
    // Without an engine the collider stays out of physics and physics_ remains null.
    if (!world().has_engine()) return;
    if (auto* physics = engine().system<PhysicsWorld>()) physics->add_collider(*this);
}

void Collider::on_disable() {
    // Trigger exits are delivered inside this call, so game hooks may run before it returns.
    if (physics_) physics_->remove_collider(*this);
}

const WorldShape& Collider::cached_shape() const {
    const std::uint64_t stamp = transform().chain_stamp();
    // A field that affects world_shape() must also be in shape_params(), or editing it leaves a
    // stale shape here. A NaN field never compares equal, so it forces a rebuild on each call.
    const ShapeParams params = shape_params();
    if (stamp != shape_stamp_ || params != shape_params_) {
        shape_ = world_shape();
        shape_bounds_ = shape_.bounds();
        shape_stamp_ = stamp;
        shape_params_ = params;
    }
    return shape_;
}

const Bounds& Collider::cached_bounds() const {
    // Called for its refresh; the bounds are rewritten together with the shape.
    cached_shape();
    return shape_bounds_;
}

WorldShape BoxCollider::world_shape() const {
    const Placement p = placement_of(transform());
    // The scale is already absolute, but size itself may be negative, hence the fabs below.
    const Vec3 half = td::scale(size, p.scale) * 0.5f;
    return WorldShape::box(shape_center(p, center), p.axes,
                           {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)});
}

WorldShape SphereCollider::world_shape() const {
    const Placement p = placement_of(transform());
    const float s = std::fmax(p.scale.x, std::fmax(p.scale.y, p.scale.z));
    return WorldShape::sphere(shape_center(p, center), std::fabs(radius) * s);
}

WorldShape CapsuleCollider::world_shape() const {
    const Placement p = placement_of(transform());
    // An out-of-range direction falls back to y, which also keeps the axes index valid.
    const int d = direction >= 0 && direction <= 2 ? direction : 1;
    const float along_scale = axis_of(p.scale, d);
    const float across_scale = std::fmax(axis_of(p.scale, (d + 1) % 3), axis_of(p.scale, (d + 2) % 3));
    const float r = std::fabs(radius) * across_scale;
    // Height and radius scale separately: the default 2 by 0.5 capsule under scale (3, 1, 1) gets
    // r = 1.5 and 1 - 1.5, clamped to 0, so both ends meet in a sphere.
    const float half_segment = std::fmax(0.0f, std::fabs(height) * along_scale * 0.5f - r);
    const Vec3 c = shape_center(p, center);
    const Vec3 axis = p.axes[d];
    return WorldShape::capsule(c - axis * half_segment, c + axis * half_segment, r);
}

}  // namespace td
