// Shared fixture of the mission-flow tests: the game's engine without its scene list, a few
// clips of our own, the scripted back key, and a mission scene built in code (manager, panels,
// fuel gauge, sound manager, loader, ad façade) that tests load directly or through the scene list.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_player.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/runtime/engine.h"
#include "engine/services/local_ads.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/ads/ADD2.h"
#include "game/ads/callVideoAd.h"
#include "game/audio/PlaySound.h"
#include "game/core/game_engine.h"
#include "game/core/shared_state.h"
#include "game/loading/SplashManager.h"
#include "game/loading/sliderMgr.h"
#include "game/mission/Fuel_count_down.h"
#include "game/mission/Game_Manager.h"

namespace game::test {

inline constexpr float kFrame = 1.0f / 60.0f;

// Clip names the fixture's sound manager plays.
inline constexpr const char* kClickClip = "t_click";
inline constexpr const char* kCompleteClip = "t_complete";
inline constexpr const char* kFailedClip = "t_failed";
inline constexpr const char* kPassThroughClip = "t_pass_through";
inline constexpr const char* kIncreaseSpeedClip = "t_increase_speed";
inline constexpr const char* kMusicClip = "t_music";
inline constexpr const char* kEngineClip = "t_engine";
inline constexpr const char* kWindClip = "t_wind";

// What a test may want to change in the mission scene before it loads.
struct MissionOptions {
    int current_Level = 2;
    bool isDemo_level = false;
    bool with_square = false;
    td::Vec3 square_at{0.0f, 0.0f, 0.0f};
    td::Vec3 aircraft_at{500.0f, 0.0f, 0.0f};
    std::string loading_screen_name = "LoadingScreen";
};

class FlowTest : public ::testing::Test {
  protected:
    void SetUp() override { start_process(); }

    void TearDown() override {
        engine_.reset();
        reset_shared_state();
    }

    // A new process: fresh class-wide values and a fresh engine with an empty memory store.
    void start_process() {
        engine_.reset();
        reset_shared_state();
        // The localization service needs its language files even when no scene list is loaded.
        engine_ = game::make_game_engine(game::built_in_content_dir());
        for (const char* name :
             {kClickClip, kCompleteClip, kFailedClip, kPassThroughClip, kIncreaseSpeedClip})
            audio().add_clip(name, 0.5);
        for (const char* name : {kMusicClip, kEngineClip, kWindClip}) audio().add_clip(name, 30.0);
        input_ = engine_->require_system<td::Input>().source_as<td::ScriptedInput>();
        ASSERT_NE(input_, nullptr);
    }

    td::Engine& engine() { return *engine_; }
    td::World& world() { return engine_->world(); }
    td::Time& time() { return engine_->time(); }
    td::SettingsStore& store() { return engine_->store(); }
    td::AudioSystem& audio() { return engine_->require_system<td::AudioSystem>(); }
    td::LocalAds& ads() { return engine_->require_system<td::LocalAds>(); }
    td::ScriptedInput& input() { return *input_; }

    void frame(float dt = kFrame) { engine_->frame(dt); }
    void frames(int n, float dt = kFrame) { engine_->run_frames(n, dt); }
    // Runs frames until `seconds` more of game time have passed.
    void run_game_seconds(double seconds, float dt = kFrame) {
        const double until = time().time + seconds - 1e-9;
        while (time().time < until) frame(dt);
    }
    // Runs frames until `done` holds, at most `max_frames`; returns whether it held.
    bool run_until(const std::function<bool()>& done, int max_frames = 600) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    // Presses the back key and runs the frame that sees it.
    void press_back() {
        input().press_back();
        frame();
    }

    td::SceneObject& object(const std::string& name, td::SceneObject* parent = nullptr, bool active = true) {
        td::SceneObject& o = world().create_object(name, parent);
        if (!active) o.set_active(false);
        return o;
    }

    // Sound events of `kind` for `clip` since the log entry `from`.
    std::size_t played(const std::string& clip, std::size_t from = 0,
                       td::AudioEventKind kind = td::AudioEventKind::AtPoint) {
        std::size_t n = 0;
        for (const auto& e : audio().log_since(from))
            if (e.clip == clip && e.kind == kind) ++n;
        return n;
    }

    // Registers scenes 0 ("Startup"), 1 ("Menu") and 2 to 22 ("Mission1" to "Mission21"), each
    // built by `build_scene(world, index)`.
    void add_scene_list() {
        for (int i = 0; i <= Game_Manager::kLastMissionScene; ++i) {
            std::string name = i == 0 ? "Startup" : i == 1 ? "Menu" : "Mission" + std::to_string(i - 1);
            engine().scenes().add(td::SceneDef{name, "", [this, i](td::World& w) { build_scene(w, i); }});
        }
    }
    // By default the menu holds a loader only and every other index a mission scene whose
    // `current_Level` is its index. Tests replace it to build other content.
    std::function<void(td::World&, int)> build_scene = [this](td::World& w, int index) {
        if (index == 1) {
            build_loader(w, "MenuLoadingScreen");
            return;
        }
        MissionOptions o = mission_options;
        o.current_Level = index;
        build_mission(w, o);
    };
    MissionOptions mission_options;

