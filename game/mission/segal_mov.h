// segal_mov: the seagull of the seagull-strike mission. It flies straight at the chosen aircraft's
// strike point, but only for a player who has life cash left.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace game {

class segal_mov : public td::GameComponent {
  public:
    static constexpr float kSpeed = 5.0f;  // units per second of game time
    static constexpr int kAircraftCount = 7;

    // Transforms are named by their objects: the strike point for each aircraft number 0 to 6,
    // and the one chosen on start.
    std::vector<td::SceneObject*> target_obj;
    td::SceneObject* target = nullptr;
    bool mov = false;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        c.field("target_obj", &segal_mov::target_obj);
        c.field("target", &segal_mov::target);
        c.field("mov", &segal_mov::mov);
    }

    void on_start() override;
    void update() override;
};

}  // namespace game
