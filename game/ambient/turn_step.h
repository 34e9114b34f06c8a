// A fixed turn applied every frame, kept as its quaternion. Building a quaternion from Euler
// angles costs a sine and cosine per axis; a turner's step rarely changes, so it is rebuilt only
// when the step's bits change and each frame pays one product and a normalisation. The result is
// bit for bit what Transform::rotate(step, Space::Self) gives.
#pragma once

#include <cstdint>

#include "engine/core/transform.h"
#include "engine/math/quat.h"
#include "engine/math/scalar.h"
#include "engine/math/vec.h"

namespace game::ambient {

class TurnStep {
  public:
    // The quaternion of `degrees`, rebuilt when they differ from last time.
    const td::Quat& quat(const td::Vec3& degrees) {
        if (!built_ || !same_bits(degrees, step_)) {
            step_ = degrees;
            turn_ = td::Quat::from_euler(degrees);
            built_ = true;
        }
        return turn_;
    }

    // Turns `tr` by `degrees` about its own axes.
    void apply(td::Transform& tr, const td::Vec3& degrees) {
        tr.set_local_rotation(td::normalized(tr.local_rotation() * quat(degrees)));
    }

  private:
    // Bits, not values: -0 and 0 build different quaternions, and a NaN step must not rebuild forever.
    static bool same_bits(const td::Vec3& a, const td::Vec3& b) {
        return td::float_bits(a.x) == td::float_bits(b.x) && td::float_bits(a.y) == td::float_bits(b.y) &&
               td::float_bits(a.z) == td::float_bits(b.z);
    }

    bool built_ = false;
    td::Vec3 step_{0.0f, 0.0f, 0.0f};
    td::Quat turn_ = td::Quat::identity();
};

}  // namespace game::ambient
