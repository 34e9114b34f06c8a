// Short-lived objects: disable_this (4 s per showing, the back key, the pause), destroyThis
// (6 s of game time), and the resume countdown's digits and end.
#include <string>

#include "game/core/keys.h"
#include "game/mission/destroyThis.h"
#include "game/mission/disable_this.h"
#include "tests/game/mission/flow_fixture.h"

namespace game::test {
namespace {

class TransientDisable : public FlowTest {
  protected:
    td::SceneObject& notice(const std::string& name, bool active = true) {
        td::SceneObject& o = object(name, nullptr, active);
        o.add_component<disable_this>();
        return o;
    }
};

TEST_F(TransientDisable, ReShowingStartsAFreshFourSeconds) {
    td::SceneObject& o = notice("Notice");
    run_game_seconds(2.0);
    o.set_active(false);
    run_game_seconds(1.0);
    o.set_active(true);  // at 3 s; the first showing would have ended at 4 s

    run_game_seconds(3.9);
    EXPECT_TRUE(o.active_self()) << "hidden before 4 s had passed since the second showing";
    run_game_seconds(0.2);
    EXPECT_FALSE(o.active_self());
    EXPECT_FALSE(o.get_component<disable_this>()->is_active) << "cleared when hidden";

    // Shown again after it hid itself, or after the back key hid it: the full time once more.
    for (bool by_back_key : {false, true}) {
        o.set_active(true);
        run_game_seconds(3.9);
        EXPECT_TRUE(o.active_self());
        if (by_back_key) {
            press_back();
            EXPECT_FALSE(o.active_self());
        } else {
            run_game_seconds(0.2);
            EXPECT_FALSE(o.active_self());
        }
    }
    o.set_active(true);
    frames(2);
    EXPECT_TRUE(o.active_self()) << "the back key of an earlier showing must not carry over";
}

TEST_F(TransientDisable, HidingByHandCancelsTheWaitEvenWhenShownAgainAtOnce) {
    td::SceneObject& o = notice("Notice");
    run_game_seconds(3.5);
    o.set_active(false);
    o.set_active(true);
    run_game_seconds(3.9);
    EXPECT_TRUE(o.active_self());
    run_game_seconds(0.2);
    EXPECT_FALSE(o.active_self());
}

TEST_F(TransientDisable, BackKeyHidesEveryShownOneInTheSameFrameWhateverElseItDoes) {
    // A flying mission in the same scene: the key also pauses it.
    store().set_int(keys::health_Index, 40000);
    store().set_int(keys::level_played, 1);
    Game_Manager& gm = mission();
    td::SceneObject& first = notice("First");
    td::SceneObject& second = notice("Second");
    td::SceneObject& hidden = notice("Hidden", false);
    run_game_seconds(1.0);

    press_back();
    EXPECT_FALSE(first.active_self());
    EXPECT_FALSE(second.active_self());
    EXPECT_TRUE(Game_Manager::isPause);
    EXPECT_TRUE(gm.pauseDialogue->active_self());

    // The one that was not shown is not marked: shown later, it stays its full time.
    hidden.set_active(true);
    frames(10);
    EXPECT_TRUE(hidden.active_self());
    gm.onResumeClick();
    run_game_seconds(3.5);
    EXPECT_TRUE(hidden.active_self());
    run_game_seconds(0.7);
    EXPECT_FALSE(hidden.active_self());
}

TEST_F(TransientDisable, PauseHoldsTheFourSeconds) {
    td::SceneObject& o = notice("Notice");
    run_game_seconds(1.0);
    time().time_scale = 0.0f;
    frames(20 * 60);
    EXPECT_TRUE(o.active_self());
    time().time_scale = 1.0f;
    run_game_seconds(2.9);
    EXPECT_TRUE(o.active_self());
    run_game_seconds(0.2);
    EXPECT_FALSE(o.active_self());
}

class TransientDestroy : public FlowTest {};

TEST_F(TransientDestroy, RemovesItsObjectAfterSixSecondsOfGameTimeNotWhilePaused) {
    td::SceneObject& o = object("Debris");
    o.add_component<destroyThis>();
    object("Piece", &o);
    run_game_seconds(2.0);
    time().time_scale = 0.0f;
    frames(30 * 60);
    EXPECT_NE(world().find_any("Debris"), nullptr);
    time().time_scale = 1.0f;

    run_game_seconds(3.9);
    EXPECT_NE(world().find_any("Debris"), nullptr);
    run_game_seconds(0.2);
    EXPECT_EQ(world().find_any("Debris"), nullptr);
    EXPECT_EQ(world().find_any("Piece"), nullptr) << "its children go with it";
}

TEST_F(TransientDestroy, HalfSpeedTakesTwelveSecondsOfFrames) {
    object("Debris").add_component<destroyThis>();
    time().time_scale = 0.5f;
    frames(static_cast<int>(11.9 * 60));
    EXPECT_NE(world().find_any("Debris"), nullptr);
    frames(12);
    EXPECT_EQ(world().find_any("Debris"), nullptr);
}

class MissionFlowFuelCountdown : public FlowTest {};

TEST_F(MissionFlowFuelCountdown, ShowsRoundedSecondsAndHidesBelowOne) {
    td::SceneObject& panel = object("FuelCounter", nullptr, false);
    auto& count_down = panel.add_component<Fuel_count_down>();
    count_down.fuel_counter_bg = &panel;
    count_down.count_down_text = &object("Count", &panel).add_component<td::Text>();
    panel.set_active(true);

    // Half-second frames land on exact halves, which round away from zero; 1.0 is not below 1.
    struct Step {
        const char* text;
        bool shown;
    };
    const Step steps[] = {{"3", true}, {"2", true}, {"2", true}, {"1", true}, {"1", false}};
    for (const Step& s : steps) {
        frame(0.5f);
        SCOPED_TRACE(count_down.count_down_time);
        EXPECT_EQ(count_down.count_down_text->text, s.text);
        EXPECT_EQ(panel.active_self(), s.shown);
    }
    EXPECT_FLOAT_EQ(count_down.count_down_time, 3.0f);

    // Shown again, it counts from 3 once more; hidden, it holds.
    panel.set_active(true);
    frame(0.5f);
    EXPECT_EQ(count_down.count_down_text->text, "3");
    panel.set_active(false);
    frames(10, 0.5f);
    EXPECT_FLOAT_EQ(count_down.count_down_time, 2.5f);
}

}  // namespace
}  // namespace game::test
