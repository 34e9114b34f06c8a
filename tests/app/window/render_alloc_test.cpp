// Drawing a steady mission frame allocates nothing once the renderer has warmed up (its batches,
// canvas items and glyphs grown to the scene's needs, the physics query's scratch list to the
// shadow's ray).
#include <gtest/gtest.h>

#include "apps/touchdown/window.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "frontend/renderer.h"
#include "frontend_fixture.h"
#include "game/core/keys.h"
#include "tests/support/alloc_counter.h"

namespace {

// At full size and with the 3D view drawn at half size (its framebuffer made on the first frame);
// the aircraft's shadow is placed by a ray query every frame.
class RenderAllocations : public ::testing::TestWithParam<float> {};

TEST_P(RenderAllocations, SteadyFlightFramesDrawWithoutAllocating) {
    fe_test::TempDir dir;
    auto engine = fe_test::engine_on(dir.path());
    engine->store().set_int(game::keys::health_Index, 100000);
    auto config = fe_test::offscreen(true);
    config.render_scale = GetParam();
    touchdown::WindowGame game(*engine, config);
    engine->scenes().load_now(2);
    for (int i = 0; i < 600; ++i) {
        game.logic_frame();
        game.draw();
    }
    long allocations = 0;
    for (int i = 0; i < 100; ++i) {
        game.logic_frame();
        td::test::AllocationCounter counter;
        game.draw();
        allocations += counter.allocations();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(game.renderer().stats().instances, 10);
    // Batched: far fewer draw calls than objects drawn.
    EXPECT_LT(game.renderer().stats().draw_calls, game.renderer().stats().instances);
    EXPECT_EQ(game.renderer().render_scale(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Scales, RenderAllocations, ::testing::Values(1.0f, 0.5f),
                         [](const auto& info) { return info.param < 1.0f ? "half_size" : "full_size"; });

}  // namespace

namespace {

TEST(RenderEffects, ACrashBurstsFromTheExplosionObjectWhileItIsActiveAndFades) {
    fe_test::TempDir dir;
    auto engine = fe_test::engine_on(dir.path());
    // No bot: the aircraft stays on the runway, so nothing else changes.
    const auto config = fe_test::offscreen(false, 160, 90);
    touchdown::WindowGame game(*engine, config);
    engine->scenes().load_now(2);
    game.logic_frame();
    game.draw();
    const int quiet = game.renderer().stats().instances;
    td::SceneObject* explosion = engine->world().find_path("Aircraft/Aircraft0/Effects/Explosion");
    ASSERT_NE(explosion, nullptr);
    explosion->set_active(true);
    game.draw();
    const int bursting = game.renderer().stats().instances;
    EXPECT_GT(bursting, quiet);
    for (int i = 0; i < 60 * 7; ++i) {  // the burst is over after six seconds
        game.logic_frame();
        game.draw();
    }
    EXPECT_EQ(game.renderer().stats().instances, quiet);
    explosion->set_active(false);
    game.draw();
    explosion->set_active(true);  // a second crash bursts again
    game.draw();
    EXPECT_EQ(game.renderer().stats().instances, bursting);
}

}  // namespace
