// A loaded mission in steady flight allocates nothing on the heap: 100 frames of mission 1 with
// the throttle open, after the opening sequence has settled; 100 frames of every mission scene
// that holds an aircraft controller, for every aircraft, with the bot at the controls. The menu's
// steady frames are pinned beside the menu's tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/slider.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/flight/HeliController.h"
#include "game/mission/Game_Manager.h"
#include "harness/bot.h"
#include "harness/runtime_setup.h"
#include "tests/support/alloc_counter.h"

namespace {

TEST(SteadyFlight, HundredFramesOfMissionOneAllocateNothing) {
    auto engine = touchdown::make_headless_engine(true);
    engine->store().set_int(game::keys::health_Index, 100000);
    engine->scenes().load_now(2);
    constexpr float kDt = 1.0f / 60.0f;
    engine->run_seconds(2.0, kDt);
    auto* throttle = engine->world().find_path("Canvas/GamePlay/Throttle");
    ASSERT_NE(throttle, nullptr);
    throttle->get_component<td::Slider>()->set_value(0.5f);
    // Past the opening calls, the first fuel step and the first long texts.
    engine->run_seconds(6.0, kDt);
    ASSERT_NE(game::Game_Manager::instance, nullptr);
    ASSERT_TRUE(game::Game_Manager::instance->isPlaying);
    ASSERT_FALSE(game::Game_Manager::isFailed);

    td::test::AllocationCounter counter;
    engine->run_frames(100, kDt);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_FALSE(game::Game_Manager::isFailed);
}

constexpr float kFrame = touchdown::BotPilot::kFrameTime;

touchdown::Options in_memory() {
    touchdown::Options options;
    options.content_dir = touchdown::default_content_dir();
    options.attach_store = false;
    return options;
}

// Mission scene indices whose scene holds an aircraft controller, read from the scene list.
std::vector<int> flown_scenes() {
    std::vector<int> out;
    auto engine = touchdown::make_engine(in_memory());
    engine->store().set_int(game::keys::health_Index, 100000);
    for (int scene = 2; scene < engine->scenes().count(); ++scene) {
        engine->scenes().load_now(scene);
        if (engine->world().find_component<game::HeliController>(true)) out.push_back(scene);
    }
    return out;
}

struct Counted {
    long allocations = 0;
    int frames = 0;  // steady ones: frames that created no object
};

// Heap allocations made by the engine's steady frames alone, over `frames` frames. The bot's
// touches are queued outside the count; a frame that creates an object (a one-shot sound's
// source, say) is an event, not steady flight, and is left out. Destroys are counted.
Counted steady_allocations(td::Engine& engine, touchdown::BotPilot& pilot, int frames) {
    Counted out;
    for (int i = 0; i < frames; ++i) {
        pilot.step();
        const std::uint64_t created = engine.world().objects_created();
        long allocations = 0;
        {
            td::test::AllocationCounter counter;
            engine.frame(kFrame);
            allocations = counter.allocations();
        }
        if (engine.world().objects_created() != created) continue;
        out.allocations += allocations;
        ++out.frames;
    }
    return out;
}

TEST(SteadyFlight, EveryMissionSceneWithAnAircraftAllocatesNothingInFlight) {
    const std::vector<int> scenes = flown_scenes();
    ASSERT_FALSE(scenes.empty());
    for (const int scene : scenes) {
        for (int aircraft = 0; aircraft <= 6; ++aircraft) {
            const std::string what =
                "scene " + std::to_string(scene) + ", aircraft " + std::to_string(aircraft);
            auto engine = touchdown::make_engine(in_memory());
            // Life cash for any mission's entry fee.
            engine->store().set_int(game::keys::health_Index, 100000000);
            engine->store().set_int(game::keys::level_played, scene - 2);
            game::shared().store.plane_number = aircraft;
            engine->scenes().load_now(scene);
            touchdown::BotPilot pilot(*engine);
            std::string why;
            ASSERT_TRUE(pilot.attach(why)) << what << ": " << why;
            // Past the opening calls, the take-off and the first fuel step; some missions open with a
            // longer introduction before the controls come.
            steady_allocations(*engine, pilot, 8 * 60);
            for (int s = 0;
                 s < 60 && game::Game_Manager::instance && !game::Game_Manager::instance->isPlaying; ++s)
                steady_allocations(*engine, pilot, 60);
            ASSERT_NE(game::Game_Manager::instance, nullptr) << what;
            ASSERT_TRUE(game::Game_Manager::instance->isPlaying) << what;
            ASSERT_FALSE(game::Game_Manager::isFailed) << what;
            const Counted counted = steady_allocations(*engine, pilot, 100);
            EXPECT_GE(counted.frames, 90) << what;
            EXPECT_EQ(counted.allocations, 0) << what;
        }
    }
}

}  // namespace
