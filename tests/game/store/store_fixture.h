// Shared fixture of the store tests: the game's engine, a small menu scene built from
// the real store prefab (with a probe standing in for the menu controller), a hand-moved device
// clock, and helpers to tap widgets at their on-screen rectangles.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_file.h"
#include "engine/services/device.h"
#include "engine/services/local_ads.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/game_engine.h"
#include "game/core/shared_state.h"
#include "game/store/Store_Manager.h"
#include "tests/support/temp_dir.h"

namespace game::test {

// Stands in for the menu controller on "Main_Menu": records which mission button the store sent.
class StoreMenuProbe : public td::GameComponent {
  public:
    std::vector<int> selected;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        c.template op<&StoreMenuProbe::l1>("level1_Button");
        c.template op<&StoreMenuProbe::l2>("level2_Button");
        c.template op<&StoreMenuProbe::l5>("level5_Button");
        c.template op<&StoreMenuProbe::l20>("level20_Button");
        c.template op<&StoreMenuProbe::l21>("level21_Button");
    }
    void l1() { selected.push_back(1); }
    void l2() { selected.push_back(2); }
    void l5() { selected.push_back(5); }
    void l20() { selected.push_back(20); }
    void l21() { selected.push_back(21); }
};

class StoreTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr td::LocalDateTime kNoon{2026, 12, 23, 12, 0, 0};

    void SetUp() override {
        engine_ = game::make_game_engine(game::built_in_content_dir());
        td::ClassRegistry::global().add<StoreMenuProbe>("StoreMenuProbe");
        device().set_clock(kNoon);
        input_ = engine_->require_system<td::Input>().source_as<td::ScriptedInput>();
    }
    void TearDown() override {
        engine_.reset();
        reset_shared_state();
        store_dir_.reset();  // after the engine, whose store writes into it as it goes
    }

    // Gives the engine a store kept in a file of a temporary folder, so that saves reach a disk.
    void use_file_store() {
        auto dir = std::make_unique<td::test::TempDir>("td-store");
        engine_->set_store(td::SettingsStore::open(*dir / "store.dat", [](std::string_view) {}));
        store_dir_ = std::move(dir);
    }

    td::Engine& engine() { return *engine_; }
    td::World& world() { return engine_->world(); }
    td::SettingsStore& store() { return engine_->store(); }
    td::Device& device() { return engine_->require_system<td::Device>(); }
    td::LocalAds& ads() { return engine_->require_system<td::LocalAds>(); }
    td::AudioSystem& audio() { return engine_->require_system<td::AudioSystem>(); }
    td::ScriptedInput& input() { return *input_; }

    void frames(int n) { engine_->run_frames(n, kFrame); }
    void seconds(double s) { engine_->run_seconds(s, kFrame); }

    // Builds the store scene: the prefab as the menu scene includes it, with `overrides` applied
    // to the include (the store panel shown, unless told otherwise), and runs its first frame.
    Store_Manager& open_store(nlohmann::json store_fields = nlohmann::json::object(),
                              bool panel_shown = true) {
        nlohmann::json overrides = {
            {"StorePanel", {{"active", panel_shown}}},
            // The back button belongs to the menu controller, which this scene does not have.
            {"StorePanel/Back",
             {{"components",
               {{"Button",
                 {{"click_targets", nlohmann::json::array()},
                  {"click_classes", nlohmann::json::array()},
                  {"click_ops", nlohmann::json::array()}}}}}}},
        };
        if (!store_fields.empty())
            overrides["StoreManager"] = {{"components", {{"Store_Manager", store_fields}}}};
        nlohmann::json doc = {
            {"scene", "StoreTest"},
            {"objects",
             {{{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", {{{"class", "Camera"}}}}},
              {{"name", "Main_Menu"}, {"components", {{{"class", "StoreMenuProbe"}}}}},
              {{"prefab", "store_panel"}, {"overrides", overrides}},
              {{"prefab", "sound_manager"}}}}};
        td::build_scene_json(world(), doc, "store test scene", game::built_in_content_dir() / "prefabs");
        frames(1);
        auto* s = Store_Manager::instance;
        if (!s) throw std::runtime_error("no store");
        return *s;
    }

    td::SceneObject& at(const std::string& path) {
        td::SceneObject* o = world().find_path("Store/" + path);
        if (!o) throw std::runtime_error("no object Store/" + path);
        return *o;
    }
    bool shown(const std::string& path) { return at(path).active_in_hierarchy(); }
    std::string text(const std::string& path) { return at(path).get_component<td::Text>()->text; }
    StoreMenuProbe& menu_probe() { return *world().find_path("Main_Menu")->get_component<StoreMenuProbe>(); }

    // A finger tap at the centre of the object's on-screen rectangle, the frame that sees it end
    // and one more for what the tap changed to show. Fails the test when the object cannot be seen.
    void tap(const std::string& path) {
        td::SceneObject& o = at(path);
        ASSERT_TRUE(o.active_in_hierarchy()) << path << " is not shown";
        auto* r = o.get_component<td::RectTransform>();
        ASSERT_NE(r, nullptr) << path << " has no rectangle";
        input().tap(r->screen_rect().center());
        frames(3);
    }

    std::size_t clicks_since(std::size_t from) {
        std::size_t n = 0;
        for (const auto& e : audio().log_since(from))
            if (e.clip == "click") ++n;
        return n;
    }

  private:
    std::unique_ptr<td::Engine> engine_;
    td::ScriptedInput* input_ = nullptr;
    std::unique_ptr<td::test::TempDir> store_dir_;
};

}  // namespace game::test
