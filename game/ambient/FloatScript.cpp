// FloatScript: the sway adds to the current pose every frame rather than setting it from the start
// pose, so its size follows the frame rate, and while the game is paused the same amount keeps being
// added; both are kept as the game has always shown them.
//
// The frame works in the object's local values: it lifts the local position by the step that one
// world unit up comes to under the parent, and writes the local rotation through the parent's
// inverse, both kept while the parent does not move. That is what setting the world position and
// Euler angles does, without re-deriving the parent's inverse and the object's world values every
// frame; under an unturned, unscaled parent the height comes out bit for bit the same. The Euler
// angles it adds to are the ones it wrote last frame, which differ from a read-back only in the
// read-back's rounding, and they become a rotation in float with the unchanging yaw and roll
// turns kept (tests/game/ambient/fast_paths_test.cpp holds all of it against the plain way).
#include "game/ambient/FloatScript.h"

#include <cmath>

#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/math/scalar.h"
#include "engine/runtime/engine.h"

namespace game {

namespace {

// Into [0, 360), as the Euler read-back reports angles.
float wrap_degrees(float deg) {
    if (deg < 0.0f) deg += 360.0f;
    if (deg >= 360.0f) deg -= 360.0f;
    return deg >= 0.0f && deg < 360.0f ? deg : 0.0f;
}

// The read-back reports pitch within [0, 90] or [270, 360), trading yaw and roll by half a turn
// past the vertical. Kept angles are trusted only well inside that range, so they always say what
// the read-back would have said, up to its last bits.
constexpr float kTrustedPitch = 80.0f;

float divided(float v, float k) {
    return k != 0.0f ? v / k : 0.0f;
}

}  // namespace

void FloatScript::describe(td::ClassBuilder<FloatScript>& c) {
    c.field("frequMin", &FloatScript::frequMin);
    c.field("frequMax", &FloatScript::frequMax);
    c.field("height", &FloatScript::height);
    c.field("randomInterval", &FloatScript::randomInterval);
}

void FloatScript::on_start() {
    // Both ends included: 32 random bits spread over [0, 1] closed.
    const double u = static_cast<double>(engine().random().next_u32()) / 4294967295.0;
    randomInterval = static_cast<float>(frequMin + (static_cast<double>(frequMax) - frequMin) * u);
}

bool FloatScript::refresh_parent(const td::Transform& tr) {
    const td::Transform* parent = tr.parent();
    const std::uint64_t stamp = parent ? parent->chain_stamp() : 0;
    if (parent_known_ && parent == parent_ && stamp == parent_stamp_) return false;
    parent_known_ = true;
    parent_ = parent;
    parent_stamp_ = stamp;
    if (!parent) {
        inverse_parent_ = td::Quat::identity();
        parent_turned_ = false;
        world_up_ = {0.0f, 1.0f, 0.0f};
        return true;
    }
    // As Transform::set_rotation and inverse_transform_point see the parent.
    const td::Quat parent_rotation = parent->rotation();
    parent_turned_ = !(parent_rotation == td::Quat::identity());
    inverse_parent_ = td::inverse(parent_rotation);
    const td::Vec3 s = parent->lossy_scale();
    const td::Vec3 up = inverse_parent_ * td::Vec3{0.0f, 1.0f, 0.0f};
    world_up_ = {divided(up.x, s.x), divided(up.y, s.y), divided(up.z, s.z)};
    return true;
}

td::Vec3 FloatScript::current_pose(const td::Transform& tr, bool parent_moved) const {
    if (has_pose_ && !parent_moved && tr.local_rotation() == written_) {
        const float pitch = wrap_degrees(pose_.x);
        if (pitch <= kTrustedPitch || pitch >= 360.0f - kTrustedPitch) return {pitch, pose_.y, pose_.z};
    }
    // First frame, or something else turned the object or its parent: read its angles back.
    return tr.euler_angles();
}

td::Quat FloatScript::pose_rotation(const td::Vec3& e) {
    if (!halves_built_ || e.y != yaw_ || e.z != roll_) {
        yaw_ = e.y;
        roll_ = e.z;
        yaw_turn_ = td::Quat::from_euler({0.0f, e.y, 0.0f});
        roll_turn_ = td::Quat::from_euler({0.0f, 0.0f, e.z});
        halves_built_ = true;
    }
    // Only the pitch moves: one float sine and cosine of its half angle instead of three in double.
    // The result is fresh each frame, so its rounding does not build up.
    const float half = e.x * static_cast<float>(td::kDegToRad * 0.5);
    const td::Quat pitch_turn{std::sin(half), 0.0f, 0.0f, std::cos(half)};
    return yaw_turn_ * pitch_turn * roll_turn_;
}

void FloatScript::update() {
    const double t = engine().time().time;
    const float c = static_cast<float>(std::cos(t * randomInterval));
    td::Transform& tr = transform();
    const bool parent_moved = refresh_parent(tr);

    td::Vec3 e = current_pose(tr, parent_moved);
    e.x += kPitchPerHeight * c;
    const td::Quat world = pose_rotation(e);
    // Under no turn at all the rotation is its own local one, already unit within float rounding.
    const td::Quat local = parent_turned_ ? td::normalized(inverse_parent_ * world) : world;

    const float lift = c * height;
    const td::Vec3 p = tr.local_position();
    tr.set_local_position({p.x + world_up_.x * lift, p.y + world_up_.y * lift, p.z + world_up_.z * lift});
    tr.set_local_rotation(local);
    pose_ = e;
    written_ = local;
    has_pose_ = true;
}

}  // namespace game
