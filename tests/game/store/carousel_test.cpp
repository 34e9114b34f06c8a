// ScrollRectSnap, the store's aircraft carousel: snap points and pages, the set-up's wrap-around
// jumps on first activation (and the extra page when continuing), easing, drag release paging and
// snapping, scaling of the current page, the remembered start position, and cards that move with
// the pages so a tap lands on the card it shows.
#include <cmath>

#include "engine/ui/scroll_view.h"
#include "game/mission/Game_Manager.h"
#include "game/store/ScrollRectSnap.h"
#include "tests/game/store/store_fixture.h"

namespace game::test {
namespace {

TEST(CarouselFindNearest, FirstStrictlyNearestEntryWinsAndEmptyGivesZero) {
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.3f, {0.0f, 0.5f, 1.0f}), 1);
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.25f, {0.0f, 0.5f, 1.0f}), 0);  // a tie keeps the lower index
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.75f, {0.0f, 0.5f, 1.0f}), 1);
    EXPECT_EQ(ScrollRectSnap::FindNearest(7.0f, {0.0f, 0.5f, 1.0f}), 2);
    EXPECT_EQ(ScrollRectSnap::FindNearest(0.4f, {}), 0);
}

class Carousel : public StoreTest {
  protected:
    // Opens the store with the carousel's view at `start` and shows the carousel, as the menu
    // does a moment after the store opens.
    ScrollRectSnap& show_carousel(float start) {
        open_store();
        at("StorePanel/Carousel").get_component<td::ScrollView>()->horizontal_normalized_position = start;
        sounds_before = audio().log().size();
        at("StorePanel/Carousel").set_active(true);
        return *at("StorePanel/Carousel").get_component<ScrollRectSnap>();
    }
    // Shown, settled on page 0, then glided one page on to page 1.
    ScrollRectSnap& on_page_one() {
        auto& c = show_carousel(0.0f);
        frames(2);
        c.PreviousItem();
        frames(120);
        return c;
    }
    td::ScrollView& view() { return *at("StorePanel/Carousel").get_component<td::ScrollView>(); }
    float pos() { return view().horizontal_normalized_position; }
    std::size_t sounds_before = 0;
};

