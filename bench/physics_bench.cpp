// Cost of one fixed physics step in a flight scene: an aircraft-sized body (a 2 x 1 x 6 box with a
// Rigidbody) flying a loop that passes through 10 trigger zones and clips some of the 40 static
// boxes around it, moved by game code before each step as the flight controller does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/engine.h"
#include "game/core/keys.h"
#include "harness/runtime_setup.h"

namespace {

constexpr float kLoopRadius = 120.0f;
constexpr float kAltitude = 8.0f;
constexpr float kSpeed = 40.0f;  // m/s along the loop
constexpr float kStep = 0.02f;

td::Vec3 on_loop(float angle_rad, float radius, float y) {
    return {radius * std::cos(angle_rad), y, radius * std::sin(angle_rad)};
}

// Counts what the aircraft runs into, to show the loop really exercises triggers and contacts.
class HitCounter : public td::GameComponent {
  public:
    long enters = 0;
    long collisions = 0;
    void on_trigger_enter(td::Collider&) override { ++enters; }
    void on_collision(const td::Collision&) override { ++collisions; }
};

void BM_PhysicsStepFlightScene(benchmark::State& state) {
    td::register_physics_classes();
    td::ClassRegistry::global().add<HitCounter>("HitCounter");
    td::Engine engine;
    auto& physics = engine.add_system<td::PhysicsWorld>();
    td::World& world = engine.world();

    // 40 static boxes: the ground, 34 buildings beside the loop and 5 that stand across it.
    td::SceneObject& ground = world.create_object("Ground");
    ground.transform().set_position({0.0f, -0.5f, 0.0f});
    ground.add_component<td::BoxCollider>().size = {600.0f, 1.0f, 600.0f};
    for (int i = 0; i < 39; ++i) {
        const float a = 2.0f * td::kPi * static_cast<float>(i) / 39.0f;
        const bool across = i % 8 == 0;
        const float r = across ? kLoopRadius : kLoopRadius + (i % 2 == 0 ? 25.0f : -25.0f);
        td::SceneObject& b = world.create_object("Building");
        b.transform().set_position(on_loop(a, r, 5.0f));
        b.transform().set_euler_angles({0.0f, static_cast<float>(i) * 17.0f, 0.0f});
        b.add_component<td::BoxCollider>().size = {8.0f, 10.0f, 8.0f};
    }
    // 10 checkpoint zones on the loop.
    for (int i = 0; i < 10; ++i) {
        const float a = 2.0f * td::kPi * (static_cast<float>(i) + 0.5f) / 10.0f;
        td::SceneObject& z = world.create_object("Checkpoint");
        z.transform().set_position(on_loop(a, kLoopRadius, kAltitude));
        auto& c = z.add_component<td::BoxCollider>();
        c.size = {20.0f, 20.0f, 4.0f};
        c.is_trigger = true;
    }
    td::SceneObject& plane = world.create_object("Plane");
    plane.add_component<td::BoxCollider>().size = {2.0f, 1.0f, 6.0f};
    auto& body = plane.add_component<td::Rigidbody>();
    body.use_gravity = false;
    auto& hits = plane.add_component<HitCounter>();

    float angle = 0.0f;
    const float turn_per_step = kSpeed * kStep / kLoopRadius;
    for (auto _ : state) {
        angle += turn_per_step;
        if (angle > 2.0f * td::kPi) angle -= 2.0f * td::kPi;
        const td::Vec3 tangent{-std::sin(angle), 0.0f, std::cos(angle)};
        plane.transform().set_position(on_loop(angle, kLoopRadius, kAltitude));
        plane.transform().set_rotation(td::Quat::look_rotation(tangent));
        body.velocity = tangent * kSpeed;
        physics.fixed_step(engine, kStep);
        benchmark::DoNotOptimize(body.velocity);
    }
    const double loops = static_cast<double>(state.iterations()) * turn_per_step / (2.0 * td::kPi);
    state.counters["colliders"] = static_cast<double>(physics.collider_count());
    state.counters["enters_per_loop"] = static_cast<double>(hits.enters) / loops;
    state.counters["collisions_per_loop"] = static_cast<double>(hits.collisions) / loops;
}
BENCHMARK(BM_PhysicsStepFlightScene);

// One moving body among `n` static boxes spread over a wide field, most of them far from it: the
// cost of a step should hardly grow with the boxes the body is nowhere near.
struct StaticField {
    td::Engine engine;
    td::PhysicsWorld& physics;
    td::SceneObject* plane = nullptr;
    td::Rigidbody* body = nullptr;
    float angle = 0.0f;

