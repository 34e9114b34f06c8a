// The timed widgets: the blinking sprite (every 0.27 s, only while shown) and the alternating
// arrows (every 0.7 s), both on game time.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/renderers.h"
#include "game/flight/animateArrow.h"
#include "game/flight/blink.h"
#include "tests/game/flight/flight_fixture.h"

namespace game::test {
namespace {

// Steps the game frame by frame and watches renderer state to time two widgets. add_blinker builds
// a sprite with the blinking component, optionally under a parent that a test can hide, and flips
// runs frames for a stretch of game time and records when the sprite's own enabled flag changes.
// Each test runs one frame after building its objects and measures from there. The arrows test
// reads both arrows' visibility and isActive at moments between two steps.
class InstrumentsBlink : public FlightTest {
  protected:
    td::SpriteRenderer& add_blinker(td::SceneObject* parent = nullptr) {
        td::SceneObject& o = make("Blinker", {}, parent);
        td::SpriteRenderer& sprite = o.add_component<td::SpriteRenderer>();
        o.add_component<blink>();
        return sprite;
    }

    // Game times of the frames in which the sprite's visibility changed.
    std::vector<double> flips(const td::SpriteRenderer& sprite, double seconds) {
        std::vector<double> out;
        bool shown = sprite.enabled();
        const double until = engine->time().time + seconds;
        while (engine->time().time < until) {
            frame();
            if (sprite.enabled() != shown) {
                shown = sprite.enabled();
                out.push_back(engine->time().time);
            }
        }
        return out;
    }
};

TEST_F(InstrumentsBlink, TogglesEveryQuarterSecondAndABitFromStart) {
    td::SpriteRenderer& sprite = add_blinker();
    frame();
    const double started = engine->time().time;
    EXPECT_TRUE(sprite.enabled());
    const std::vector<double> at = flips(sprite, 2.0);
    ASSERT_EQ(at.size(), 7u);  // 0.27 .. 1.89
    for (std::size_t k = 0; k < at.size(); ++k) {
        // Deadlines count from the start, not from the previous flip, so lateness must not add up.
        // At 60 frames a second 0.27 s is 16.2 frames; a wait restarted at each flip would take 17
        // frames and put the second flip at 0.567 s, past its limit of about 0.557 s.
        const double due = started + 0.27 * static_cast<double>(k + 1);
        EXPECT_GE(at[k], due - 1e-6) << "flip " << k;
        EXPECT_LT(at[k], due + kFrame) << "flip " << k;
    }
    EXPECT_EQ(sprite.enabled(), false);  // an odd number of flips
}

TEST_F(InstrumentsBlink, HiddenBlinkerKeepsItsVisibilityAndResumesWhenShown) {
    td::SceneObject& panel = make("Panel");
    td::SpriteRenderer& sprite = add_blinker(&panel);
    frame();
    run_for(0.3);  // one flip
    ASSERT_FALSE(sprite.enabled());

    panel.set_active(false);
    // Five flips would fall due in 1.5 s if the blinker kept running under its hidden parent.
    EXPECT_TRUE(flips(sprite, 1.5).empty());
    EXPECT_FALSE(sprite.enabled());

    panel.set_active(true);
    EXPECT_FALSE(flips(sprite, 0.6).empty());
}

TEST_F(InstrumentsBlink, StandsStillWhileTheGameIsPaused) {
    td::SpriteRenderer& sprite = add_blinker();
    frame();
    engine->time().time_scale = 0.0f;
    int changes = 0;
    bool shown = sprite.enabled();
    // Counts frames instead of calling flips, whose loop waits for game time to advance and would
    // not end at a time scale of 0.
    for (int i = 0; i < 120; ++i) {
        frame();
        if (sprite.enabled() != shown) ++changes;
        shown = sprite.enabled();
    }
    EXPECT_EQ(changes, 0);
}

using InstrumentsArrows = FlightTest;

TEST_F(InstrumentsArrows, ArrowsTakeTurnsEverySevenTenthsStartingWithTheSecond) {
    td::SceneObject& a = make("Arrow1");
    td::SceneObject& b = make("Arrow2");
    td::SceneObject& o = make("Arrows");
    animateArrow& arrows = o.add_component<animateArrow>();
    arrows.Arrow1 = &a.add_component<td::MeshRenderer>();
    arrows.Arrow2 = &b.add_component<td::MeshRenderer>();
    frame();

    // The checks sit at about 0.65, 0.75, 1.45 and 2.15 s, each 0.05 s away from a multiple of
    // 0.7, so frame rounding does not decide the result.
    run_for(0.65);
    EXPECT_TRUE(arrows.isActive);
    EXPECT_TRUE(arrows.Arrow1->visible());
    EXPECT_TRUE(arrows.Arrow2->visible());

    run_for(0.1);  // past 0.7 s
    EXPECT_FALSE(arrows.isActive);
    EXPECT_FALSE(arrows.Arrow1->visible());
    EXPECT_TRUE(arrows.Arrow2->visible());

    run_for(0.7);  // past 1.4 s
    EXPECT_TRUE(arrows.isActive);
    EXPECT_TRUE(arrows.Arrow1->visible());
    EXPECT_FALSE(arrows.Arrow2->visible());

    run_for(0.7);
    EXPECT_FALSE(arrows.Arrow1->visible());
    EXPECT_TRUE(arrows.Arrow2->visible());
}

}  // namespace
}  // namespace game::test
