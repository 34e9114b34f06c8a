// The mission countdown of a timed mission: its label, its rounding, what holds it and how it
// fails the mission through the mission manager.
#include <string>

#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/plane_activator.h"
#include "tests/game/mission/objectives_fixture.h"

namespace game::test {
namespace {

class ObjectivesTimerTest : public ObjectivesTest {
  protected:
    // A timed mission scene; with `with_manager`, a mission manager for mission 1 whose tank has
    // run dry (`fuel_index` -1), so a failure would show the fuel notice unless the timer caused it.
    void build(float mission_time, bool with_manager) {
        world().begin_build();
        auto& root = object("Level");
        if (with_manager) {
            failed_panel = &object("Failed", &root, false);
            fuel_notice = &object("FuelEnd", &root, false);
            manager = &object("GameManager", &root).add_component<Game_Manager>();
            manager->current_Level = Game_Manager::kFirstMissionScene;
            manager->failedDialogue = failed_panel;
            manager->fuel_end_text = fuel_notice;
            manager->fuel_index = -1;
        }
        auto& aircraft = object("Aircraft", &root);
        auto& score = object("Score", &root, false);
        label = &score.add_component<td::Text>();
        time_end = &object("TimeEnd", &root, false);
        activator = &object("Activator", &root).add_component<plane_activator>();
        activator->isTime_Based = true;
        activator->players = {&aircraft};
        activator->Score = &score;
        activator->missionTime = mission_time;
        activator->time_end_text = time_end;
        world().end_build();
    }

    plane_activator* activator = nullptr;
    Game_Manager* manager = nullptr;
    td::Text* label = nullptr;
    td::SceneObject* time_end = nullptr;
    td::SceneObject* failed_panel = nullptr;
    td::SceneObject* fuel_notice = nullptr;
};

TEST_F(ObjectivesTimerTest, SixtySecondMissionShowsTheTimeAndFailsWhenItRunsOut) {
    build(60.0f, true);
    frames(1);
    EXPECT_EQ(label->text, "Time : 60 Sec");
    EXPECT_TRUE(manager->isPlaying);

    double failed_at = -1.0;
    while (time().time < 65.0 && failed_at < 0.0) {
        frames(1);
        if (Game_Manager::isFailed) failed_at = time().time;
    }
    ASSERT_GT(failed_at, 0.0) << "the mission never failed";
    EXPECT_NEAR(failed_at, 60.0, 0.05);
    EXPECT_EQ(label->text, "Time : 0 Sec");
    EXPECT_TRUE(plane_activator::is_missionTimeOver);
    EXPECT_TRUE(time_end->active_self());

    frames(1);  // the manager handles the failure
    EXPECT_TRUE(failed_panel->active_self());
    EXPECT_FALSE(fuel_notice->active_self()) << "a timeout must not blame the fuel";
}

TEST_F(ObjectivesTimerTest, AFailureNotCausedByTheTimerStillShowsTheFuelNotice) {
    // The counterpart of the test above: the same scene shows the notice when the crash rules fail
    // the mission before the time is up.
    build(60.0f, true);
    frames(10);
    Game_Manager::isFailed = true;
    frames(1);
    EXPECT_TRUE(failed_panel->active_self());
    EXPECT_TRUE(fuel_notice->active_self());
    EXPECT_FALSE(plane_activator::is_missionTimeOver);
    EXPECT_FALSE(time_end->active_self());
}

TEST_F(ObjectivesTimerTest, SecondsAreRoundedHalvesToEven) {
    // A frame of 0.25 s lands the time exactly on each case's value after the first frame.
    constexpr float kQuarter = 0.25f;
    const struct {
        float start;
        const char* text;
    } cases[] =
        {
            {2.75f, "Time : 2 Sec"}, {3.75f, "Time : 4 Sec"}, {0.75f, "Time : 0 Sec"},
            {1.75f, "Time : 2 Sec"}, {2.85f, "Time : 3 Sec"}, {10.0f, "Time : 10 Sec"},
            {0.10f, "Time : 0 Sec"},  // below zero after the frame: shown, and failed on that frame
        };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.start);
        SetUp();
        build(tc.start, false);
        frames(1, kQuarter);
        EXPECT_EQ(label->text, tc.text);
        EXPECT_EQ(Game_Manager::isFailed, tc.start < kQuarter);
        TearDown();
    }
}

TEST_F(ObjectivesTimerTest, TheLowFuelAlertHoldsTheTimer) {
    build(60.0f, false);
    Game_Manager::end_fuel_once = true;
    frames(120);
    EXPECT_EQ(activator->missionTime, 60.0f);
    EXPECT_EQ(label->text, "Time Left : ");

    Game_Manager::end_fuel_once = false;
    frames(60);
    EXPECT_NEAR(activator->missionTime, 59.0f, 1e-3f);
    EXPECT_EQ(label->text, "Time : 59 Sec");

    // Held again with the time out, it cannot fail the mission until released.
    activator->missionTime = -0.01f;
    Game_Manager::end_fuel_once = true;
    frames(30);
    EXPECT_FALSE(Game_Manager::isFailed);
    Game_Manager::end_fuel_once = false;
    frames(1);
    EXPECT_TRUE(Game_Manager::isFailed);
}

TEST_F(ObjectivesTimerTest, ARunOutTimerCannotFailAPausedCompletedOrFailedMission) {
    const struct {
        const char* name;
        bool* flag;
        bool fails_once_cleared;
    } cases[] = {
        {"paused", &Game_Manager::isPause, true},
        {"complete", &Game_Manager::isComplete, false},  // stays complete: never fails
        {"already failed", &Game_Manager::isFailed, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        SetUp();
        build(-0.5f, false);
        *tc.flag = true;
        frames(30);
        EXPECT_FALSE(plane_activator::is_missionTimeOver);
        EXPECT_FALSE(time_end->active_self());
        if (tc.fails_once_cleared) {
            *tc.flag = false;
            frames(1);
            EXPECT_TRUE(Game_Manager::isFailed);
            EXPECT_TRUE(plane_activator::is_missionTimeOver);
            EXPECT_TRUE(time_end->active_self());
        }
        TearDown();
    }
}

TEST_F(ObjectivesTimerTest, ThePauseStopsTheClockAndCompletionDoesNot) {
    build(3.0f, false);
    time().time_scale = 0.0f;  // paused
    Game_Manager::isPause = true;
    frames(120);
    EXPECT_EQ(activator->missionTime, 3.0f);

    time().time_scale = 1.0f;
    Game_Manager::isPause = false;
    Game_Manager::isComplete = true;
    frames(60);
    EXPECT_NEAR(activator->missionTime, 2.0f, 1e-3f);
    EXPECT_EQ(label->text, "Time : 2 Sec");
    frames(240);
    EXPECT_LT(activator->missionTime, 0.0f);
    EXPECT_EQ(label->text, "Time : 0 Sec");
    EXPECT_FALSE(Game_Manager::isFailed);
    EXPECT_FALSE(plane_activator::is_missionTimeOver);
}

}  // namespace
}  // namespace game::test
