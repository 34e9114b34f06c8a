// Shared fixture of the menu tests: the headless engine with the game's scene list, the real menu
// scene (optionally with Menu_Manager fields changed before it loads), the scripted back key and
// taps at the centre of a button's on-screen rectangle.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/game_engine.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/menu/Menu_Manager.h"
#include "tests/support/temp_dir.h"

namespace game::test {

inline constexpr float kMenuFrame = 1.0f / 60.0f;
inline constexpr int kMenuScene = 1;

class MenuTest : public ::testing::Test {
  public:
    void SetUp() override { new_process(); }
    void TearDown() override {
        engine_.reset();
        reset_shared_state();
        temp_dir_.reset();  // after the engine, whose store writes into it as it goes
    }

    // Gives the engine a store kept in a file of a temporary folder of this test; returns the file.
    std::filesystem::path use_file_store() {
        if (!temp_dir_) temp_dir_ = std::make_unique<td::test::TempDir>("td-menu");
        const auto file = *temp_dir_ / "store.dat";
        engine_->set_store(td::SettingsStore::open(file, [](std::string_view) {}));
        return file;
    }

    // A fresh process: class-wide values at their start, an empty store in memory.
    void new_process() {
        engine_.reset();
        reset_shared_state();
        engine_ = game::make_game_engine(game::built_in_content_dir(), true);
        input_ = engine_->require_system<td::Input>().source_as<td::ScriptedInput>();
        ASSERT_NE(input_, nullptr);
    }

    // Loads the menu scene; `fields` overrides Menu_Manager fields of the scene file first. Runs
    // the first frame, so on_start has run when this returns.
    Menu_Manager& load_menu(const nlohmann::json& fields = nlohmann::json::object()) {
        int index = kMenuScene;
        if (!fields.empty()) {
            const auto content = game::built_in_content_dir();
            nlohmann::json doc = td::read_json_file(content / "scenes" / "menu.json", "menu.json");
            for (auto& o : doc["objects"])
                if (o.value("name", "") == Menu_Manager::kObjectName)
                    for (auto& [k, v] : fields.items()) o["components"][0]["fields"][k] = v;
            index = engine_->scenes().add(
                td::SceneDef{"Menu", "menu.json (changed)", [doc, content](td::World& w) {
                                 td::build_scene_json(w, doc, "menu.json (changed)", content / "prefabs");
                             }});
        }
        engine_->scenes().load_now(index);
        frame();
        Menu_Manager* m = Menu_Manager::instance;
        EXPECT_NE(m, nullptr);
        return *m;
    }

    td::Engine& engine() { return *engine_; }
    td::World& world() { return engine_->world(); }
    td::SettingsStore& store() { return engine_->store(); }
    td::ScriptedInput& input() { return *input_; }
    Menu_Manager& menu() { return *Menu_Manager::instance; }

    void frame() { engine_->frame(kMenuFrame); }
    void frames(int n) { engine_->run_frames(n, kMenuFrame); }
    // Runs frames until `seconds` more of game time have passed.
    void run(double seconds) {
        const double until = engine_->time().time + seconds - 1e-9;
        while (engine_->time().time < until) frame();
    }
    void press_back() {
        input().press_back();
        frame();
    }

    td::SceneObject& at(const std::string& path) {
        td::SceneObject* o = world().find_path(path);
        if (!o) ADD_FAILURE() << "no object " << path;
        return *o;
    }
    bool active(const std::string& path) { return at(path).active_in_hierarchy(); }
    static bool active(const td::SceneObject* o) { return o && o->active_in_hierarchy(); }
    std::string text_of(const std::string& path) {
        auto* t = at(path).get_component<td::Text>();
        return t ? t->text : "<no text>";
    }

    // Taps the centre of the button's shown rectangle, as a finger would, and runs the two frames
    // of the tap. Fails the test when the button is not there to be tapped.
    void tap(const std::string& path) {
        td::SceneObject& o = at(path);
        ASSERT_TRUE(o.active_in_hierarchy()) << path << " is not shown";
        auto* r = o.get_component<td::RectTransform>();
        ASSERT_NE(r, nullptr) << path << " has no rectangle";
        const td::Rect rect = r->screen_rect();
        input().tap({rect.x + rect.width / 2, rect.y + rect.height / 2});
        frames(2);
    }

  private:
    std::unique_ptr<td::Engine> engine_;
    td::ScriptedInput* input_ = nullptr;
    std::unique_ptr<td::test::TempDir> temp_dir_;
};

}  // namespace game::test
