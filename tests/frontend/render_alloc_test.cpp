// Drawing a steady mission frame allocates nothing once the renderer has warmed up (its batches,
// canvas items and glyphs grown to the scene's needs).
#include <gtest/gtest.h>

#include "apps/touchdown/window.h"
#include "engine/runtime/engine.h"
#include "frontend/renderer.h"
#include "frontend_fixture.h"
#include "game/core/keys.h"
#include "tests/engine/alloc_counter.h"

namespace {

TEST(RenderAllocations, SteadyFlightFramesDrawWithoutAllocating) {
    fe_test::TempDir dir;
    auto engine = fe_test::engine_on(dir.path());
    engine->store().set_int(game::keys::health_Index, 100000);
    touchdown::WindowGameConfig config;
    config.width = 320;
    config.height = 180;
    config.offscreen = true;
    config.sound = false;
    config.bot = true;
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
}

}  // namespace
