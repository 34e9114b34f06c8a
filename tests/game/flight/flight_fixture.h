// Test fixture for the flight widgets and cameras: the game's engine with scripted
// touches at a fixed frame time, and helpers that build small scenes in code.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animation_player.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/ui/immediate_gui.h"
#include "game/core/game_engine.h"
#include "game/core/shared_state.h"

namespace game::test {

inline constexpr float kFrame = 1.0f / 60.0f;

class FlightTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game::reset_shared_state();
        engine = game::make_game_engine(game::built_in_content_dir());
        input = &engine->require_system<td::Input>();
        auto source = std::make_unique<td::ScriptedInput>(kFrame);
        touches = source.get();
        input->set_source(std::move(source));
        gui = &engine->require_system<td::ImmediateGui>();
        physics = &engine->require_system<td::PhysicsWorld>();
        audio = &engine->require_system<td::AudioSystem>();
    }

    void TearDown() override {
        engine.reset();
        game::reset_shared_state();
    }

    td::World& world() { return engine->world(); }
    td::SceneObject& make(const std::string& name, td::Vec3 at = {}, td::SceneObject* parent = nullptr) {
        td::SceneObject& o = world().create_object(name, parent);
        o.transform().set_position(at);
        return o;
    }
    void frames(int n, float dt = kFrame) { engine->run_frames(n, dt); }
    void frame(float dt = kFrame) { engine->frame(dt); }
    // Runs frames until `seconds` of game time have passed from now.
    void run_for(double seconds, float dt = kFrame) { run_until(engine->time().time + seconds, dt); }
    // Runs frames until the game clock reaches `time`.
    void run_until(double time, float dt = kFrame) {
        while (engine->time().time < time) engine->frame(dt);
    }

    std::unique_ptr<td::Engine> engine;
    td::Input* input = nullptr;
    td::ScriptedInput* touches = nullptr;
    td::ImmediateGui* gui = nullptr;
    td::PhysicsWorld* physics = nullptr;
    td::AudioSystem* audio = nullptr;
};

}  // namespace game::test
