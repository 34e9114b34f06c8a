// Engine overhead: one frame of a scene with 200 objects, 50 of them with an updating component
// that also has a repeating delayed call, beside a plain loop over the same 50 update bodies; and
// settings-store reads and writes beside a plain unordered_map.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>

#include "engine/core/reflection.h"
#include "engine/runtime/engine.h"

namespace {

// A small but real update body: integrate a spinning, bobbing object and place it.
struct Mover {
    float angle = 0.0f, height = 0.0f, velocity = 1.0f;
    void step(float dt) {
        angle += 90.0f * dt;
        if (angle > 360.0f) angle -= 360.0f;
        velocity -= height * dt * 4.0f;
        height += velocity * dt;
    }
};

class BenchMover : public td::GameComponent {
  public:
    Mover m;
    int ticks = 0;
    static void describe(td::ClassBuilder<BenchMover>& c) { c.op<&BenchMover::tick>("tick"); }
    void update() override {
        m.step(time_dt);
        transform().set_local_position({0.0f, m.height, 0.0f});
    }
    void tick() { ++ticks; }
    float time_dt = 1.0f / 60.0f;
};

struct Scene {
    td::Engine engine;
    Scene() {
        td::ClassRegistry::global().add<BenchMover>("BenchMover");
        auto& world = engine.world();
        for (int i = 0; i < 150; ++i) world.create_object("static" + std::to_string(i));
        for (int i = 0; i < 50; ++i) {
            auto& o = world.create_object("mover" + std::to_string(i));
            o.add_component<BenchMover>().invoke_repeating("tick", 0.0f, 0.05f);
        }
        for (int i = 0; i < 10; ++i) engine.frame(1.0f / 60.0f);
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.engine.frame(1.0f / 60.0f);
}
BENCHMARK(BM_EngineFrame);

void BM_HandWrittenLoop(benchmark::State& state) {
    // The same 50 update bodies called directly, and each mover's tick every third frame as the
    // 0.05 s repeating call comes due at 60 frames a second.
    Scene scene;
    std::vector<BenchMover*> movers = scene.engine.world().find_components<BenchMover>();
    unsigned frame = 0;
    for (auto _ : state) {
        for (auto* m : movers) m->update();
        if (++frame % 3 == 0)
            for (auto* m : movers) m->tick();
        benchmark::DoNotOptimize(movers.data());
    }
}
BENCHMARK(BM_HandWrittenLoop);

// The two above side by side in one run, in alternating blocks, so a busy machine slows both
// alike: `ratio` is the engine frame's time over the hand-written loop's.
void BM_EngineFrameOverHandLoop(benchmark::State& state) {
    Scene engine_scene;
    Scene hand_scene;
    std::vector<BenchMover*> movers = hand_scene.engine.world().find_components<BenchMover>();
    unsigned frame = 0;
    using Clock = std::chrono::steady_clock;
    Clock::duration engine_time{}, hand_time{};
    constexpr int kBlock = 3000;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) engine_scene.engine.frame(1.0f / 60.0f);
        const auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i) {
            for (auto* m : movers) m->update();
            if (++frame % 3 == 0)
                for (auto* m : movers) m->tick();
            benchmark::DoNotOptimize(movers.data());
        }
        const auto t2 = Clock::now();
        engine_time += t1 - t0;
        hand_time += t2 - t1;
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["engine_ns"] = std::chrono::duration<double, std::nano>(engine_time).count() / frames;
    state.counters["hand_ns"] = std::chrono::duration<double, std::nano>(hand_time).count() / frames;
    state.counters["ratio"] =
        static_cast<double>(engine_time.count()) / static_cast<double>(hand_time.count());
}
BENCHMARK(BM_EngineFrameOverHandLoop);

void BM_StoreGetInt(benchmark::State& state) {
    td::SettingsStore store;
    for (int i = 0; i < 28; ++i) store.set_int("key_number_" + std::to_string(i), i);
    store.set_int("health_Index", 40000);
    for (auto _ : state) benchmark::DoNotOptimize(store.get_int("health_Index"));
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreSetExistingInt(benchmark::State& state) {
    td::SettingsStore store;
    for (int i = 0; i < 28; ++i) store.set_int("key_number_" + std::to_string(i), i);
    store.set_int("health_Index", 40000);
    int v = 0;
    for (auto _ : state) store.set_int("health_Index", ++v);
}
BENCHMARK(BM_StoreSetExistingInt);

void BM_UnorderedMapLookup(benchmark::State& state) {
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < 28; ++i) map["key_number_" + std::to_string(i)] = i;
    map["health_Index"] = 40000;
    const std::string key = "health_Index";
    for (auto _ : state) benchmark::DoNotOptimize(map.find(key)->second);
}
BENCHMARK(BM_UnorderedMapLookup);

}  // namespace

BENCHMARK_MAIN();
