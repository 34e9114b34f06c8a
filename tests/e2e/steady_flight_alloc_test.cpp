// A loaded mission in steady flight allocates nothing on the heap: 100 frames of mission 1 with
// the throttle open, after the opening sequence has settled.
#include <gtest/gtest.h>

#include "../engine/alloc_counter.h"
#include "apps/touchdown/runtime_setup.h"
#include "engine/ui/slider.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/mission/Game_Manager.h"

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

}  // namespace
