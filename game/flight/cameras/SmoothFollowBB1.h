// SmoothFollowBB1: a camera ahead of and below its target, looking back up at it.
#pragma once

#include "engine/core/component.h"

namespace game {

class SmoothFollowBB1 : public td::GameComponent {
  public:
    td::SceneObject* target = nullptr;
    int distance = 0;

    static constexpr float kDrop = 7.0f;  // world units below the point ahead of the target

    static void describe(td::ClassBuilder<SmoothFollowBB1>& c);

    void late_update() override;
};

}  // namespace game
