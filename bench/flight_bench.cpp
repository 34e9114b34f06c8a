// Flight speed: one frame of mission 1 in steady flight, and the bot's whole mission-1 flight
// (reported as game seconds flown per wall second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "apps/touchdown/bot.h"
#include "apps/touchdown/runtime_setup.h"
#include "engine/ui/slider.h"
#include "game/core/keys.h"

namespace {

touchdown::Options headless() {
    touchdown::Options options;
    options.content_dir = touchdown::default_content_dir();
    options.attach_store = false;
    return options;
}

void BM_MissionOneSteadyFrame(benchmark::State& state) {
    auto engine = touchdown::make_headless_engine(true);
    engine->store().set_int(game::keys::health_Index, 100000);
    engine->scenes().load_now(2);
    engine->run_seconds(2.0, 1.0f / 60.0f);
    engine->world().find_path("Canvas/GamePlay/Throttle")->get_component<td::Slider>()->set_value(0.5f);
    engine->run_seconds(6.0, 1.0f / 60.0f);
    for (auto _ : state) engine->frame(1.0f / 60.0f);
}
BENCHMARK(BM_MissionOneSteadyFrame);

void BM_BotFliesMissionOne(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "touchdown-flight-bench";
    std::filesystem::create_directories(dir);
    touchdown::Options options = headless();
    options.attach_store = true;
    options.data_dir = dir;
    double game_seconds = 0.0, wall_seconds = 0.0;
    for (auto _ : state) {
        std::filesystem::remove(dir / "store.dat");
        const auto start = std::chrono::steady_clock::now();
        auto result = touchdown::fly_mission(options, 1, 0);
        wall_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        game_seconds += result.game_seconds;
        if (!result.complete) state.SkipWithError("the bot did not complete mission 1");
    }
    state.counters["game_s_per_wall_s"] = wall_seconds > 0.0 ? game_seconds / wall_seconds : 0.0;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BotFliesMissionOne)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
