// Rigidbody: makes an object (and the colliders on it and below it) a moving body of the physics
// world. The transform stays the truth: game code may move the object directly at any time, and
// each fixed step integrates from wherever the transform is then.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace td {

class PhysicsWorld;

enum class ForceMode : unsigned char {
    Force,           // mass * distance / s^2, spread over the next step
    Acceleration,    // distance / s^2 regardless of mass, spread over the next step
    Impulse,         // mass * distance / s, applied at once
    VelocityChange,  // distance / s regardless of mass, applied at once
};

class Rigidbody : public GameComponent {
  public:
    bool use_gravity = true;
    // World space, distance per second.
    Vec3 velocity;
    // World space, degrees per second about each axis (turn about the vector's direction at a rate
    // of its length).
    Vec3 angular_velocity;
    float mass = 1.0f;
    // Fraction of the velocity lost per second (linear damping).
    float drag = 0.0f;
    // Moved only by game code: no gravity, forces or pushes, but it still raises trigger events
    // and pushes bodies that are not kinematic.
    bool is_kinematic = false;
    // World axes on which the step neither moves nor turns the body. A frozen position axis also
    // keeps its velocity at 0.
    bool freeze_position_x = false;
    bool freeze_position_y = false;
    bool freeze_position_z = false;
    bool freeze_rotation_x = false;
    bool freeze_rotation_y = false;
    bool freeze_rotation_z = false;
    // Freezes all six at once, whatever the single flags say.
    bool freeze_all = false;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("use_gravity", &Rigidbody::use_gravity);
        c.field("velocity", &Rigidbody::velocity);
        c.field("angular_velocity", &Rigidbody::angular_velocity);
        c.field("mass", &Rigidbody::mass);
        c.field("drag", &Rigidbody::drag);
        c.field("is_kinematic", &Rigidbody::is_kinematic);
        c.field("freeze_position_x", &Rigidbody::freeze_position_x);
        c.field("freeze_position_y", &Rigidbody::freeze_position_y);
        c.field("freeze_position_z", &Rigidbody::freeze_position_z);
        c.field("freeze_rotation_x", &Rigidbody::freeze_rotation_x);
        c.field("freeze_rotation_y", &Rigidbody::freeze_rotation_y);
        c.field("freeze_rotation_z", &Rigidbody::freeze_rotation_z);
        c.field("freeze_all", &Rigidbody::freeze_all);
    }

    // Ignored by kinematic bodies.
    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);

    // 1 on each free world axis, 0 on each frozen one.
    Vec3 free_position_axes() const;
    Vec3 free_rotation_axes() const;
    // 1 / mass, with a mass at or below zero treated as a very light body.
    float inverse_mass() const;

    void on_enable() override;
    void on_disable() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* physics_ = nullptr;
    // Force and acceleration owed to the next step, as an acceleration.
    Vec3 pending_acceleration_;
};

}  // namespace td
