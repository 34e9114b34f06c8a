// Scene loading: a request waits a few frames (progress rising), then the swap clears the scene's
// objects, keeps the ones marked to survive, and builds the new scene inside one world build so
// that a failure leaves nothing of it behind.
#include "engine/scene/scene_manager.h"

#include <iostream>

#include "engine/runtime/engine.h"

namespace td {

static const std::string kNoScene;

int SceneManager::add(SceneDef def) {
    scenes_.push_back(std::move(def));
    return static_cast<int>(scenes_.size()) - 1;
}

int SceneManager::index_of(const std::string& name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& SceneManager::active_name() const {
    return active_index_ >= 0 ? scenes_[static_cast<std::size_t>(active_index_)].name : kNoScene;
}

std::shared_ptr<AsyncLoad> SceneManager::load_async(int index) {
    auto op = std::make_shared<AsyncLoad>();
    op->scene_index = index;
    if (index < 0 || index >= count()) {
        op->error = "no scene with index " + std::to_string(index);
        op->done = true;
        return op;
    }
    pending_ = op;
    frames_waited_ = 0;
    return op;
}

void SceneManager::advance() {
    if (!pending_) return;
    ++frames_waited_;
    if (frames_waited_ < kLoadFrames) {
        pending_->progress = 0.9f * static_cast<float>(frames_waited_) / static_cast<float>(kLoadFrames);
        return;
    }
    auto op = std::move(pending_);
    pending_.reset();
    try {
        swap_to(op->scene_index);
        op->progress = 1.0f;
    } catch (const SceneError& e) {
        op->error = e.what();
        std::cerr << "scene load failed: " << e.what() << "\n";
    }
    op->done = true;
}

void SceneManager::load_now(int index) {
    if (index < 0 || index >= count()) throw SceneError("no scene with index " + std::to_string(index));
    pending_.reset();
    swap_to(index);
}

void SceneManager::swap_to(int index) {
    const SceneDef& def = scene(index);
    World& world = engine_.world();
    // Build first, detached, so that a bad scene leaves the current one untouched.
    world.begin_build();
    try {
        if (def.build) def.build(world);
        try {
            world.validate_build();
        } catch (const SceneError& e) {
            // Bindings and clips are checked once the whole scene exists; they name the object,
            // and the file is named here like every other reader error.
            if (def.file.empty()) throw;
            throw SceneError(def.file + ": " + e.what());
        }
        // Before activation: the gate may be guarding against what the scene's hooks would do.
        if (gate_)
            if (std::string refusal = gate_(def, index, world.built_objects()); !refusal.empty())
                throw SceneError(refusal);
    } catch (...) {
        world.abort_build();
        throw;
    }
    // The new objects are still detached, so clearing the old scene passes them by.
    engine_.scene_unloading();
    world.clear_scene();
    active_index_ = index;
    world.end_build();
}

}  // namespace td
