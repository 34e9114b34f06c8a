// The window's cost: mission 1 in flight (the bot at the controls) drawn offscreen at 1280x720 and
// 1920x1080 on Mesa's software renderer with two render threads, a frame of logic plus a finished
// frame of drawing per iteration, and the drawing alone; the draw calls and instances of the last
// frame are reported with the rate. Built only with the window layer.
#include <benchmark/benchmark.h>

#ifdef TOUCHDOWN_HAVE_WINDOW

#include <cstdlib>

#include "apps/touchdown/window.h"
#include "engine/runtime/engine.h"
#include "frontend/gl.h"
#include "frontend/renderer.h"
#include "game/core/keys.h"

namespace {

struct Flight {
    std::unique_ptr<td::Engine> engine;
    std::unique_ptr<touchdown::WindowGame> game;
    explicit Flight(int width, int height) {
        engine = touchdown::make_headless_engine(true);
        engine->store().set_int(game::keys::health_Index, 100000);
        touchdown::WindowGameConfig config;
        config.offscreen = true;
        config.sound = false;
        config.bot = true;
        config.width = width;
        config.height = height;
        game = std::make_unique<touchdown::WindowGame>(*engine, config);
        engine->scenes().load_now(2);
        // Take off and settle into the route before measuring.
        for (int i = 0; i < 600; ++i) {
            game->logic_frame();
            if (i % 60 == 0) game->draw();
        }
    }
};

void BM_MissionOneFrame(benchmark::State& state) {
    Flight f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        f.game->logic_frame();
        f.game->draw();
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = f.game->renderer().stats().draw_calls;
    state.counters["instances"] = f.game->renderer().stats().instances;
}
BENCHMARK(BM_MissionOneFrame)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

void BM_MissionOneDrawOnly(benchmark::State& state) {
    Flight f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        f.game->draw();
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = f.game->renderer().stats().draw_calls;
}
BENCHMARK(BM_MissionOneDrawOnly)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Offscreen on the software renderer with two render threads, unless the caller chose otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#else

BENCHMARK_MAIN();

#endif