    // "SliderMgr" with its inactive loading screen (slider, disabled SplashManager, three pictures).
    static sliderMgr& build_loader(td::World& w, const std::string& screen_name = "LoadingScreen") {
        td::SceneObject& holder = w.create_object(sliderMgr::kObjectName);
        auto& loader = holder.add_component<sliderMgr>();
        td::SceneObject& screen = w.create_object(screen_name, &holder);
        screen.set_active(false);
        screen.add_component<td::Slider>();
        screen.add_component<SplashManager>().set_enabled(false);
        loader.loadingSlider = &screen;
        for (int i = 0; i < 3; ++i) {
            td::SceneObject& picture = w.create_object("Picture" + std::to_string(i), &screen);
            picture.add_component<td::Image>();
            if (i > 0) picture.set_active(false);
            loader.loading_images.push_back(&picture);
        }
        return loader;
    }

    // A mission scene as the game's mission scenes hold it, without an aircraft controller.
    static Game_Manager& build_mission(td::World& w, const MissionOptions& o) {
        auto panel = [&w](const std::string& name, td::SceneObject* parent, bool active) -> td::SceneObject& {
            td::SceneObject& p = w.create_object(name, parent);
            if (!active) p.set_active(false);
            return p;
        };
        auto label = [&w](const std::string& name, td::SceneObject* parent) -> td::Text& {
            return w.create_object(name, parent).add_component<td::Text>();
        };

        td::SceneObject& root = panel("Level", nullptr, true);
        td::SceneObject& canvas = panel("Canvas", &root, true);
        auto& gm = panel("GameManager", &root, true).add_component<Game_Manager>();
        gm.current_Level = o.current_Level;
        gm.isDemo_level = o.isDemo_level;

        td::SceneObject& game_play = panel("GamePlay", &canvas, false);
        auto& anim = game_play.add_component<td::AnimationPlayer>();
        anim.play_automatically = false;
        anim.add_clip("game_play", 0.5f);
        anim.add_clip("throttle_slide", 20.0f);
        gm.gamePlay = &game_play;
        td::SceneObject& throttle = panel("Throttle", &game_play, true);
        throttle.add_component<td::Slider>().touch_input = false;
        gm.throtle_Slider = &throttle;
        td::SceneObject& handle = panel("Handle", &game_play, true);
        handle.add_component<td::Image>();
        gm.handle_anim = &handle;
        gm.hand = &panel("Hand", &game_play, true);
        td::SceneObject& gauge = panel("FuelGauge", &game_play, true);
        for (int i = 0; i < 12; ++i) gm.fuel.push_back(&panel("Fuel" + std::to_string(i), &gauge, i == 11));

        gm.pauseDialogue = &panel("Pause", &canvas, false);
        gm.completeDialogue = &panel("Complete", &canvas, false);
        gm.failedDialogue = &panel("Failed", &canvas, false);
        gm.fuel_end_text = &panel("FuelEnd", gm.failedDialogue, false);
        gm.Wrong_Landing = &panel("WrongLanding", gm.failedDialogue, false);
        gm.joyStick = &panel("Joystick", &canvas, false);
        gm.Alert = &panel("Alert", &canvas, false);
        gm.alert_fuel = &panel("AlertFuel", &canvas, false);
        td::SceneObject& counter = panel("FuelCounter", &canvas, false);
        auto& count_down = counter.add_component<Fuel_count_down>();
        count_down.fuel_counter_bg = &counter;
        count_down.count_down_text = &label("Count", &counter);
        gm.fuel_Counter_bg = &counter;
        gm.loading = &panel("Loading", &canvas, false);
        gm.life_Health = &label("LifeHealth", &canvas);
        gm.current_level_text = &label("LevelText", &canvas);
        gm.cashEarned = &label("CashEarned", gm.completeDialogue);
        gm.lifeCash = &label("LifeCash", gm.completeDialogue);
        for (int i = 0; i < 3; ++i)
            gm.stars_on_Complete.push_back(&panel("Star" + std::to_string(i), gm.completeDialogue, false));
        gm.fuel_audio = &panel("FuelWarning", &root, true).add_component<td::AudioSource>();

        td::SceneObject& aircraft = panel("Aircraft", &root, true);
        aircraft.transform().set_position(o.aircraft_at);
        gm.Player_Collection = {&aircraft};
        if (o.with_square) {
            gm.squareCheckPoint = &panel("Square", &root, true);
            gm.squareCheckPoint->transform().set_position(o.square_at);
        }

        td::SceneObject& camera = panel("MainCamera", &root, true);
        camera.transform().set_position({0.0f, 5.0f, -10.0f});
        auto& sound = panel("SoundManager", &root, true).add_component<PlaySound>();
        sound.main_camera = &camera;
        sound.buttonClickSound = kClickClip;
        sound.mission_complete = kCompleteClip;
        sound.mission_failed = kFailedClip;
        sound.pass_through_squares = kPassThroughClip;
        sound.increase_speed = kIncreaseSpeedClip;

        build_loader(w, o.loading_screen_name);

        td::SceneObject& ads_holder = panel("Ads", &root, true);
        ads_holder.add_component<ADD2>().consoleText = &label("AdLog", &ads_holder);
        ads_holder.add_component<callVideoAd>();
        return gm;
    }

    // Builds a mission scene outside the scene list (no scene index is loaded).
    Game_Manager& mission(const MissionOptions& o = {}) {
        world().begin_build();
        Game_Manager& gm = build_mission(world(), o);
        world().end_build();
        return gm;
    }

    // The live manager's throttle.
    static td::Slider& throttle(Game_Manager& gm) { return *gm.throtle_Slider->get_component<td::Slider>(); }

  private:
    std::unique_ptr<td::Engine> engine_;
    td::ScriptedInput* input_ = nullptr;
};

}  // namespace game::test
