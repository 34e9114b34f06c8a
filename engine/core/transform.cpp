// World-space views of a transform, derived through the parent chain on demand.
#include "engine/core/transform.h"

#include "engine/core/scene_object.h"

namespace td {

Transform* Transform::parent() const {
    SceneObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

Vec3 Transform::position() const {
    const Transform* p = parent();
    if (!p) return local_position_;
    return p->transform_point(local_position_);
}

void Transform::set_position(const Vec3& world) {
    const Transform* p = parent();
    local_position_ = p ? p->inverse_transform_point(world) : world;
}

Quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * local_rotation_ : local_rotation_;
}

void Transform::set_rotation(const Quat& q) {
    const Transform* p = parent();
    local_rotation_ = p ? normalized(inverse(p->rotation()) * q) : normalized(q);
}

Vec3 Transform::lossy_scale() const {
    const Transform* p = parent();
    if (!p) return local_scale_;
    Vec3 ps = p->lossy_scale();
    return {ps.x * local_scale_.x, ps.y * local_scale_.y, ps.z * local_scale_.z};
}

Vec3 Transform::transform_point(const Vec3& local) const {
    Vec3 s = lossy_scale();
    return position() + rotation() * Vec3{local.x * s.x, local.y * s.y, local.z * s.z};
}

Vec3 Transform::inverse_transform_point(const Vec3& world) const {
    Vec3 s = lossy_scale();
    Vec3 d = inverse(rotation()) * (world - position());
    auto safe = [](float v, float k) { return k != 0.0f ? v / k : 0.0f; };
    return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

void Transform::translate(const Vec3& delta, Space space) {
    Vec3 world_delta = space == Space::Self ? rotation() * delta : delta;
    set_position(position() + world_delta);
}

void Transform::rotate(const Vec3& euler_degrees, Space space) {
    Quat turn = Quat::from_euler(euler_degrees);
    if (space == Space::Self)
        local_rotation_ = normalized(local_rotation_ * turn);
    else
        set_rotation(turn * rotation());
}

void Transform::look_at(const Vec3& target, const Vec3& world_up) {
    Vec3 dir = target - position();
    if (sqr_length(dir) < 1e-12f) return;
    set_rotation(Quat::look_rotation(dir, world_up));
}

}  // namespace td
