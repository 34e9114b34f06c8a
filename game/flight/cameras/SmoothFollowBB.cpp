// SmoothFollowBB: placed after the frame's flight step, so it sees this frame's target position.
#include "game/flight/cameras/SmoothFollowBB.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

// Each late update works out the camera's place from the target alone, so nothing is eased or
// carried between frames.
void SmoothFollowBB::describe(td::ClassBuilder<SmoothFollowBB>& c) {
    c.field("target", &SmoothFollowBB::target);
    c.field("distance", &SmoothFollowBB::distance);
    c.field("RotationX", &SmoothFollowBB::RotationX);
    c.field("RotationY", &SmoothFollowBB::RotationY);
    c.field("RotationZ", &SmoothFollowBB::RotationZ);
}

void SmoothFollowBB::late_update() {
    if (!target) return;
    const td::Vec3 aim = target->transform().position();
    const td::Vec3 back = td::normalized(target->transform().forward()) * static_cast<float>(distance);
    // The offset is subtracted along with the step back, so a RotationY of 5 lowers the camera by
    // 5 units and -5 raises it.
    transform().set_position(aim - (back + td::Vec3{RotationX, RotationY, RotationZ}));
    transform().look_at(aim);
}

}  // namespace game
