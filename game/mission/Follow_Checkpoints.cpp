// Follow_Checkpoints: reveals the next hidden checkpoint when a sprite is passed.
#include "game/mission/Follow_Checkpoints.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "game/core/shared_state.h"

namespace game {

// Keeps a row of checkpoint objects and shows hidden ones as passed sprites report their numbers.
// activate_checkpoint chooses the slot and reveal does the showing, refusing a slot that is out of
// range, empty or already active. on_start publishes the component through the shared pointer, and
// on_destroy withdraws it.
Follow_Checkpoints*& Follow_Checkpoints::Chk_instance = shared().checkpoints.instance;

void Follow_Checkpoints::describe(td::ClassBuilder<Follow_Checkpoints>& c) {
    c.field("checkpoints", &Follow_Checkpoints::checkpoints);
    c.op<&Follow_Checkpoints::activate_checkpoint>("activate_checkpoint");
}

void Follow_Checkpoints::on_start() {
    Chk_instance = this;
}

void Follow_Checkpoints::on_destroy() {
    if (Chk_instance == this) Chk_instance = nullptr;
}

bool Follow_Checkpoints::reveal(std::size_t i) {
    if (i >= checkpoints.size() || !checkpoints[i] || checkpoints[i]->active_self()) return false;
    checkpoints[i]->set_active(true);
    return true;
}

void Follow_Checkpoints::activate_checkpoint(int j) {
    if (j == 0 || j == 1) {
        // Sprite 0 shows slot 2; sprite 1 then finds it active and falls through to slot 3.
        if (!reveal(2)) reveal(3);
    } else if (j == 2) {
        reveal(3);
    }
}

void Follow_Checkpoints::forget(const td::SceneObject& gone) {
    for (auto*& entry : checkpoints)
        if (entry == &gone) entry = nullptr;
}

}  // namespace game
