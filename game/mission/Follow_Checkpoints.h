// Follow_Checkpoints: the mission's checkpoint sprites in reveal order. A scene starts with
// checkpoints 0 and 1 shown and 2 and 3 hidden; each sprite passed reveals the next hidden one.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace game {

class Follow_Checkpoints : public td::GameComponent {
  public:
    std::vector<td::SceneObject*> checkpoints;
    static Follow_Checkpoints*& Chk_instance;

    static void describe(td::ClassBuilder<Follow_Checkpoints>& c);

    void on_start() override;
    void on_destroy() override;

    // Called by the sprite numbered `j` when it is passed.
    void activate_checkpoint(int j);

    // Drops the entries that are `gone`. A sprite calls this as its object is destroyed, so that
    // no entry is left pointing at a removed object; a removed entry then counts as absent.
    void forget(const td::SceneObject& gone);

  private:
    // Shows checkpoints[i] when it is present and hidden; returns whether it did.
    bool reveal(std::size_t i);
};

}  // namespace game
