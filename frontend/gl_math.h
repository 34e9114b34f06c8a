// The 4x4 matrices the renderer hands to GL: column-major, as GL takes them.
#pragma once

#include <array>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace td::frontend {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
};

Mat4 operator*(const Mat4& a, const Mat4& b);
// Translation * rotation * scale.
Mat4 trs(Vec3 t, const Quat& q, Vec3 s);
// The view of a camera at `eye` turned by `q`. The engine's camera looks along +z with y up; GL's
// looks along -z, so z is flipped.
Mat4 view_matrix(Vec3 eye, const Quat& q);
Mat4 perspective(float fovy_deg, float aspect, float near_clip, float far_clip);
// Gauss-Jordan; the matrices here are always invertible.
Mat4 inverse(const Mat4& a);

}  // namespace td::frontend
