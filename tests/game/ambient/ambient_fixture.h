// Test fixture for the ambient and showcase components: the headless engine with scripted input at
// a fixed frame time, plus helpers to compare orientations.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/transform.h"
#include "engine/math/quat.h"
#include "tests/game/flight/flight_fixture.h"

namespace game::test {

// Same orientation, up to the sign of the quaternion.
inline ::testing::AssertionResult same_rotation(const td::Quat& a, const td::Quat& b,
                                                float tolerance = 1e-4f) {
    const float d = std::fabs(dot(a, b));
    if (d > 1.0f - tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ: |dot| = " << d;
}

inline ::testing::AssertionResult near_vec(const td::Vec3& a, const td::Vec3& b, float tolerance = 1e-3f) {
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
        std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

inline td::Quat about(float degrees, td::Vec3 axis) {
    return td::Quat::angle_axis(degrees, axis);
}

}  // namespace game::test
