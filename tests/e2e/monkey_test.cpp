// The monkey: random taps, drags, taps on the buttons a player can reach, back keys and scene
// changes on the shipped content, starting once in every scene of the list (the start-up scene,
// the menu and the 21 missions). After every action it checks that the store on disk still loads,
// coins and life cash never go below zero, the unlocked mission never drops, no engine check
// throws, every transform is finite, and the player is never left without a button to press for
// a minute of game time (a soft-lock).
//
// Each run takes a fresh seed and prints it; TOUCHDOWN_MONKEY_SEED=N runs that seed again, the same
// run bit for bit, and TOUCHDOWN_MONKEY_SCENE=K limits it to the start in scene K.
// TOUCHDOWN_MONKEY_FRAMES=N plays N frames from each start instead of the default, for longer runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/math/random.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/loading/sliderMgr.h"
#include "harness/runtime_setup.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr float kDt = 1.0f / 60.0f;
constexpr std::uint64_t kFramesPerScene = 10000;  // 230 000 frames over the 23 scenes
// A player left this long with nothing to press is stuck.
constexpr std::uint64_t kSoftLockFrames = static_cast<std::uint64_t>(60.0f / kDt);

std::optional<std::uint64_t> number_from_environment(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return std::nullopt;
    return std::strtoull(text, nullptr, 10);
}

