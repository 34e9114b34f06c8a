// Colliders: the shapes an object occupies for contacts, trigger zones and ray casts. Each one
// joins the engine's PhysicsWorld while it is enabled on an active object, and its world-space
// shape follows the object's transform (position, rotation, lossy scale).
#pragma once

#include <array>

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/physics/shapes.h"

namespace td {

class PhysicsWorld;
class Rigidbody;

class Collider : public GameComponent {
  public:
    // A trigger reports overlaps (enter / stay / exit) and never pushes anything.
    bool is_trigger = false;
    // Offset of the shape in the object's own space (scaled and turned with it).
    Vec3 center;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("is_trigger", &Collider::is_trigger);
        c.field("center", &Collider::center);
    }

    // The shape as it stands now in world space.
    virtual WorldShape world_shape() const = 0;
    Bounds bounds() const { return world_shape().bounds(); }
    // The same, kept until the object (or an ancestor) moves or a shape field changes: static
    // scenery is not rebuilt every step.
    const WorldShape& cached_shape() const;
    const Bounds& cached_bounds() const;
    // The bounds of the shape cached_shape() last returned, without checking again whether it is
    // current: for a caller that has just asked for the shape.
    const Bounds& last_cached_bounds() const { return shape_bounds_; }

    // The body this collider moves with: one on its own object or the nearest ancestor's, as the
    // physics world last saw it. Null for a static collider or one outside a physics world.
    Rigidbody* attached_rigidbody() const { return body_; }
    bool in_physics_world() const { return physics_ != nullptr; }

    void on_enable() override;
    void on_disable() override;

  protected:
    using ShapeParams = std::array<float, 8>;
    // The fields the world shape is built from, for the cache.
    virtual ShapeParams shape_params() const { return {center.x, center.y, center.z, 0, 0, 0, 0, 0}; }

  private:
    friend class PhysicsWorld;
    mutable WorldShape shape_;
    mutable Bounds shape_bounds_;
    mutable std::uint64_t shape_stamp_ = 0;
    mutable ShapeParams shape_params_{};
    PhysicsWorld* physics_ = nullptr;
    Rigidbody* body_ = nullptr;
    std::uint32_t serial_ = 0;  // registration order, the key of its contact pairs
};

class BoxCollider : public Collider {
  public:
    Vec3 size{1.0f, 1.0f, 1.0f};

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        Collider::describe(c);
        c.field("size", &BoxCollider::size);
    }

    WorldShape world_shape() const override;

  protected:
    ShapeParams shape_params() const override {
        return {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0};
    }
};

class SphereCollider : public Collider {
  public:
    // Scaled by the largest axis of the object's lossy scale.
    float radius = 0.5f;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        Collider::describe(c);
        c.field("radius", &SphereCollider::radius);
    }

    WorldShape world_shape() const override;

  protected:
    ShapeParams shape_params() const override { return {center.x, center.y, center.z, radius, 0, 0, 0, 0}; }
};

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    // End to end, caps included; a height below twice the radius gives a sphere.
    float height = 2.0f;
    // The local axis the capsule runs along: 0 = x, 1 = y, 2 = z.
    int direction = 1;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        Collider::describe(c);
        c.field("radius", &CapsuleCollider::radius);
        c.field("height", &CapsuleCollider::height);
        c.field("direction", &CapsuleCollider::direction);
    }

    WorldShape world_shape() const override;

  protected:
    ShapeParams shape_params() const override {
        return {center.x, center.y, center.z, radius, height, static_cast<float>(direction), 0, 0};
    }
};

// What on_collision receives: the collider touched, its object, and the contact as seen from the
// receiving side.
struct Collision {
    Collider* collider = nullptr;  // the other collider
    SceneObject* other = nullptr;  // the other collider's object
    Vec3 normal;                   // unit, pointing from the other collider towards the receiver
    Vec3 point;                    // where the two meet
    // The receiver's velocity minus the other's, taken before the contact stopped them.
    Vec3 relative_velocity;
};

}  // namespace td
