// Flight speed: one frame of mission 1 in steady flight (reported as times real time), and the
// bot's whole mission-1 flight (reported as game seconds flown per wall second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/ui/slider.h"
#include "game/core/keys.h"
#include "game/mission/field_check.h"
#include "harness/bot.h"
#include "harness/runtime_setup.h"
#include "tests/support/temp_dir.h"

namespace {

touchdown::Options headless() {
    touchdown::Options options;
    options.content_dir = touchdown::default_content_dir();
    options.attach_store = false;
    return options;
}

// Mission `mission` (scene mission + 1) flown straight at half throttle for 8 s, then timed frame
// by frame.
void steady_frames(benchmark::State& state, int mission) {
    auto engine = touchdown::make_headless_engine(true);
    engine->store().set_int(game::keys::health_Index, 100000);
    engine->scenes().load_now(mission + 1);
    engine->run_seconds(2.0, 1.0f / 60.0f);
    engine->world().find_path("Canvas/GamePlay/Throttle")->get_component<td::Slider>()->set_value(0.5f);
    engine->run_seconds(6.0, 1.0f / 60.0f);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) engine->frame(1.0f / 60.0f);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Game seconds per wall second: times real time at 60 frames a second.
    state.counters["x_real_time"] = wall > 0.0 ? static_cast<double>(state.iterations()) / 60.0 / wall : 0.0;
}

void BM_MissionOneSteadyFrame(benchmark::State& state) {
    steady_frames(state, 1);
}
BENCHMARK(BM_MissionOneSteadyFrame);

// Every mission's steady frame, to hold the heaviest against mission 1's.
void BM_MissionSteadyFrame(benchmark::State& state) {
    steady_frames(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_MissionSteadyFrame)->DenseRange(1, 21);

// What every flight pays before its first frame: a fresh engine and mission 1 built, checked and
// made live (scene documents already parsed, as in every flight after a process's first).
void BM_MissionOneEngineAndCheckedLoad(benchmark::State& state) {
    for (auto _ : state) {
        auto engine = touchdown::make_engine(headless());
        game::load_checked_mission(engine->scenes(), 2);
        benchmark::DoNotOptimize(engine->world().object_count());
    }
}
BENCHMARK(BM_MissionOneEngineAndCheckedLoad)->Unit(benchmark::kMillisecond);

// The whole flight in process, scene load included: with the store in memory, as `touchdown fly`
// keeps it without a data folder, and with a store file saved on every scene change.
void fly_mission_one(benchmark::State& state, const touchdown::Options& options,
                     const std::filesystem::path& store_file) {
    double game_seconds = 0.0, wall_seconds = 0.0;
    for (auto _ : state) {
        if (!store_file.empty()) std::filesystem::remove(store_file);
        const auto start = std::chrono::steady_clock::now();
        auto result = touchdown::fly_mission(options, 1, 0);
        wall_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        game_seconds += result.game_seconds;
        if (!result.complete) state.SkipWithError("the bot did not complete mission 1");
    }
    state.counters["game_s_per_wall_s"] = wall_seconds > 0.0 ? game_seconds / wall_seconds : 0.0;
}

void BM_BotFliesMissionOne(benchmark::State& state) {
    fly_mission_one(state, headless(), {});
}
BENCHMARK(BM_BotFliesMissionOne)->Unit(benchmark::kMillisecond);

void BM_BotFliesMissionOneStoreFile(benchmark::State& state) {
    // A folder of this run's own: two benches at once never share a store.
    const td::test::TempDir dir{"td-flight-bench"};
    touchdown::Options options = headless();
    options.attach_store = true;
    options.data_dir = dir.path();
    fly_mission_one(state, options, dir / "store.dat");
}
BENCHMARK(BM_BotFliesMissionOneStoreFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
