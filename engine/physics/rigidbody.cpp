// Rigidbody: force bookkeeping and joining the physics world; the step itself lives in
// PhysicsWorld.
#include "engine/physics/rigidbody.h"

#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"

namespace td {

namespace {
// Caps the inverse mass at about 1e6, so a zero or negative mass cannot divide by zero or flip a
// force.
constexpr float kMinimumMass = 1e-6f;
}

void Rigidbody::add_force(Vec3 force, ForceMode mode) {
    if (is_kinematic) return;
    switch (mode) {
        case ForceMode::Force:
            // Uses the mass at the time of the call: force 10 on mass 2 queues 5, and a later mass
            // change does not rescale it.
            pending_acceleration_ += force * inverse_mass();
            break;
        case ForceMode::Acceleration:
            pending_acceleration_ += force;
            break;
        case ForceMode::Impulse:
            // Velocity changes at once, so frozen axes are masked here; the two pending cases
            // above store theirs unmasked.
            velocity += scale(force * inverse_mass(), free_position_axes());
            break;
        case ForceMode::VelocityChange:
            velocity += scale(force, free_position_axes());
            break;
    }
}

Vec3 Rigidbody::free_position_axes() const {
    if (freeze_all) return Vec3::zero();
    return {freeze_position_x ? 0.0f : 1.0f, freeze_position_y ? 0.0f : 1.0f,
            freeze_position_z ? 0.0f : 1.0f};
}

Vec3 Rigidbody::free_rotation_axes() const {
    if (freeze_all) return Vec3::zero();
    return {freeze_rotation_x ? 0.0f : 1.0f, freeze_rotation_y ? 0.0f : 1.0f,
            freeze_rotation_z ? 0.0f : 1.0f};
}

float Rigidbody::inverse_mass() const {
    // A NaN mass fails the comparison too and gets the minimum.
    return 1.0f / (mass > kMinimumMass ? mass : kMinimumMass);
}

void Rigidbody::on_enable() {
    if (!world().has_engine()) return;
    if (auto* physics = engine().system<PhysicsWorld>()) physics->add_body(*this);
}

void Rigidbody::on_disable() {
    if (physics_) physics_->remove_body(*this);
    // Forces not yet applied are dropped, so they cannot act after a later enable; velocity is
    // kept.
    pending_acceleration_ = Vec3::zero();
}

}  // namespace td