    explicit StaticField(int n)
        : physics((td::register_physics_classes(), engine.add_system<td::PhysicsWorld>())) {
        td::World& world = engine.world();
        td::SceneObject& ground = world.create_object("Ground");
        ground.transform().set_position({0.0f, -0.5f, 0.0f});
        ground.add_component<td::BoxCollider>().size = {4000.0f, 1.0f, 4000.0f};
        // Buildings on a 40 m lattice, nearest to the loop's centre first: every field has the same
        // buildings along the loop, and the larger ones add buildings farther out.
        std::vector<td::Vec3> spots;
        for (int x = -20; x <= 20; ++x)
            for (int z = -20; z <= 20; ++z)
                spots.push_back(
                    {static_cast<float>(x) * 40.0f + 20.0f, 5.0f, static_cast<float>(z) * 40.0f + 20.0f});
        std::stable_sort(spots.begin(), spots.end(),
                         [](td::Vec3 a, td::Vec3 b) { return td::sqr_length(a) < td::sqr_length(b); });
        for (int i = 0; i < n - 1; ++i) {
            td::SceneObject& b = world.create_object("Building");
            b.transform().set_position(spots[static_cast<std::size_t>(i)]);
            b.add_component<td::BoxCollider>().size = {8.0f, 10.0f, 8.0f};
        }
        plane = &world.create_object("Plane");
        plane->add_component<td::BoxCollider>().size = {2.0f, 1.0f, 6.0f};
        body = &plane->add_component<td::Rigidbody>();
        body->use_gravity = false;
    }
    void step() {
        angle += kSpeed * kStep / kLoopRadius;
        if (angle > 2.0f * td::kPi) angle -= 2.0f * td::kPi;
        const td::Vec3 tangent{-std::sin(angle), 0.0f, std::cos(angle)};
        plane->transform().set_position(on_loop(angle, kLoopRadius, kAltitude));
        plane->transform().set_rotation(td::Quat::look_rotation(tangent));
        body->velocity = tangent * kSpeed;
        physics.fixed_step(engine, kStep);
        benchmark::DoNotOptimize(body->velocity);
    }
};

void BM_PhysicsStepStaticField(benchmark::State& state) {
    StaticField field(static_cast<int>(state.range(0)));
    for (auto _ : state) field.step();
    state.counters["colliders"] = static_cast<double>(field.physics.collider_count());
    state.counters["contacts"] = static_cast<double>(field.physics.contact_count());
}
BENCHMARK(BM_PhysicsStepStaticField)->Arg(50)->Arg(250)->Arg(850);

// The 50 and 850 fields side by side in alternating blocks: `ratio` is the 850 step's time over
// the 50 step's.
void BM_PhysicsStaticFieldGrowth(benchmark::State& state) {
    StaticField small(50);
    StaticField large(850);
    using Clock = std::chrono::steady_clock;
    Clock::duration small_time{}, large_time{};
    constexpr int kBlock = 500;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) small.step();
        const auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i) large.step();
        const auto t2 = Clock::now();
        small_time += t1 - t0;
        large_time += t2 - t1;
    }
    const double steps = static_cast<double>(state.iterations()) * kBlock;
    state.counters["ns_50"] = std::chrono::duration<double, std::nano>(small_time).count() / steps;
    state.counters["ns_850"] = std::chrono::duration<double, std::nano>(large_time).count() / steps;
    state.counters["ratio"] =
        static_cast<double>(large_time.count()) / static_cast<double>(small_time.count());
}
BENCHMARK(BM_PhysicsStaticFieldGrowth);

