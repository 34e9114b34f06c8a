// A steady menu allocates nothing on the heap once it has settled: the store panel open with the
// carousel gliding and the briefing routine running, and the mission panel with the briefing typing.
#include <gtest/gtest.h>

#include "engine/ui/scroll_view.h"
#include "game/mission/Game_Manager.h"
#include "game/store/ScrollRectSnap.h"
#include "menu_fixture.h"
#include "tests/support/alloc_counter.h"

namespace game::test {
namespace {

class SteadyMenu : public MenuTest {
  public:
    ScrollRectSnap& carousel() { return *at("Store/StorePanel/Carousel").get_component<ScrollRectSnap>(); }
    td::ScrollView& scroll() { return *at("Store/StorePanel/Carousel").get_component<td::ScrollView>(); }
};

TEST_F(SteadyMenu, StoreWithTheCarouselGlidingAndTheBriefingRunningAllocatesNothing) {
    // Back from mission 4: the store is in front and mission 5's briefing runs behind it.
    store().set_int(keys::level_Unlocked, 5);
    Game_Manager::isLevel_Continue = true;
    Game_Manager::current_Level_unlocked = 5;
    Menu_Manager& m = load_menu({{"letterPause", 0.05}});
    run(1.5);
    ASSERT_TRUE(active(m.store_obj));
    ASSERT_TRUE(active(m.container_Slider));
    // Continuing with mission 4 or later unlocked, the carousel stands on its last page.
    ASSERT_LT(scroll().horizontal_normalized_position, 0.01f);
    // A slow glide of half the view, so that it still runs once the arrow's click has played out
    // (the end of a one-shot sound removes its source object, which is not a steady frame).
    scroll().elasticity = 0.005f;
    carousel().NextItem();
    run(0.5);
    const float gliding_from = scroll().horizontal_normalized_position;
    ASSERT_LT(gliding_from, 0.45f);

    td::test::AllocationCounter counter;
    frames(100);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_GT(scroll().horizontal_normalized_position, gliding_from + 0.01f) << "the carousel glided";
}

TEST_F(SteadyMenu, MissionPanelWithTheBriefingTypingAllocatesNothing) {
    Menu_Manager& m = load_menu({{"letterPause", 0.0}});
    m.play();
    run(2.5);
    m.select_level_dialogue();
    m.level1_Button();
    run(1.0);
    const std::size_t before = m.mission[0]->text.size();
    ASSERT_LT(before + 50, m.all_objective_text[0].size()) << "the text is long enough to keep typing";

    td::test::AllocationCounter counter;
    frames(50);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_GT(m.mission[0]->text.size(), before + 40);
}

}  // namespace
}  // namespace game::test