TEST_F(Carousel, FirstActivationJumpsToPageZeroWithFourSounds) {
    auto& c = show_carousel(0.0f);
    ASSERT_EQ(c.snap_points(), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    frames(1);
    EXPECT_FLOAT_EQ(c.target(), 1.0f);
    EXPECT_FLOAT_EQ(pos(), 1.0f);  // a wrap-around jump arrives in one frame
    EXPECT_EQ(c.index, 0);
    EXPECT_EQ(clicks_since(sounds_before), 4u);
    EXPECT_FALSE(shown("StorePanel/CarouselNext"));
    EXPECT_TRUE(shown("StorePanel/CarouselPrev"));
}

TEST_F(Carousel, ContinuingWithMissionFourUnlockedStartsOnTheLastPage) {
    Game_Manager::isLevel_Continue = true;
    Game_Manager::current_Level_unlocked = 4;
    auto& c = show_carousel(0.0f);
    frames(1);
    EXPECT_FLOAT_EQ(c.target(), 0.0f);
    EXPECT_EQ(c.index, 2);
    EXPECT_EQ(clicks_since(sounds_before), 5u);
    EXPECT_TRUE(shown("StorePanel/CarouselNext"));
    EXPECT_FALSE(shown("StorePanel/CarouselPrev"));
}

TEST_F(Carousel, AViewShownAtPageZeroFirstStepsToPageOne) {
    // With the view already at page 0, the set-up's snap keeps it there and its step back moves
    // one page: the carousel opens on page 1.
    auto& c = show_carousel(1.0f);
    frames(120);
    EXPECT_FLOAT_EQ(c.target(), 0.5f);
    EXPECT_EQ(c.index, 1);
}

TEST_F(Carousel, AnOrdinaryStepCoversOneFifthOfTheRemainingDistanceEachFrame) {
    auto& c = show_carousel(0.0f);
    frames(2);
    ASSERT_EQ(c.index, 0);
    c.PreviousItem();
    EXPECT_FLOAT_EQ(c.target(), 0.5f);
    frames(1);
    EXPECT_NEAR(pos(), 0.5f + 0.5f * 0.8f, 1e-5f);
    frames(1);
    EXPECT_NEAR(pos(), 0.5f + 0.5f * 0.8f * 0.8f, 1e-5f);
    frames(120);
    EXPECT_NEAR(pos(), 0.5f, 1e-5f);
    EXPECT_FALSE(c.gliding());
    EXPECT_EQ(c.index, 1);
    EXPECT_TRUE(shown("StorePanel/CarouselNext"));
    EXPECT_TRUE(shown("StorePanel/CarouselPrev"));
}

TEST_F(Carousel, ADragReleasedNearWhereItStartedSnapsAndAFartherOnePages) {
    auto& c = on_page_one();
    ASSERT_EQ(c.index, 1);
    // Released 0.01 from where the drag started: back to the nearest page, without a sound.
    view().set_horizontal_position(0.6f);
    c.OnDrag();
    view().set_horizontal_position(0.59f);
    auto before = audio().log().size();
    c.DragEnd();
    EXPECT_FLOAT_EQ(c.target(), 0.5f);
    EXPECT_TRUE(c.gliding());
    EXPECT_EQ(clicks_since(before), 0u);
    // Released 0.03 on: a page forward, with the button sound.
    c.OnDrag();
    view().set_horizontal_position(0.62f);
    before = audio().log().size();
    c.DragEnd();
    EXPECT_FLOAT_EQ(c.target(), 1.0f);
    EXPECT_EQ(clicks_since(before), 1u);
    frames(120);
    EXPECT_EQ(c.index, 0);
}

TEST_F(Carousel, AFingerDragAcrossTheViewPagesAndTheCurrentPageGrows) {
    auto& c = show_carousel(0.0f);
    frames(30);
    ASSERT_EQ(c.index, 0);
    // Dragging the content to the right shows the page on its left.
    input().touch_begin(3, {300.0f, 180.0f});
    frames(1);
    input().touch_move(3, {500.0f, 180.0f});
    frames(1);
    input().touch_end(3);
    frames(120);
    EXPECT_EQ(c.index, 1);
    EXPECT_NEAR(pos(), 0.5f, 1e-5f);
    const auto* page1 = at("StorePanel/Carousel/Content/Page1").get_component<td::RectTransform>();
    const auto* page0 = at("StorePanel/Carousel/Content/Page0").get_component<td::RectTransform>();
    EXPECT_NEAR(page1->scale.x, 1.2f, 1e-3f);
    EXPECT_NEAR(page0->scale.x, 0.5f, 1e-3f);
}

struct DragCase {
    const char* what;
    float from_x, to_x;  // the finger's path across page 0, at the cards' height
    int frames;          // moves, evenly spread
    int page;            // where the carousel settles
};

// A release pages only when the last move was fast enough (compared with the position at the
// last drag event), and a finger that came down on a card and moved never chooses it.
TEST_F(Carousel, AReleasePagesOnlyAfterAFastLastMoveAndADragNeverChoosesACard) {
    const DragCase cases[] = {
        {"a slow drag of a quarter page snaps back", 640, 910, 60, 0},
        {"a 60 px nudge snaps back", 640, 700, 10, 0},
        {"a short slow drag on a card snaps back without choosing it", 940, 980, 8, 0},
        {"a slow drag past half a page snaps on to the nearest page", 400, 1000, 120, 1},
        {"a flick of 60 px in one move pages", 640, 700, 1, 1},
        {"a quick swipe of a quarter page pages", 640, 910, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& carousel = show_carousel(0.0f);
        frames(30);
        ASSERT_EQ(carousel.index, 0);
        input().touch_begin(0, {c.from_x, 180.0f});
        frames(1);
        for (int i = 1; i <= c.frames; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(c.frames);
            input().touch_move(0, {c.from_x + (c.to_x - c.from_x) * t, 180.0f});
            frames(1);
        }
        input().touch_end(0);
        frames(120);
        EXPECT_EQ(carousel.index, c.page);
        EXPECT_EQ(Store_Manager::plane_number, 0);
        TearDown();
        SetUp();
    }
}

TEST_F(Carousel, CardsMoveWithThePagesSoATapSelectsTheCardShown) {
    auto& c = show_carousel(0.0f);
    frames(30);
    const auto card_rect = [this](int a) {
        return at("StorePanel/Carousel/Content/Page" +
                  std::to_string(a <= 2   ? 0
                                 : a <= 4 ? 1
                                          : 2) +
                  "/Card" + std::to_string(a))
            .get_component<td::RectTransform>()
            ->screen_rect();
    };
    const td::Rect screen{0, 0, 1280, 720};
    EXPECT_TRUE(screen.contains(card_rect(2).center()));
    EXPECT_FALSE(screen.contains(card_rect(3).center()));
    tap("StorePanel/Carousel/Content/Page0/Card2");
    EXPECT_EQ(Store_Manager::plane_number, 2);
    c.PreviousItem();
    frames(120);
    EXPECT_FALSE(screen.contains(card_rect(2).center()));
    tap("StorePanel/Carousel/Content/Page1/Card3");
    EXPECT_EQ(Store_Manager::plane_number, 3);
    EXPECT_TRUE(shown("Showcase/Aircraft3"));
}

TEST_F(Carousel, ShowingTheCarouselAgainReturnsToWhereItStarted) {
    auto& c = on_page_one();
    ASSERT_EQ(c.index, 1);
    at("StorePanel/Carousel").set_active(false);
    at("StorePanel/Carousel").set_active(true);
    EXPECT_FLOAT_EQ(pos(), 1.0f);
    frames(30);
    EXPECT_EQ(c.index, 0);
}

}  // namespace
}  // namespace game::test
