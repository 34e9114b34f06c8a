// indictorDir: a direction indicator that turns in its own plane by the angle between the player's
// position (as a vector from the world origin) and a target's forward direction.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace game {

class indictorDir : public td::GameComponent {
  public:
    std::vector<td::SceneObject*> targets;
    td::SceneObject* player_obj = nullptr;
    td::Vec3 player;
    float angleVal = 0.0f;

    static void describe(td::ClassBuilder<indictorDir>& c);

    void update() override;
};

}  // namespace game
