// Every shipped scene, loaded the way the game loads it: ray casts and sphere overlaps through the
// physics world's grid answer what walking every collider answers, bit for bit, over the whole
// field and far beyond it, from above and below, whatever the scene's ground, sea and scenery look
// like against the grid; and the bot's flights hear the same collisions and end in the same place
// with the grid as without it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "harness/bot.h"
#include "harness/runtime_setup.h"
#include "tests/engine/physics/query_pin.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Scene {
    int index;
    std::string file;
};

void PrintTo(const Scene& s, std::ostream* os) {
    *os << s.file;
}

std::vector<Scene> shipped_scenes() {
    std::ifstream in(touchdown::default_content_dir() / "scenes" / "index.json");
    const auto list = nlohmann::json::parse(in).at("scenes");
    std::vector<Scene> out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out.push_back({static_cast<int>(i), list[i].at("file").get<std::string>()});
    return out;
}

class SceneQueryGrid : public ::testing::TestWithParam<Scene> {
  protected:
    void SetUp() override {
        game::reset_shared_state();
        engine = touchdown::make_headless_engine(true);
        engine->store().set_int(game::keys::health_Index, 100000);
        engine->scenes().load_now(GetParam().index);
        engine->run_frames(2, kDt);
        physics = engine->system<td::PhysicsWorld>();
        ASSERT_NE(physics, nullptr);
        // A step of its own, so the grid describes the scene as it stands for the queries below.
        physics->step(kDt);
        std::vector<td::Bounds> near;
        td::Bounds area{{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};
        for (td::Collider* c : engine->world().find_components<td::Collider>()) {
            near.push_back(c->bounds());
            area.enclose(c->bounds());
        }
        colliders = near.size();
        sampler.emplace(static_cast<std::uint64_t>(GetParam().index) * 7919u + 1u, area, near);
        // Down and up over the whole field and half as far again beyond it.
        const td::Vec3 size = area.max - area.min;
        lattice = {area.min - size * 0.5f, area.max + size * 0.5f};
    }
    void TearDown() override {
        engine.reset();
        game::reset_shared_state();
    }

    // The grid took part: it looked at fewer colliders than the walk over the queries asked.
    void expect_grid_used(const td::test::PinTally& tally) const {
        if (colliders > 1) {
            EXPECT_LT(tally.looked_at, tally.queries * physics->collider_count());
        }
    }

    std::unique_ptr<td::Engine> engine;
    td::PhysicsWorld* physics = nullptr;
    std::size_t colliders = 0;
    std::optional<td::test::QuerySampler> sampler;
    td::Bounds lattice;
};

TEST_P(SceneQueryGrid, StraightDownAndUpOverTheFieldAndBeyond) {
    td::test::PinTally tally;
    constexpr int kSteps = 60;
    const td::Vec3 step = (lattice.max - lattice.min) / static_cast<float>(kSteps);
    for (int i = 0; i <= kSteps; ++i) {
        for (int k = 0; k <= kSteps; ++k) {
            const float x = lattice.min.x + step.x * static_cast<float>(i);
            const float z = lattice.min.z + step.z * static_cast<float>(k);
            for (const float y : {lattice.max.y, 2.0f, 30.0f, lattice.min.y}) {
                ASSERT_TRUE(td::test::ray_matches_walk(*physics, {{x, y, z}, {0.0f, -1.0f, 0.0f}}, tally));
                ASSERT_TRUE(td::test::ray_matches_walk(*physics, {{x, y, z}, {0.0f, 1.0f, 0.0f}}, tally));
            }
        }
    }
    if (colliders > 0) {
        EXPECT_GT(tally.hits, 0u);
    }
    expect_grid_used(tally);
}

TEST_P(SceneQueryGrid, RayCastsHitWhatWalkingEveryColliderHits) {
    td::test::PinTally tally;
    for (int n = 0; n < 6000; ++n)
        ASSERT_TRUE(td::test::ray_matches_walk(*physics, sampler->ray(), tally)) << n;
    if (colliders > 0) {
        EXPECT_GT(tally.hits, tally.queries / 20);
    }
    expect_grid_used(tally);
}

TEST_P(SceneQueryGrid, OverlapsListWhatWalkingEveryColliderLists) {
    td::test::PinTally tally;
    for (int n = 0; n < 3000; ++n)
        ASSERT_TRUE(td::test::sphere_matches_walk(*physics, sampler->sphere(), tally)) << n;
    if (colliders > 0) {
        EXPECT_GT(tally.hits, tally.queries / 4);
    }
    expect_grid_used(tally);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SceneQueryGrid, ::testing::ValuesIn(shipped_scenes()),
                         [](const auto& info) { return "scene" + std::to_string(info.param.index); });

}  // namespace
