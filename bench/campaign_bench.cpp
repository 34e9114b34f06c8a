// The whole campaign in one process: from a fresh in-memory store through the start-up scene, the
// menu and store by taps and all 21 missions flown by the bot, scene loads included. Reports the
// wall time per run and the game seconds run per wall second.
#include <benchmark/benchmark.h>

#include "engine/runtime/engine.h"
#include "harness/campaign.h"
#include "harness/runtime_setup.h"

namespace {

void BM_Campaign(benchmark::State& state) {
    double game_seconds = 0.0;
    double frames = 0.0;
    bool complete = true;
    for (auto _ : state) {
        touchdown::Options options;
        options.content_dir = touchdown::default_content_dir();
        options.attach_store = false;
        auto engine = touchdown::make_engine(options, [](std::string_view) {});
        const auto result = touchdown::run_campaign(*engine, touchdown::CampaignConfig{});
        complete = complete && result.complete;
        game_seconds += result.game_seconds;
        frames += static_cast<double>(result.frames);
        benchmark::DoNotOptimize(result.coins);
    }
    if (!complete) state.SkipWithError("the campaign did not complete");
    state.counters["game_s_per_wall_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
    state.counters["frames_per_wall_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["game_s_per_run"] = benchmark::Counter(game_seconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Campaign)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
