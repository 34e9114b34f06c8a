// FloatScript: makes a boat or buoy bob on the water. Each frame it adds a cosine of the game time
// to its height and pitch, with a frequency drawn once on start, so neighbours bob out of step.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace game {

class FloatScript : public td::GameComponent {
  public:
    float frequMin = 1.0f;
    float frequMax = 2.2f;
    float height = 0.014f;        // units added per frame at the crest
    float randomInterval = 0.0f;  // the frequency chosen on start

    static constexpr float kPitchPerHeight = 2.0f;  // degrees of pitch per unit of c

    static void describe(td::ClassBuilder<FloatScript>& c);

    void on_start() override;
    void update() override;

  private:
    // Brings the parent's inverse rotation and world-up step up to date; true when they changed.
    bool refresh_parent(const td::Transform& tr);
    // The Euler angles the object has before this frame's sway.
    td::Vec3 current_pose(const td::Transform& tr, bool parent_moved) const;

    // The parent as last seen, by its chain stamp: its inverse rotation, and the local move that
    // lifts the object one unit in the world.
    bool parent_known_ = false;
    const td::Transform* parent_ = nullptr;
    std::uint64_t parent_stamp_ = 0;
    td::Quat inverse_parent_ = td::Quat::identity();
    td::Vec3 world_up_ = {0.0f, 1.0f, 0.0f};

    // What the last frame wrote: the Euler angles and the local rotation they became. While the
    // rotation is still exactly that under an unmoved parent, the angles are taken from here
    // instead of being read back through three arc tangents.
    bool has_pose_ = false;
    td::Vec3 pose_{0.0f, 0.0f, 0.0f};
    td::Quat written_ = td::Quat::identity();
};

}  // namespace game
