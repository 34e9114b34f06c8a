// SmoothFollowBB1: placed after the frame's flight step, so it sees this frame's target position.
#include "game/flight/cameras/SmoothFollowBB1.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

void SmoothFollowBB1::describe(td::ClassBuilder<SmoothFollowBB1>& c) {
    c.field("target", &SmoothFollowBB1::target);
    c.field("distance", &SmoothFollowBB1::distance);
}

void SmoothFollowBB1::late_update() {
    if (!target) return;
    const td::Vec3 aim = target->transform().position();
    const td::Vec3 ahead = td::normalized(target->transform().forward()) * static_cast<float>(distance);
    transform().set_position(aim + ahead + td::Vec3{0.0f, -kDrop, 0.0f});
    transform().look_at(aim);
}

}  // namespace game