bool finite(td::Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(td::Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool finite(const td::Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Whether a player could press `button` now, and where: it is active in the hierarchy, enabled and
// interactable, has a binding to run and follows fingers, the centre of its rectangle as shown lies
// on the screen, and the canvas gives a finger that comes down there to this button (the topmost
// raycast target at the centre is its object, or lies below it with no other button between).
std::optional<td::Vec2> reachable_at(const td::Button& button, const td::InputState& screen,
                                     const std::vector<td::CanvasEntry>& canvas) {
    if (!button.can_run() || !button.touch_input) return std::nullopt;
    if (button.binding_count(td::ButtonEvent::Click) + button.binding_count(td::ButtonEvent::PointerDown) +
            button.binding_count(td::ButtonEvent::PointerUp) ==
        0)
        return std::nullopt;
    const auto* rect = button.object().get_component<td::RectTransform>();
    if (!rect) return std::nullopt;
    const td::Rect shown = rect->screen_rect();
    const td::Vec2 centre = shown.center();
    if (shown.width <= 0.0f || shown.height <= 0.0f || !finite(centre)) return std::nullopt;
    if (centre.x < 0.0f || centre.y < 0.0f || centre.x >= static_cast<float>(screen.screen_width) ||
        centre.y >= static_cast<float>(screen.screen_height))
        return std::nullopt;
    // The press goes to the nearest button that takes fingers on the hit object or above it.
    for (const td::SceneObject* o = td::topmost_at(canvas, centre); o; o = o->parent())
        if (const auto* b = o->get_component<td::Button>(); b && b->enabled() && b->touch_input)
            return b == &button ? std::optional(centre) : std::nullopt;
    return std::nullopt;
}

class Monkey {
  public:
    Monkey(std::uint64_t seed, int start_scene, fs::path data,
           fs::path content = touchdown::default_content_dir())
        : random_(seed, static_cast<std::uint64_t>(start_scene)),
          start_scene_(start_scene),
          data_(std::move(data)),
          content_(std::move(content)) {}

    // Runs the frames; an empty result means every check held.
    std::string run(std::uint64_t frames) {
        try {
            start();
            engine_->scenes().load_now(start_scene_);
            while (frames_ < frames) {
                const int at_least = act();
                const int n = std::max(at_least, random_.range_int(1, 30));
                for (int i = 0; i < n && !engine_->quit_requested(); ++i) {
                    engine_->frame(kDt);
                    ++frames_;
                }
                if (std::string why = check(); !why.empty()) return why;
                // The quit dialog ends the process: a new one starts on the same stored progress.
                if (engine_->quit_requested()) {
                    start();
                    engine_->scenes().load_now(0);
                    last_reachable_ = frames_;
                }
            }
        } catch (const std::exception& e) {
            return std::string("an exception escaped: ") + e.what();
        }
        return {};
    }

    std::uint64_t frames() const { return frames_; }
    const std::string& last_action() const { return action_; }
    // The last actions, oldest first, one a line.
    std::string recent_actions() const {
        std::string out;
        for (auto& a : recent_) out += "  " + a + "\n";
        return out;
    }

  private:
    void start() {
        engine_.reset();
        touchdown::Options options;
        options.data_dir = data_;
        options.content_dir = content_;
        engine_ = touchdown::make_engine(options, [this](std::string_view line) { log_.emplace_back(line); });
        input_ = engine_->system<td::Input>()->source_as<td::ScriptedInput>();
    }

    const td::InputState& screen() const { return engine_->system<td::Input>()->state(); }

    td::Vec2 anywhere() {
        const auto& s = screen();
        return {random_.range(0.0f, static_cast<float>(s.screen_width)),
                random_.range(0.0f, static_cast<float>(s.screen_height))};
    }

    std::vector<std::pair<td::Button*, td::Vec2>> reachable_buttons() const {
        std::vector<std::pair<td::Button*, td::Vec2>> out;
        std::vector<td::CanvasEntry> canvas;
        td::list_canvas(engine_->world(), canvas);
        for (td::Button* b : engine_->world().find_components<td::Button>())
            if (auto at = reachable_at(*b, screen(), canvas)) out.emplace_back(b, *at);
        return out;
    }

    // One random action; returns the frames it needs to play out.
    int act() {
        int frames = 1;
        const int roll = random_.range_int(0, 100);
        std::ostringstream a;
        if (roll < 35) {
            const td::Vec2 at = anywhere();
            input_->tap(at);
            frames = 2;
            a << "tap " << at.x << "," << at.y;
        } else if (roll < 55) {
            const int finger = 5;  // the drag plays out before the next action, so one finger serves
            const td::Vec2 from = anywhere(), to = anywhere();
            const int steps = random_.range_int(1, 8);
            input_->touch_begin(finger, from);
            for (int i = 1; i <= steps; ++i)
                input_->touch_move(finger,
                                   from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            input_->touch_end(finger);
            frames = steps + 2;
            a << "drag " << from.x << "," << from.y << " to " << to.x << "," << to.y;
        } else if (roll < 85) {
            // A tap where a player sees a button, so what it does is what a finger there does.
            const auto buttons = reachable_buttons();
            if (buttons.empty()) return frames;
            const auto& [b, at] =
                buttons[static_cast<std::size_t>(random_.range_int(0, static_cast<int>(buttons.size())))];
            input_->tap(at);
            frames = 2;
            a << "tap button " << b->object().path() << " at " << at.x << "," << at.y;
        } else if (roll < 95) {
            input_->press_back();
            a << "back";
        } else if (roll < 97) {
            // A scene change as the game makes one: to the menu or a mission (the start-up scene
            // comes only with a new process, as after the quit dialog), through the loader, after
            // the time scale is set back to 1 as every caller of the loader does. A load started
            // while paused would leave the next scene standing still, and one of the start-up
            // scene would have its splash load it again for ever; no player can cause either.
            const int scene = random_.range_int(1, engine_->scenes().count());
            engine_->time().time_scale = 1.0f;
            if (!game::sliderMgr::load_through_loader(engine_->world(), scene))
                engine_->scenes().load_async(scene);
            a << "load scene " << scene;
        } else {
            a << "nothing";
        }
        action_ = a.str();
        recent_.push_back("frame " + std::to_string(frames_) + ", " + scene_text() + ": " + action_);
        if (recent_.size() > 20) recent_.pop_front();
        return frames;
    }

    std::string check() {
        std::ostringstream why;
        if (!log_.empty()) why << "the store said: " << log_.front() << "; ";
        log_.clear();
        const fs::path file = touchdown::store_file(data_);
        if (fs::exists(file)) {
            std::vector<std::string> reopen_log;
            const td::SettingsStore disk =
                td::SettingsStore::open(file, [&](std::string_view line) { reopen_log.emplace_back(line); });
            if (!reopen_log.empty()) why << "the stored file does not load: " << reopen_log.front() << "; ";
        }
        const auto& store = engine_->store();
        const auto& gm = game::shared().game_manager;
        for (auto [what, value] :
             {std::pair{"stored coins", store.get_int(game::keys::p_Cash)},
              std::pair{"stored life cash", store.get_int(game::keys::health_Index)},
              std::pair{"coins in memory", gm.score}, std::pair{"life cash in memory", gm.index}})
            if (value < 0) why << what << " went below 0 (" << value << "); ";
        const int unlocked = store.get_int(game::keys::level_Unlocked);
        if (unlocked < unlocked_)
            why << "level_Unlocked dropped from " << unlocked_ << " to " << unlocked << "; ";
        unlocked_ = std::max(unlocked_, unlocked);
        why << non_finite_transform();
        if (!reachable_buttons().empty())
            last_reachable_ = frames_;
        else if (frames_ - last_reachable_ > kSoftLockFrames)
            why << "soft-lock: no reachable button to press for " << (frames_ - last_reachable_)
                << " frames, in " << scene_text() << "; ";
        return why.str();
    }

    std::string non_finite_transform() const {
        std::string found;
        engine_->world().visit_depth_first([&](td::SceneObject& o) {
            if (!found.empty()) return;
            const td::Transform& t = o.transform();
            bool ok = finite(t.local_position()) && finite(t.local_rotation()) && finite(t.local_scale()) &&
                      finite(t.position());
            if (const auto* r = o.get_component<td::RectTransform>())
                ok = ok && finite(r->position) && finite(r->size) && finite(r->pivot) && finite(r->scale);
            if (!ok) found = "a non-finite transform on " + o.path() + " in " + scene_text() + "; ";
        });
        return found;
    }

    std::string scene_text() const {
        const auto& scenes = engine_->scenes();
        return "scene " + std::to_string(scenes.active_index()) + " \"" + scenes.active_name() + "\"";
    }

    td::Random random_;
    int start_scene_;
    fs::path data_;
    fs::path content_;
    std::unique_ptr<td::Engine> engine_;
    td::ScriptedInput* input_ = nullptr;
    std::vector<std::string> log_;
    std::uint64_t frames_ = 0;
    std::uint64_t last_reachable_ = 0;
    int unlocked_ = 0;
    std::string action_ = "none yet";
    std::deque<std::string> recent_;
};

TEST(Monkey, RandomPlayKeepsTheProgressSoundTheEngineWholeAndThePlayerNeverStuck) {
    const std::uint64_t seed =
        number_from_environment("TOUCHDOWN_MONKEY_SEED").value_or(std::random_device{}());
    const auto only_scene = number_from_environment("TOUCHDOWN_MONKEY_SCENE");
    const std::uint64_t frames = number_from_environment("TOUCHDOWN_MONKEY_FRAMES").value_or(kFramesPerScene);
    std::cout << "monkey seed " << seed << " (TOUCHDOWN_MONKEY_SEED=" << seed << " runs it again)\n";
    ::testing::Test::RecordProperty("monkey_seed", std::to_string(seed));

    const int scenes = touchdown::make_headless_engine(true)->scenes().count();
    EXPECT_EQ(scenes, 23) << "the start-up scene, the menu and 21 missions";
    const td::test::TempDir root{"td-monkey"};
    for (int scene = 0; scene < scenes; ++scene) {
        if (only_scene && *only_scene != static_cast<std::uint64_t>(scene)) continue;
        const fs::path data = root / std::to_string(scene);
        fs::create_directories(data);
        Monkey monkey(seed, scene, data);
        const std::string why = monkey.run(frames);
        EXPECT_EQ(why, "") << "monkey seed " << seed << ", started in scene " << scene << ", failed at frame "
                           << monkey.frames() << " after \"" << monkey.last_action()
                           << "\"; run it again with TOUCHDOWN_MONKEY_SEED=" << seed
                           << " TOUCHDOWN_MONKEY_SCENE=" << scene
                           << " game_tests --gtest_filter=Monkey.*; the last actions:\n"
                           << monkey.recent_actions();
        if (why.empty()) {
            EXPECT_GE(monkey.frames(), frames);
        }
    }
}

// ---- the checks themselves, on scenes made to fail them ----

// Sends its object to a position that is not a number after a second of frames.
class Runaway : public td::GameComponent {
  public:
    int frames = 0;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        c.field("frames", &Runaway::frames);
    }
    void update() override {
        if (++frames == 60) transform().set_local_position({std::nanf(""), 0.0f, 0.0f});
    }
};

// A content folder of the runner's sample content with a scene of the test's own.
class MonkeyChecks : public ::testing::Test {
  protected:
    void SetUp() override {
        touchdown::register_all_classes();
        td::ClassRegistry::global().add<Runaway>("MonkeyRunaway");
        fs::copy(TOUCHDOWN_SAMPLE_CONTENT_DIR, content, fs::copy_options::recursive);
    }

    // The one scene: the board the buttons press, then `objects`.
    void scene(const std::string& objects) {
        std::ofstream(content / "scenes" / "index.json")
            << R"({"scenes": [{"name": "Only", "file": "only.json"}]})";
        std::ofstream(content / "scenes" / "only.json")
            << R"({"scene": "Only", "objects": [{"name": "Board", "components": [{"class": "DemoSwitch"}]}, )"
            << objects << "]}";
    }

    std::string play(std::uint64_t frames) {
        Monkey monkey(1, 0, temp / "data", content);
        return monkey.run(frames);
    }

    static std::string button(const std::string& name, const std::string& rect,
                              const std::string& extra = "") {
        return R"({"name": ")" + name + R"(", "components": [{"class": "RectTransform", "fields": )" + rect +
               R"(}, {"class": "Button", "fields": {"click_targets": ["Board"], "click_classes": ["DemoSwitch"], )"
               R"("click_ops": ["press"])" +
               extra + "}}]}";
    }

    const td::test::TempDir temp{"td-monkey-checks"};
    const fs::path content = temp / "content";
    const std::string on_screen = R"({"position": [100, 100], "size": [200, 80]})";
};

TEST_F(MonkeyChecks, APlayerWithOnlyUnreachableButtonsIsStuck) {
    scene(
        button("OffScreen", R"({"position": [-400, 100], "size": [200, 80]})") + ", " +
        button("ScaledAway", R"({"position": [100, 100], "size": [200, 80], "scale": [0, 0, 1]})") + ", " +
        button("NotInteractable", on_screen, R"(, "interactable": false)") + ", " +
        button("NoFingers", on_screen, R"(, "touch_input": false)") + ", " +
        button("Covered", R"({"position": [600, 300], "size": [200, 80]})") + ", " +
        R"({"name": "Cover", "components": [{"class": "RectTransform", "fields": {"position": [550, 250], "size": [300, 180]}}, {"class": "Image"}]}, )" +
        R"({"name": "Hidden", "active": false, "children": [)" + button("Inside", on_screen) + "]}, " +
        R"({"name": "Unbound", "components": [{"class": "RectTransform", "fields": )" + on_screen +
        R"(}, {"class": "Button"}]})");
    const std::string why = play(5000);
    EXPECT_NE(why.find("soft-lock: no reachable button"), std::string::npos) << why;
    EXPECT_NE(why.find("scene 0 \"Only\""), std::string::npos) << why;
}

TEST_F(MonkeyChecks, OneReachableButtonIsEnough) {
    // Its icon lies on top, and a finger on an icon presses the button it hangs below.
    std::string go = button("Go", on_screen);
    go.insert(go.size() - 1,
              R"(, "children": [{"name": "Icon", "components": [{"class": "RectTransform", "fields": )" +
                  on_screen + R"(}, {"class": "Image"}]}])");
    scene(go);
    EXPECT_EQ(play(8000), "");
}

TEST_F(MonkeyChecks, ANonFiniteTransformIsReported) {
    scene(button("Go", on_screen) + R"(, {"name": "Drifter", "components": [{"class": "MonkeyRunaway"}]})");
    const std::string why = play(600);
    EXPECT_NE(why.find("a non-finite transform on Drifter"), std::string::npos) << why;
}

}  // namespace
