// Quaternion construction, Euler conversion and interpolation. Euler read-back, slerp and the
// shortest turn run in double so they stay stable close to straight up/down and for tiny angles.
// Building a rotation from Euler angles or a look direction runs in float: they
// are called for every moving object every frame, and a float result is all they hand back.
#include "engine/math/quat.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace td {
namespace {

struct DQuat {
    double x, y, z, w;
};

struct DVec {
    double x, y, z;
};

DQuat to_d(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}

Quat to_f(const DQuat& q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
            static_cast<float>(q.w)};
}

double norm(const DQuat& q) {
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}

// Unit copy, identity for zero.
DQuat unit(const DQuat& q) {
    const double n = norm(q);
    if (n == 0.0) return {0.0, 0.0, 0.0, 1.0};
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

DVec to_d(Vec3 v) {
    return {v.x, v.y, v.z};
}
double dot(const DVec& a, const DVec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
DVec cross(const DVec& a, const DVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const DVec& v) {
    return std::sqrt(dot(v, v));
}
DVec scaled(const DVec& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}

DQuat axis_rotation(double rad, const DVec& unit_axis) {
    // sin(+-0) is +-0 and cos(+-0) is 1 exactly: Euler angles with zero terms (a plain heading,
    // a plain bank) skip the library calls and give the same bits.
    const double half = rad * 0.5;
    const double s = half == 0.0 ? half : std::sin(half);
    const double c = half == 0.0 ? 1.0 : std::cos(half);
    return {unit_axis.x * s, unit_axis.y * s, unit_axis.z * s, c};
}

// Wraps degrees into [0, 360), also after rounding to float.
float wrap_degrees(double deg) {
    double d = std::fmod(deg, 360.0);
    if (d < 0.0) d += 360.0;
    const float out = static_cast<float>(d) + 0.0f;  // + 0 turns -0 into 0
    return out >= 360.0f ? 0.0f : out;
}

// Quaternion of the rotation matrix whose columns are the images of right, up and forward.
DQuat from_basis(const DVec& r, const DVec& u, const DVec& f) {
    const double m00 = r.x, m10 = r.y, m20 = r.z;
    const double m01 = u.x, m11 = u.y, m21 = u.z;
    const double m02 = f.x, m12 = f.y, m22 = f.z;
    const double trace = m00 + m11 + m22;
    // Divide by the largest of the four candidates so the square root never sees cancellation.
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        return {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    }
    if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        return {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        return {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
    return {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
}

DQuat from_to(const DVec& from, const DVec& to) {
    const double from_len = length(from);
    const double to_len = length(to);
    if (from_len == 0.0 || to_len == 0.0) return {0.0, 0.0, 0.0, 1.0};
    const DVec a = scaled(from, 1.0 / from_len);
    const DVec b = scaled(to, 1.0 / to_len);
    const double d = dot(a, b);
    if (d < -1.0 + 1e-12) {
        // Any perpendicular axis works; the part of world up orthogonal to a keeps a half turn of
        // forward a yaw rather than a roll-over.
        DVec axis = {-a.y * a.x, 1.0 - a.y * a.y, -a.y * a.z};
        if (length(axis) < 1e-6) axis = {1.0 - a.x * a.x, -a.x * a.y, -a.x * a.z};
        const DVec n = scaled(axis, 1.0 / length(axis));
        return {n.x, n.y, n.z, 0.0};
    }
    // Half-way quaternion: (a x b, 1 + a.b) normalised is the rotation by the angle between them.
    const DVec c = cross(a, b);
    return unit({c.x, c.y, c.z, 1.0 + d});
}

// Angle between two unit 4-vectors on the same hemisphere, robust for tiny angles.
double half_arc(const DQuat& a, const DQuat& b) {
    const DQuat diff{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    const DQuat sum{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    return std::atan2(norm(diff), norm(sum));
}

}  // namespace

Quat Quat::angle_axis(float deg, Vec3 axis) {
    const DVec a = to_d(axis);
    const double len = length(a);
    if (len == 0.0) return identity();
    return to_f(axis_rotation(deg * kDegToRad, scaled(a, 1.0 / len)));
}

namespace {

// (sin, cos) of half the angle in one library call; zero skips the call and gives the same bits.
struct HalfTurn {
    float s, c;
};
HalfTurn half_turn(float deg) {
    constexpr float kHalfDegToRad = kPi / 360.0f;
    const float half = deg * kHalfDegToRad;
    if (half == 0.0f) return {half, 1.0f};
    // The compiler folds the pair into one sincos call.
    return {std::sin(half), std::cos(half)};
}

}  // namespace

Quat Quat::from_euler(Vec3 deg) {
    const HalfTurn x = half_turn(deg.x);
    const HalfTurn y = half_turn(deg.y);
    const HalfTurn z = half_turn(deg.z);
    // The full products, zero terms included, so the signs of zero match any other composition.
    const Quat qx{x.s, 0.0f, 0.0f, x.c};
    const Quat qy{0.0f, y.s, 0.0f, y.c};
    const Quat qz{0.0f, 0.0f, z.s, z.c};
    return (qy * qx) * qz;
}

namespace {

// The rotation matrix entries the Euler read-back uses. Scaling by 2 / |q|^2 gives the exact
// rotation matrix even for a slightly non-unit float quaternion.
struct EulerMatrix {
    double m00, m02, m10, m11, m12, m20, m22;
    bool zero;
};

EulerMatrix euler_matrix(const Quat& f) {
    const DQuat q = to_d(f);
    const double n2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n2 == 0.0) return {0, 0, 0, 0, 0, 0, 0, true};
    const double s = 2.0 / n2;
    return {1.0 - s * (q.y * q.y + q.z * q.z), s * (q.x * q.z + q.w * q.y),
            s * (q.x * q.y + q.w * q.z),       1.0 - s * (q.x * q.x + q.z * q.z),
            s * (q.y * q.z - q.w * q.x),       s * (q.x * q.z - q.w * q.y),
            1.0 - s * (q.x * q.x + q.y * q.y), false};
}

// R = Ry(yaw) Rx(pitch) Rz(roll) has m12 = -sin(pitch), (m10, m11) = cos(pitch) (sin, cos)(roll)
// and (m02, m22) = cos(pitch) (sin, cos)(yaw).
double cos_pitch_of(const EulerMatrix& m) {
    return std::sqrt(m.m10 * m.m10 + m.m11 * m.m11);
}

// Below this yaw and roll are the same turn; a float quaternion built from pitch = +-90 exactly
// lands well inside, so such inputs read back with roll 0. The rotation error of dropping roll
// here is at most ~cos_pitch radians, far below float resolution of the angles.
constexpr double kGimbalCos = 1e-6;

double yaw_of(const EulerMatrix& m, double cos_pitch) {
    // With roll = 0, R = Ry(yaw) Rx(pitch), whose first column is (cos yaw, 0, -sin yaw).
    return cos_pitch > kGimbalCos ? std::atan2(m.m02, m.m22) : std::atan2(-m.m20, m.m00);
}

}  // namespace

Vec3 Quat::euler() const {
    const EulerMatrix m = euler_matrix(*this);
    if (m.zero) return {};
    const double cos_pitch = cos_pitch_of(m);
    const double pitch = std::atan2(-m.m12, cos_pitch);
    const double yaw = yaw_of(m, cos_pitch);
    const double roll = cos_pitch > kGimbalCos ? std::atan2(m.m10, m.m11) : 0.0;
    return {wrap_degrees(pitch * kRadToDeg), wrap_degrees(yaw * kRadToDeg), wrap_degrees(roll * kRadToDeg)};
}

float Quat::yaw() const {
    const EulerMatrix m = euler_matrix(*this);
    if (m.zero) return 0.0f;
    return wrap_degrees(yaw_of(m, cos_pitch_of(m)) * kRadToDeg);
}

namespace {

float dot_f(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross_f(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 scaled_f(Vec3 v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}

// Lengths whose squares stay normal floats; outside this the double path keeps full range.
bool float_safe(float sqr_len) {
    return sqr_len > 1e-30f && sqr_len < 1e30f;
}

Quat unit_f(const Quat& q) {
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// from_basis in float, for the look rotation's orthonormal frame.
Quat from_basis_f(Vec3 r, Vec3 u, Vec3 f) {
    const float trace = r.x + u.y + f.z;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        return {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    }
    if (r.x > u.y && r.x > f.z) {
        const float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
        return {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    }
    if (u.y > f.z) {
        const float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
        return {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    }
    const float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
    return {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
}

}  // namespace

Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
    const float f2 = dot_f(forward, forward);
    const float u2 = dot_f(up, up);
    if (float_safe(f2) && float_safe(u2)) {
        const Vec3 f = scaled_f(forward, 1.0f / std::sqrt(f2));
        const Vec3 r_raw = cross_f(scaled_f(up, 1.0f / std::sqrt(u2)), f);
        const float r2 = dot_f(r_raw, r_raw);
        // Below this the frame is too close to degenerate for float; the double path decides.
        if (r2 > 1e-8f) {
            const Vec3 r = scaled_f(r_raw, 1.0f / std::sqrt(r2));
            return unit_f(from_basis_f(r, cross_f(f, r), f));
        }
    }
    const DVec f_raw = to_d(forward);
    const double f_len = length(f_raw);
    if (f_len == 0.0) return identity();
    const DVec f = scaled(f_raw, 1.0 / f_len);
    const DVec u_raw = to_d(up);
    const double u_len = length(u_raw);
    const DVec r_raw = u_len == 0.0 ? DVec{0.0, 0.0, 0.0} : cross(scaled(u_raw, 1.0 / u_len), f);
    const double r_len = length(r_raw);
    if (r_len < 1e-9) return to_f(from_to({0.0, 0.0, 1.0}, f));
    const DVec r = scaled(r_raw, 1.0 / r_len);
    const DVec u = cross(f, r);
    return to_f(unit(from_basis(r, u, f)));
}

Quat Quat::from_to_rotation(Vec3 from, Vec3 to) {
    return to_f(from_to(to_d(from), to_d(to)));
}

Quat inverse(const Quat& q) {
    const DQuat d = to_d(q);
    const double n2 = d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w;
    if (n2 == 0.0) return Quat::identity();
    return to_f({-d.x / n2, -d.y / n2, -d.z / n2, d.w / n2});
}

Quat normalized(const Quat& q) {
    return to_f(unit(to_d(q)));
}

float angle(const Quat& a, const Quat& b) {
    const DQuat ua = unit(to_d(a));
    DQuat ub = unit(to_d(b));
    if (ua.x * ub.x + ua.y * ub.y + ua.z * ub.z + ua.w * ub.w < 0.0) ub = {-ub.x, -ub.y, -ub.z, -ub.w};
    // The quaternion arc is half the rotation angle.
    return static_cast<float>(4.0 * half_arc(ua, ub) * kRadToDeg);
}

Quat slerp_unclamped(const Quat& a, const Quat& b, float t) {
    const DQuat ua = unit(to_d(a));
    DQuat ub = unit(to_d(b));
    if (ua.x * ub.x + ua.y * ub.y + ua.z * ub.z + ua.w * ub.w < 0.0) ub = {-ub.x, -ub.y, -ub.z, -ub.w};
    const double arc = 2.0 * half_arc(ua, ub);
    const double sin_arc = std::sin(arc);
    double wa = 1.0 - t;
    double wb = t;
    // For nearly equal inputs the sines vanish and the straight blend is already exact to double precision.
    if (sin_arc > 1e-9) {
        wa = std::sin((1.0 - t) * arc) / sin_arc;
        wb = std::sin(t * arc) / sin_arc;
    }
    return to_f(
        unit({wa * ua.x + wb * ub.x, wa * ua.y + wb * ub.y, wa * ua.z + wb * ub.z, wa * ua.w + wb * ub.w}));
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    return slerp_unclamped(a, b, clamp01(t));
}

Quat rotate_towards(const Quat& from, const Quat& to, float max_deg) {
    const float total = angle(from, to);
    if (total == 0.0f || max_deg >= total) return to;
    return slerp_unclamped(from, to, std::max(0.0f, max_deg) / total);
}

bool approx_equal(const Quat& a, const Quat& b, float eps) {
    const auto close = [eps](const Quat& p, const Quat& q) {
        return std::fabs(p.x - q.x) <= eps && std::fabs(p.y - q.y) <= eps && std::fabs(p.z - q.z) <= eps &&
               std::fabs(p.w - q.w) <= eps;
    };
    return close(a, b) || close(a, Quat{-b.x, -b.y, -b.z, -b.w});
}

std::ostream& operator<<(std::ostream& os, const Quat& q) {
    return os << "Quat(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace td
