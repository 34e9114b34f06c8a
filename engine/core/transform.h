// Transform: an object's place in its parent's space (position, rotation, scale), with world
// getters and setters derived through the parent chain. The world values are cached: every change
// stamps the transform from one ever-growing clock, so a cache is stale exactly when some stamp on
// the chain up to the root is newer than it.
#pragma once

#include <cstdint>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace td {

class SceneObject;

enum class Space : unsigned char { Self, World };

class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    const Vec3& local_position() const { return local_position_; }
    void set_local_position(const Vec3& p) {
        local_position_ = p;
        touch();
    }
    const Quat& local_rotation() const { return local_rotation_; }
    void set_local_rotation(const Quat& q) {
        local_rotation_ = q;
        touch();
    }
    const Vec3& local_scale() const { return local_scale_; }
    void set_local_scale(const Vec3& s) {
        local_scale_ = s;
        touch();
    }
    Vec3 local_euler_angles() const { return local_rotation_.euler(); }
    void set_local_euler_angles(const Vec3& e) { set_local_rotation(Quat::from_euler(e)); }

    Vec3 position() const;
    void set_position(const Vec3& p);
    Quat rotation() const;
    void set_rotation(const Quat& q);
    Vec3 euler_angles() const { return rotation().euler(); }
    void set_euler_angles(const Vec3& e) { set_rotation(Quat::from_euler(e)); }
    Vec3 lossy_scale() const;

    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }

    // Moves by `delta`, read in the object's own axes (Self) or in world axes.
    void translate(const Vec3& delta, Space space = Space::Self);
    // Turns by Euler angles in degrees about the object's own axes (Self) or the world axes.
    void rotate(const Vec3& euler_degrees, Space space = Space::Self);
    void look_at(const Vec3& target, const Vec3& world_up = Vec3{0, 1, 0});

    Vec3 transform_point(const Vec3& local) const;
    Vec3 inverse_transform_point(const Vec3& world) const;
    Vec3 transform_direction(const Vec3& local) const { return rotation() * local; }
    Vec3 inverse_transform_direction(const Vec3& world) const { return inverse(rotation()) * world; }

    SceneObject& object() const { return owner_; }
    Transform* parent() const;

    // Marks the transform changed (also called when its parent changes).
    void touch() {
        stamp_ = ++clock_;
        if (watched_) ++watched_clock_;
    }
    // A watched transform counts its changes on one shared clock, so a cache built from many
    // watched transforms (the physics world's static colliders) sees at once whether any moved,
    // without visiting them. Watching cannot be undone; a stale watch only costs a needless check.
    void watch() const { watched_ = true; }
    static std::uint64_t watched_changes() { return watched_clock_; }
    // The newest change stamp on the chain to the root: equal stamps mean nothing moved.
    std::uint64_t chain_stamp() const;

  private:
    // Brings the cached world values up to date with the chain.
    void refresh() const;

    static inline std::uint64_t clock_ = 0;
    static inline std::uint64_t watched_clock_ = 0;
    mutable bool watched_ = false;
    std::uint64_t stamp_ = ++clock_;
    mutable std::uint64_t cached_at_ = 0;
    mutable std::uint64_t checked_at_ = 0;  // the clock when the cache was last found current
    mutable Vec3 world_position_{0, 0, 0};
    mutable Quat world_rotation_ = Quat::identity();
    mutable Vec3 world_scale_{1, 1, 1};

    SceneObject& owner_;
    Vec3 local_position_{0, 0, 0};
    Quat local_rotation_ = Quat::identity();
    Vec3 local_scale_{1, 1, 1};
};

}  // namespace td
