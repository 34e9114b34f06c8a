// Shared fixture of the mission-objective tests: a headless engine with physics, widgets and
// audio, helpers to build small scenes in code and to drive frames at a fixed frame time.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_classes.h"
#include "game/core/game_engine.h"
#include "game/core/shared_state.h"

namespace game::test {

class ObjectivesTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        reset_shared_state();
        td::register_physics_classes();
        td::register_ui_classes();
        td::register_audio_classes();
        engine_ = game::make_game_engine(game::built_in_content_dir());
        if (!engine_->system<td::PhysicsWorld>()) engine_->add_system<td::PhysicsWorld>();
        if (!engine_->system<td::AudioSystem>()) engine_->add_system<td::AudioSystem>();
    }

    void TearDown() override {
        engine_.reset();
        reset_shared_state();
    }

    td::Engine& engine() { return *engine_; }
    td::World& world() { return engine_->world(); }
    td::Time& time() { return engine_->time(); }

    void frames(int n, float dt = kFrame) { engine_->run_frames(n, dt); }
    void seconds(double s, float dt = kFrame) { engine_->run_seconds(s, dt); }

    td::SceneObject& object(const std::string& name, td::SceneObject* parent = nullptr, bool active = true) {
        td::SceneObject& o = world().create_object(name, parent);
        if (!active) o.set_active(false);
        return o;
    }

    // A kinematic body with a unit box, tagged `tag`, that triggers fire on when it is moved in.
    td::SceneObject& flyer(const std::string& name, const std::string& tag, td::Vec3 at) {
        td::SceneObject& o = object(name);
        o.set_tag(tag);
        o.transform().set_position(at);
        o.add_component<td::BoxCollider>();
        auto& body = o.add_component<td::Rigidbody>();
        body.use_gravity = false;
        body.is_kinematic = true;
        return o;
    }

    // Whether an object of that name still exists (destroyed objects are gone after their frame).
    bool exists(const std::string& name) const { return engine_->world().find_any(name) != nullptr; }

  private:
    std::unique_ptr<td::Engine> engine_;
};

}  // namespace game::test
