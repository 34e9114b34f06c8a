// SmoothFollowCSharp: the target is picked once from the chosen aircraft number; a number without
// an aircraft (or a list too short for it) leaves the camera without a target, standing still.
#include "game/flight/cameras/SmoothFollowCSharp.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/runtime/engine.h"
#include "game/core/shared_state.h"

namespace game {

// Start picks the target, and late update places the camera behind it using an eased heading and
// height. Both eases begin from the camera's own transform, which is the only state carried
// between frames, so anything else that moves the camera also shifts the starting point of the
// next ease.
void SmoothFollowCSharp::describe(td::ClassBuilder<SmoothFollowCSharp>& c) {
    c.field("all_target", &SmoothFollowCSharp::all_target);
    c.field("target", &SmoothFollowCSharp::target);
    c.field("distance", &SmoothFollowCSharp::distance);
    c.field("height", &SmoothFollowCSharp::height);
    c.field("heightDamping", &SmoothFollowCSharp::heightDamping);
    c.field("rotationDamping", &SmoothFollowCSharp::rotationDamping);
}

void SmoothFollowCSharp::on_start() {
    const int n = shared().store.plane_number;
    // The lower bound is tested first, so a negative number never reaches the cast. With four
    // entries, number 5 passes the range but fails the size test.
    const bool known =
        n >= kFirstAircraft && n <= kLastAircraft && static_cast<std::size_t>(n) < all_target.size();
    target = known ? all_target[static_cast<std::size_t>(n)] : nullptr;
}

void SmoothFollowCSharp::late_update() {
    if (!target) return;
    const float dt = engine().time().delta_time;
    const td::Transform& aim = target->transform();
    const td::Vec3 aim_position = aim.position();

    const float wanted_heading = aim.rotation().yaw();
    const float wanted_height = aim_position.y + height;
    const float heading = td::lerp_angle(transform().rotation().yaw(), wanted_heading, rotationDamping * dt);
    const float current_height = td::lerp(transform().position().y, wanted_height, heightDamping * dt);

    const td::Quat turn = td::Quat::from_euler(0.0f, heading, 0.0f);
    td::Vec3 at = aim_position - (turn * td::Vec3::forward()) * distance;
    // The step back is level, so the eased height replaces the target's own height here.
    at.y = current_height;
    transform().set_position(at);
    transform().look_at(aim_position);
}

}  // namespace game
