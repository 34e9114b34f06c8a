// World-space views of a transform, derived through the parent chain on demand.
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/scene_object.h"

namespace td {

// Turns local position, rotation and scale into cached world values, and turns world values handed
// to the setters back into local ones. World getters go through refresh, which recomputes only
// when a stamp on the parent chain has changed. World setters read the parent's world values,
// write the local field and touch the transform, which also makes the caches of its descendants
// stale.
Transform* Transform::parent() const {
    SceneObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

std::uint64_t Transform::chain_stamp() const {
    std::uint64_t newest = stamp_;
    for (const Transform* p = parent(); p; p = p->parent()) newest = std::max(newest, p->stamp_);
    return newest;
}

void Transform::refresh() const {
    // Nothing anywhere has changed since the last check: no need to walk the chain.
    if (checked_at_ == clock_) return;
    checked_at_ = clock_;
    const std::uint64_t now = chain_stamp();
    // The clock moves when any transform changes, so this chain may be untouched; then only
    // checked_at_ advances.
    if (cached_at_ == now) return;
    if (const Transform* p = parent()) {
        // The parent must be current before its cached fields are read directly. Scale applies
        // before rotation: parent at x 10 with scale 2 and no rotation puts local x 3 at 10 + 3 *
        // 2 = 16.
        p->refresh();
        const Vec3& ps = p->world_scale_;
        world_position_ =
            p->world_position_ + p->world_rotation_ * Vec3{local_position_.x * ps.x, local_position_.y * ps.y,
                                                           local_position_.z * ps.z};
        world_rotation_ = p->world_rotation_ * local_rotation_;
        world_scale_ = {ps.x * local_scale_.x, ps.y * local_scale_.y, ps.z * local_scale_.z};
    } else {
        world_position_ = local_position_;
        world_rotation_ = local_rotation_;
        world_scale_ = local_scale_;
    }
    cached_at_ = now;
}

Vec3 Transform::position() const {
    refresh();
    return world_position_;
}

void Transform::set_position(const Vec3& world) {
    const Transform* p = parent();
    local_position_ = p ? p->inverse_transform_point(world) : world;
    touch();
}

Quat Transform::rotation() const {
    refresh();
    return world_rotation_;
}

void Transform::set_rotation(const Quat& q) {
    const Transform* p = parent();
    local_rotation_ = p ? normalized(inverse(p->rotation()) * q) : normalized(q);
    touch();
}

Vec3 Transform::lossy_scale() const {
    refresh();
    return world_scale_;
}

Vec3 Transform::transform_point(const Vec3& local) const {
    refresh();
    const Vec3& s = world_scale_;
    return world_position_ + world_rotation_ * Vec3{local.x * s.x, local.y * s.y, local.z * s.z};
}

Vec3 Transform::inverse_transform_point(const Vec3& world) const {
    Vec3 s = lossy_scale();
    Vec3 d = inverse(rotation()) * (world - position());
    // An axis scaled to 0 has no inverse; it yields 0 instead of infinity or NaN.
    auto safe = [](float v, float k) { return k != 0.0f ? v / k : 0.0f; };
    return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

void Transform::translate(const Vec3& delta, Space space) {
    Vec3 world_delta = space == Space::Self ? rotation() * delta : delta;
    set_position(position() + world_delta);
}

void Transform::rotate(const Vec3& euler_degrees, Space space) {
    Quat turn = Quat::from_euler(euler_degrees);
    // Self multiplies on the right of the local rotation, World on the left of the world rotation.
    if (space == Space::Self)
        set_local_rotation(normalized(local_rotation_ * turn));
    else
        set_rotation(turn * rotation());
}

void Transform::look_at(const Vec3& target, const Vec3& world_up) {
    Vec3 dir = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (sqr_length(dir) < 1e-12f) return;
    set_rotation(Quat::look_rotation(dir, world_up));
}

}  // namespace td
