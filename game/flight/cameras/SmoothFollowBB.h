// SmoothFollowBB: a follow camera held at a fixed distance behind its target plus a fixed world
// offset, always looking at the target.
#pragma once

#include "engine/core/component.h"

namespace game {

class SmoothFollowBB : public td::GameComponent {
  public:
    td::SceneObject* target = nullptr;
    int distance = 0;
    // Together a position offset in world units, despite the names.
    float RotationX = 0.0f;
    float RotationY = 0.0f;
    float RotationZ = 0.0f;

    static void describe(td::ClassBuilder<SmoothFollowBB>& c);

    void late_update() override;
};

}  // namespace game
