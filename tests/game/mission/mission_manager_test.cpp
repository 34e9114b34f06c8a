// The mission manager in flight: when the back key is ignored, a lost focus that pauses, the
// leave buttons, the target square cue, the throttle tutorial, fuel that is never consumed, and
// outcomes raised during a pause.
#include <string>

#include "engine/core/reflection.h"
#include "game/core/keys.h"
#include "tests/game/mission/flow_fixture.h"

namespace game::test {
namespace {

// Drives a running mission through stored keys, static outcome flags, key presses and lost focus,
// then checks the panels, time scale, stored keys and clip counts that result. Most tests start
// from flying(), which seeds the store, builds the mission and lets its opening pass. The leave
// buttons need a real scene change, so their test loads the mission from the scene list instead.
// Pause and outcome flags are static and belong to no single manager, so the looping tests start a
// new process for each case before touching them.
class MissionFlowManager : public FlowTest {
  protected:
    // Mission 1, already paid for, one second in: the controls are up.
    Game_Manager& flying(MissionOptions o = {}) {
        // Both keys go in before the mission is built, because the manager reads "level_played" at
        // load and settles the fee on its first frame. With a count of 1, mission 1 is not the
        // next one due, so the 40000 stays whole and no alert blocks the opening.
        store().set_int(keys::health_Index, 40000);
        store().set_int(keys::level_played, 1);
        Game_Manager& gm = mission(o);
        run_game_seconds(1.0);
        return gm;
    }
};

// Each row puts the manager into one state by hand, without playing up to it. The "flying" row
// proves that the key works in this setup; without it, the other rows would also pass if the key
// press reached nothing.
TEST_F(MissionFlowManager, BackKeyIsIgnoredWhileAnAlertOrTheCountdownShowsOrAfterTheOutcome) {
    struct Case {
        const char* state;
        void (*enter)(Game_Manager&);
        bool pauses;
    };
    const Case cases[] = {
        // The control row: without any of the states below the key pauses.
        {"flying", [](Game_Manager&) {}, true},
        {"life-cash alert", [](Game_Manager& gm) { gm.Alert->set_active(true); }, false},
        {"fuel countdown", [](Game_Manager& gm) { gm.fuel_Counter_bg->set_active(true); }, false},
        {"completed", [](Game_Manager&) { Game_Manager::isComplete = true; }, false},
        {"failed", [](Game_Manager&) { Game_Manager::isFailed = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        start_process();
        Game_Manager& gm = flying();
        c.enter(gm);
        frame();
        // Taken after the state has had its frame, so that the difference below counts only the
        // click of this key press and not sounds played earlier in the case.
        const std::size_t clicks = played(kClickClip);

        press_back();
        EXPECT_EQ(Game_Manager::isPause, c.pauses);
        EXPECT_EQ(gm.pauseDialogue->active_self(), c.pauses);
        EXPECT_FLOAT_EQ(time().time_scale, c.pauses ? 0.0f : 1.0f);
        EXPECT_EQ(played(kClickClip) - clicks, c.pauses ? 1u : 0u);
        if (!c.pauses) {
            // A second press must not toggle anything either.
            press_back();
            EXPECT_FALSE(Game_Manager::isPause);
            EXPECT_FALSE(gm.pauseDialogue->active_self());
        }
    }
}

// Lost focus must set the pause, not toggle it: in the "paused already" row the back key has
// paused first, and a toggle would resume the mission. After an outcome it must do nothing, so the
// time scale stays at 1.
TEST_F(MissionFlowManager, ALostFocusPausesARunningMissionAndNeverResumesIt) {
    struct Case {
        const char* state;
        bool paused_first;
        void (*enter)();
        bool paused_after;
    };
    const Case cases[] = {
        {"flying", false, [] {}, true},
        {"paused already", true, [] {}, true},
        {"completed", false, [] { Game_Manager::isComplete = true; }, false},
        {"failed", false, [] { Game_Manager::isFailed = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        start_process();
        Game_Manager& gm = flying();
        if (c.paused_first) press_back();
        c.enter();
        // Gives the manager a frame to handle the outcome flag before focus is lost.
        frame();
        input().lose_focus();
        frame();
        EXPECT_EQ(Game_Manager::isPause, c.paused_after);
        EXPECT_EQ(gm.pauseDialogue->active_self(), c.paused_after);
        EXPECT_FLOAT_EQ(time().time_scale, c.paused_after ? 0.0f : 1.0f);
        // Coming back, or losing focus again, does not resume it.
        input().lose_focus();
        // Counted in frames rather than game seconds, since the time scale is 0 in the paused
        // rows.
        frames(30);
        EXPECT_EQ(Game_Manager::isPause, c.paused_after);
    }
}

TEST_F(MissionFlowManager, CompletionPanelStaysWhenTheBackKeyIsPressedAfterIt) {
    Game_Manager& gm = flying();
    Game_Manager::isComplete = true;
    frame();
    // An assertion, because the checks after the key press mean nothing unless the panel has
    // opened first.
    ASSERT_TRUE(gm.completeDialogue->active_self());
    press_back();
    EXPECT_TRUE(gm.completeDialogue->active_self());
    EXPECT_FALSE(gm.gamePlay->active_self());
    EXPECT_FALSE(gm.joyStick->active_self());
}

class MissionFlowLeaving : public FlowTest {
  protected:
    // A new process that has loaded mission 1 (already paid for) and flown for a second.
    void open_mission() {
        start_process();
        // Has to follow start_process() and precede load_now(2), which picks its scene from this
        // list by index. Mission N sits at index N + 1, so index 2 is mission 1.
        add_scene_list();
        store().set_int(keys::health_Index, 40000);
        store().set_int(keys::level_played, 1);
        engine().scenes().load_now(2);
        run_game_seconds(1.0);
    }
};

TEST_F(MissionFlowLeaving, EveryLeaveButtonLoadsTheMenuEvenFromThePause) {
    struct Case {
        const char* op;
        bool continues;
    };
    const Case cases[] = {{"onNextClick", false}, {"onMenuClick", false}, {"Continue", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        open_mission();
        // Belongs to the mission scene, so it must not be used once the menu is active; by then
        // the static instance is null.
        Game_Manager& gm = *Game_Manager::instance;
        gm.onPauseClick();
        ASSERT_FLOAT_EQ(time().time_scale, 0.0f);

        // Invoked by its registered name, so the test covers the op's registration as well as its
        // body.
        gm.class_info().find_op(c.op)->invoke(gm, td::Arg::none());
        EXPECT_FLOAT_EQ(time().time_scale, 1.0f) << "a paused loader would never get on";
        EXPECT_TRUE(gm.loading->active_self());
        EXPECT_EQ(sliderMgr::levelIndex, 1);
        EXPECT_EQ(Game_Manager::isLevel_Continue, c.continues);
        // Only Continue is required to clear the pause flag here; for the other two buttons the
        // test leaves its value open.
        if (c.continues) {
            EXPECT_FALSE(Game_Manager::isPause);
        }

        ASSERT_TRUE(run_until([&] { return engine().scenes().active_index() == 1; }));
        EXPECT_EQ(engine().scenes().active_name(), "Menu");
        EXPECT_EQ(Game_Manager::instance, nullptr);
        frames(120);
        EXPECT_EQ(Game_Manager::isLevel_Continue, c.continues) << "the flag carries into the menu";
    }
}

// isSquare_Sound is the armed state of the cue: true until the aircraft first comes inside, then
// false for good. The start lies exactly 70 units from the square and must not trigger it, while
// 69.5 units must. The second position is on another axis, so a check of the x distance alone
// would fail at the start.
TEST_F(MissionFlowManager, TargetSquareCuePlaysOnceEvenWhenTheAircraftCircles) {
    Game_Manager& gm =
        flying({.with_square = true, .square_at = {0.0f, 0.0f, 0.0f}, .aircraft_at = {70.0f, 0.0f, 0.0f}});
    td::Transform& aircraft = gm.player->transform();
    run_game_seconds(1.0);
    EXPECT_EQ(played(kPassThroughClip), 0u) << "70 units away is not yet inside";
    EXPECT_TRUE(gm.isSquare_Sound);

    aircraft.set_position({0.0f, 69.5f, 0.0f});
    run_game_seconds(0.25);
    EXPECT_EQ(played(kPassThroughClip), 1u);
    EXPECT_FALSE(gm.isSquare_Sound);

    // Around the square and through it again, twice.
    const td::Vec3 route[] = {
        {200.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -200.0f}, {5.0f, 0.0f, 5.0f}};
    // The distances from the square are 200, 10, 200 and about 7.1 units, so the aircraft leaves
    // and re-enters twice, and the count must still be 1.
    for (const td::Vec3& p : route) {
        aircraft.set_position(p);
        run_game_seconds(0.5);
    }
    EXPECT_EQ(played(kPassThroughClip), 1u);
}

TEST_F(MissionFlowManager, WithoutTheDemoFlagNoTutorialPlaysAndDemoIsNeverWritten) {
    Game_Manager& gm = flying({.isDemo_level = false});
    throttle(gm).set_value(1.0f);
    // Latched on each frame, because a hint that played briefly would be missed by a single check
    // at the end. The throttle is fully open, past the point that completes a real tutorial, yet
    // the key must stay absent.
    bool hinted = false;
    for (int i = 0; i < 5 * 60; ++i) {
        frame();
        hinted = hinted || gm.play_anim->is_playing("throttle_slide");
    }
    EXPECT_FALSE(hinted);
    EXPECT_FALSE(store().has(keys::Demo));
    EXPECT_TRUE(gm.handle_anim->active_self());
    EXPECT_TRUE(gm.hand->active_self());
}

TEST_F(MissionFlowManager, TutorialHintPlaysUntilTheThrottlePassesOneHalf) {
    Game_Manager& gm = flying({.isDemo_level = true});
    // The hint waits for the panel intro ("game_play", 0.5 s from 0.5 s) and starts at 1.5 s.
    ASSERT_TRUE(run_until([&] { return gm.play_anim->is_playing("throttle_slide"); }, 90));
    EXPECT_GE(time().time, 1.5);
    EXPECT_FALSE(store().has(keys::Demo));

    // Pins the comparison as strictly greater: a full second at 0.5 writes nothing, while 0.6
    // completes the tutorial within a quarter of a second.
    throttle(gm).set_value(0.5f);
    run_game_seconds(1.0);
    EXPECT_FALSE(store().has(keys::Demo)) << "exactly one half is not past it";
    EXPECT_TRUE(gm.handle_anim->active_self());

    throttle(gm).set_value(0.6f);
    run_game_seconds(0.25);
    EXPECT_EQ(store().get_int(keys::Demo), 1);
    EXPECT_FALSE(gm.handle_anim->active_self());
    EXPECT_FALSE(gm.handle_anim->get_component<td::Image>()->enabled());
    EXPECT_FALSE(gm.hand->active_self());
}

TEST_F(MissionFlowManager, OnceTheTutorialIsDoneALaterRunShowsNoHint) {
    // Stored before the mission is built, as an earlier finished run would leave it. The throttle
    // then goes past one half, and the hint objects must still stay as the scene has them, unlike
    // in the run that completes the tutorial.
    store().set_int(keys::Demo, 1);
    Game_Manager& gm = flying({.isDemo_level = true});
    throttle(gm).set_value(0.9f);
    bool hinted = false;
    for (int i = 0; i < 5 * 60; ++i) {
        frame();
        hinted = hinted || gm.play_anim->is_playing("throttle_slide");
    }
    EXPECT_FALSE(hinted);
    EXPECT_TRUE(gm.handle_anim->active_self()) << "the finished tutorial touches the hint no more";
    EXPECT_TRUE(gm.hand->active_self());
}

TEST_F(MissionFlowManager, FuelIsConsumedOnlyOnceTheThrottleHasBeenOpened) {
    Game_Manager& gm = flying();
    // Long enough to expose a leak: at the rate seen below, about one step in five seconds, a
    // minute would use up all eleven steps. The entry of fuel at fuel_index is the one shown.
    run_game_seconds(60.0);
    EXPECT_EQ(gm.fuel_index, 11);
    EXPECT_FALSE(gm.isConsumeFuel);
    EXPECT_TRUE(gm.fuel[11]->active_self());
    EXPECT_FALSE(gm.fuel[10]->active_self());

    // Opened for one step and closed again: consumption goes on.
    throttle(gm).set_value(0.2f);
    run_game_seconds(5.0);
    EXPECT_EQ(gm.fuel_index, 10);
    throttle(gm).set_value(0.0f);
    // Ten more seconds with the throttle closed take two further steps, 10 to 8, so closing it
    // does not stop consumption.
    run_game_seconds(10.0);
    EXPECT_EQ(gm.fuel_index, 8);
    EXPECT_TRUE(gm.fuel[8]->active_self());
    EXPECT_FALSE(gm.fuel[11]->active_self());
}

TEST_F(MissionFlowManager, AnOutcomeRaisedDuringThePauseShowsOnlyAfterResuming) {
    struct Case {
        const char* name;
        bool failure;
        bool paused_by_back_key;
    };
    const Case cases[] = {{"failure, pause button", true, false},
                          {"failure, back key", true, true},
                          {"completion, pause button", false, false},
                          {"completion, back key", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_process();
        Game_Manager& gm = flying();
        // Panel and clip follow the same switch as the flag raised below, where the conditional
        // yields one of the two static bools itself, so the assignment sets only that one.
        td::SceneObject* panel = c.failure ? gm.failedDialogue : gm.completeDialogue;
        const char* clip = c.failure ? kFailedClip : kCompleteClip;
        if (c.paused_by_back_key)
            press_back();
        else
            gm.onPauseClick();
        ASSERT_TRUE(Game_Manager::isPause);
        (c.failure ? Game_Manager::isFailed : Game_Manager::isComplete) = true;

        // The outcome must stay pending for as long as the pause lasts, without its panel or its
        // clip getting through.
        frames(180);
        EXPECT_FALSE(panel->active_self());
        EXPECT_EQ(played(clip), 0u);
        EXPECT_TRUE(gm.pauseDialogue->active_self());

        // One frame after resuming is enough for the held outcome to appear, and its clip must
        // have played exactly once. Resuming works the same whether the button or the back key
        // paused.
        gm.onResumeClick();
        frame();
        EXPECT_FALSE(Game_Manager::isPause);
        EXPECT_TRUE(panel->active_self());
        EXPECT_FALSE(gm.gamePlay->active_self());
        EXPECT_FALSE(gm.joyStick->active_self());
        EXPECT_EQ(played(clip), 1u);
    }
}

}  // namespace
}  // namespace game::test
