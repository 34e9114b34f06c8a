// The monkey: seeded random taps, drags, button presses, back keys and scene changes on the shipped
// content, from the start-up scene, the menu and every mission the scene list has, checking after
// every step that the store on disk still loads, coins and life cash never go below zero, the
// unlocked mission never drops and no engine check throws.
//
// A failure prints its seed; TOUCHDOWN_MONKEY_SEED=N runs that seed alone, the same run again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/math/random.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "harness/runtime_setup.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kSeeds = 8;
constexpr std::uint64_t kFramesPerSeed = 12500;  // 100 000 frames over the eight seeds

class Monkey {
  public:
    Monkey(std::uint64_t seed, fs::path data) : random_(seed, 0x6d6f6e6b6579), data_(std::move(data)) {}

    // Runs the seed's frames; an empty result means every check held.
    std::string run(std::uint64_t frames) {
        try {
            start();
            const int scenes = engine_->scenes().count();
            engine_->scenes().load_now(static_cast<int>(seed_scene_ % static_cast<std::uint64_t>(scenes)));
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
                }
            }
        } catch (const std::exception& e) {
            return std::string("an exception escaped: ") + e.what();
        }
        return {};
    }

    std::uint64_t frames() const { return frames_; }
    const std::string& last_action() const { return action_; }
    void set_start_scene(std::uint64_t s) { seed_scene_ = s; }

  private:
    void start() {
        engine_.reset();
        touchdown::Options options;
        options.data_dir = data_;
        options.content_dir = touchdown::default_content_dir();
        engine_ = touchdown::make_engine(options, [this](std::string_view line) { log_.emplace_back(line); });
        input_ = engine_->system<td::Input>()->source_as<td::ScriptedInput>();
    }

    td::Vec2 anywhere() {
        const auto& s = engine_->system<td::Input>()->state();
        return {random_.range(0.0f, static_cast<float>(s.screen_width)),
                random_.range(0.0f, static_cast<float>(s.screen_height))};
    }

    // One random action; returns the frames it needs to play out.
    int act() {
        int frames = 1;
        const int roll = random_.range_int(0, 100);
        std::ostringstream a;
        if (roll < 35) {
            const td::Vec2 at = anywhere();
            input_->tap(at);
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
            std::vector<td::Button*> buttons = engine_->world().find_components<td::Button>();
            if (buttons.empty()) return frames;
            td::Button* b =
                buttons[static_cast<std::size_t>(random_.range_int(0, static_cast<int>(buttons.size())))];
            a << "press " << b->object().name();
            b->press();
        } else if (roll < 95) {
            input_->press_back();
            a << "back";
        } else if (roll < 97) {
            const int scene = random_.range_int(0, engine_->scenes().count());
            engine_->scenes().load_async(scene);
            a << "load scene " << scene;
        } else {
            a << "nothing";
        }
        action_ = a.str();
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
        return why.str();
    }

    td::Random random_;
    fs::path data_;
    std::unique_ptr<td::Engine> engine_;
    td::ScriptedInput* input_ = nullptr;
    std::vector<std::string> log_;
    std::uint64_t frames_ = 0;
    std::uint64_t seed_scene_ = 0;
    int unlocked_ = 0;
    std::string action_ = "none yet";
};

TEST(Monkey, RandomPlayKeepsTheProgressSoundAndTheEngineWhole) {
    const char* only = std::getenv("TOUCHDOWN_MONKEY_SEED");
    std::vector<std::uint64_t> seeds;
    if (only && *only)
        seeds.push_back(std::strtoull(only, nullptr, 10));
    else
        for (std::uint64_t s = 0; s < kSeeds; ++s) seeds.push_back(s);

    const td::test::TempDir root{"td-monkey"};
    std::uint64_t total = 0;
    for (std::uint64_t seed : seeds) {
        const fs::path data = root / std::to_string(seed);
        fs::create_directories(data);
        Monkey monkey(seed, data);
        // Each seed starts in its own scene of the list: the start-up scene, the menu, the missions.
        monkey.set_start_scene(seed);
        const std::string why = monkey.run(kFramesPerSeed);
        total += monkey.frames();
        EXPECT_EQ(why, "") << "monkey seed " << seed << " failed at frame " << monkey.frames() << " after \""
                           << monkey.last_action() << "\"; run it again with TOUCHDOWN_MONKEY_SEED=" << seed
                           << " game_tests --gtest_filter=Monkey.*";
    }
    if (seeds.size() == kSeeds) {
        EXPECT_GE(total, kSeeds * kFramesPerSeed);
    }
}

}  // namespace