// Runs blocks of query rounds with the grid, then the same blocks walking every collider, and
// reports both per round; `hits` counts the rays that hit, two a round in both blocks.
template <class Round>
void time_grid_against_walk(benchmark::State& state, td::PhysicsWorld& physics, Round& round,
                            const long& hits) {
    using Clock = std::chrono::steady_clock;
    Clock::duration grid_time{}, walk_time{};
    constexpr int kBlock = 200;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) round(i);
        const auto t1 = Clock::now();
        physics.set_broadphase(false);
        for (int i = 0; i < kBlock; ++i) round(i);
        physics.set_broadphase(true);
        const auto t2 = Clock::now();
        grid_time += t1 - t0;
        walk_time += t2 - t1;
    }
    const double rounds = static_cast<double>(state.iterations()) * kBlock;
    state.counters["colliders"] = static_cast<double>(physics.collider_count());
    state.counters["ray_hit_share"] = static_cast<double>(hits) / (4.0 * rounds);
    state.counters["ns_grid"] = std::chrono::duration<double, std::nano>(grid_time).count() / rounds;
    state.counters["ns_walk"] = std::chrono::duration<double, std::nano>(walk_time).count() / rounds;
    state.counters["ratio"] = static_cast<double>(walk_time.count()) / static_cast<double>(grid_time.count());
}

// Queries as the bot and the flight rules ask them, in the same fields between steps: a level ray
// ahead of the body, one straight down and a sphere around a point ahead. `ns_grid` and `ns_walk`
// are one round of the three with the grid and walking every collider; `ratio` is walk over grid,
// and `ray_hit_share` the share of rays that hit something.
void BM_PhysicsQueriesStaticField(benchmark::State& state) {
    StaticField field(static_cast<int>(state.range(0)));
    field.step();
    td::PhysicsWorld& physics = field.physics;
    std::vector<td::Collider*> near;
    long hits = 0;
    auto round = [&](int i) {
        const float a = field.angle + static_cast<float>(i % 64) * 0.05f;
        const td::Vec3 from = on_loop(a, kLoopRadius, kAltitude);
        const td::Vec3 ahead{-std::sin(a), 0.0f, std::cos(a)};
        hits += physics.raycast(from, ahead, 60.0f).has_value() ? 1 : 0;
        hits += physics.raycast(from, {0.0f, -1.0f, 0.0f}).has_value() ? 1 : 0;
        physics.overlap_sphere(from + ahead * 30.0f, 12.0f, near);
        benchmark::DoNotOptimize(near.data());
    };
    time_grid_against_walk(state, physics, round, hits);
}
BENCHMARK(BM_PhysicsQueriesStaticField)->Arg(50)->Arg(250)->Arg(850);

// The same round of queries over the shipped mission 1, whose ground and sea slabs reach far past
// its few small statics: from points along the runway, over the hill and out over the sea.
void BM_PhysicsQueriesMission1(benchmark::State& state) {
    auto engine = touchdown::make_headless_engine(true);
    engine->store().set_int(game::keys::health_Index, 100000);
    engine->scenes().load_now(2);
    engine->run_frames(2, kStep);
    td::PhysicsWorld& physics = *engine->system<td::PhysicsWorld>();
    std::vector<td::Collider*> near;
    long hits = 0;
    auto round = [&](int i) {
        const float a = static_cast<float>(i % 64) * 0.1f;
        const td::Vec3 from{-600.0f + static_cast<float>(i % 64) * 20.0f,
                            2.0f + static_cast<float>(i % 7) * 10.0f, static_cast<float>(i % 48) * 10.0f};
        const td::Vec3 ahead{std::sin(a), 0.0f, std::cos(a)};
        hits += physics.raycast(from, ahead, 60.0f).has_value() ? 1 : 0;
        hits += physics.raycast(from, {0.0f, -1.0f, 0.0f}).has_value() ? 1 : 0;
        physics.overlap_sphere(from + ahead * 30.0f, 12.0f, near);
        benchmark::DoNotOptimize(near.data());
    };
    time_grid_against_walk(state, physics, round, hits);
}
BENCHMARK(BM_PhysicsQueriesMission1);

}  // namespace

BENCHMARK_MAIN();
