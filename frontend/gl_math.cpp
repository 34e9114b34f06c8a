// Matrix products, the model, view and projection matrices, and their inverse.
#include "frontend/gl_math.h"

#include <cmath>
#include <utility>

namespace td::frontend {

// Builds the renderer's matrices for column vectors, so in a product the right-hand matrix acts
// first. Model and view matrices start from the identity that Mat4 defaults to and fill only the
// top three rows. The inverse works on any matrix by row reduction, with no use of how it was
// built.
Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(i, k) * b.at(k, j);
            r.at(i, j) = s;
        }
    return r;
}

Mat4 trs(Vec3 t, const Quat& q, Vec3 s) {
    const Vec3 x = q * Vec3{1, 0, 0}, y = q * Vec3{0, 1, 0}, z = q * Vec3{0, 0, 1};
    Mat4 r;
    r.at(0, 0) = x.x * s.x, r.at(1, 0) = x.y * s.x, r.at(2, 0) = x.z * s.x;
    r.at(0, 1) = y.x * s.y, r.at(1, 1) = y.y * s.y, r.at(2, 1) = y.z * s.y;
    r.at(0, 2) = z.x * s.z, r.at(1, 2) = z.y * s.z, r.at(2, 2) = z.z * s.z;
    r.at(0, 3) = t.x, r.at(1, 3) = t.y, r.at(2, 3) = t.z;
    return r;
}

Mat4 view_matrix(Vec3 eye, const Quat& q) {
    const Vec3 x = q * Vec3{1, 0, 0}, y = q * Vec3{0, 1, 0}, z = q * Vec3{0, 0, 1};
    Mat4 v;
    // A rotation's inverse is its transpose, so the camera's axes become rows. With no turn and
    // the eye at (0, 0, -10), the origin lands at z = -10, in front of GL's camera.
    const Vec3 rows[3] = {x, y, Vec3{-z.x, -z.y, -z.z}};
    for (int i = 0; i < 3; ++i) {
        v.at(i, 0) = rows[i].x, v.at(i, 1) = rows[i].y, v.at(i, 2) = rows[i].z;
        v.at(i, 3) = -(rows[i].x * eye.x + rows[i].y * eye.y + rows[i].z * eye.z);
    }
    return v;
}

Mat4 perspective(float fovy_deg, float aspect, float n, float f) {
    const float t = 1.0f / std::tan(fovy_deg * 3.14159265f / 360.0f);
    Mat4 p;
    // Clears the default identity, whose 1 at (3, 3) would spoil w = -z.
    p.m.fill(0);
    p.at(0, 0) = t / aspect;
    p.at(1, 1) = t;
    p.at(2, 2) = (f + n) / (n - f);
    p.at(2, 3) = 2 * f * n / (n - f);
    p.at(3, 2) = -1;
    return p;
}

Mat4 inverse(const Mat4& a) {
    float m[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j) m[i][j] = j < 4 ? a.at(i, j) : (j - 4 == i ? 1.0f : 0.0f);
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        // Taking the largest entry as pivot limits rounding error and avoids a zero diagonal where
        // another row can serve.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
        for (int j = 0; j < 8; ++j) std::swap(m[c][j], m[pivot][j]);
        const float d = m[c][c] == 0 ? 1e-12f : m[c][c];
        for (int j = 0; j < 8; ++j) m[c][j] /= d;
        for (int r = 0; r < 4; ++r)
            if (r != c) {
                // Copied first, because the loop overwrites m[r][c] at j = c.
                const float k = m[r][c];
                for (int j = 0; j < 8; ++j) m[r][j] -= k * m[c][j];
            }
    }
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.at(i, j) = m[i][j + 4];
    return r;
}

}  // namespace td::frontend
