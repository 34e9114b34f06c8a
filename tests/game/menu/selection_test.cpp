// Mission selection: highlights, fee label and icon, active or inactive start, the video offer,
// the group covers and completed images, and starting a mission through the loader 2 s later.
#include <gtest/gtest.h>

#include "engine/services/local_ads.h"
#include "game/loading/sliderMgr.h"
#include "menu_fixture.h"

namespace game::test {
namespace {

// Loads the menu over chosen stored values, calls its methods directly and checks which objects it
// shows, what it leaves in the store and which scene index reaches the loader. The stored keys are
// the input, so they are written before the menu loads; select() does that, then opens the mission
// panel and picks a mission. Tests that loop over several starting values call new_process() first
// in each round and build a new menu. Tests of the start button also step the clock, because
// load_level() shows its cover at once but hands over the scene later.
class MissionSelection : public MenuTest {
  protected:
    // The menu with these stored values, its mission panel open and mission `n` selected.
    Menu_Manager& select(int n, int unlocked, int played, int life = 40000) {
        store().set_int(keys::level_Unlocked, unlocked);
        store().set_int(keys::level_played, played);
        store().set_int(keys::health_Index, life);
        Menu_Manager& m = load_menu();
        m.delay_play();
        m.select_level_dialogue();
        m.select_mission(n);
        return m;
    }
};

TEST_F(MissionSelection, FeeLabelStartButtonAndVideoOfferFollowUnlockingAndPaidFees) {
    struct Case {
        int mission, unlocked, played;
        const char* fee;
        bool start, video;
    };
    // Two separate rules run through the rows. Start is offered when mission <= unlocked, and the
    // video when mission == unlocked + 1, so 21 with 20 unlocked gets the video and 21 with 21
    // gets start. The fee depends on played alone: it is due when played == mission - 1. That is
    // why the last row shows 200000 although mission 21 is still locked.
    const Case cases[] = {
        {1, 1, 0, "10000", true, false},  // fresh install
        {2, 1, 0, "", false, true},       // first locked mission: the video offer
        {3, 1, 0, "", false, false},      // further locked
        {3, 3, 2, "20000", true, false},  // fee due
        {3, 5, 4, "", true, false},       // already paid
        {21, 22, 20, "200000", true, false}, {21, 21, 20, "200000", true, false},
        {21, 20, 20, "200000", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission) + " unlocked " + std::to_string(c.unlocked));
        new_process();
        Menu_Manager& m = select(c.mission, c.unlocked, c.played);
        EXPECT_EQ(m.level_number, c.mission);
        EXPECT_EQ(m.level_Number_Text->text, std::to_string(c.mission));
        EXPECT_EQ(m.missions_Text->text, c.fee);
        // The icon must follow the label: fee text with at least one character means the icon is
        // shown.
        EXPECT_EQ(m.moneyMissionImage->active_self(), *c.fee != '\0');
        EXPECT_EQ(m.start->active_self(), c.start);
        EXPECT_EQ(m.start_disable->active_self(), !c.start);
        EXPECT_EQ(m.video_panel->active_self(), c.video);
    }
}

TEST_F(MissionSelection, HighlightsChangeOnlyWithinTheSelectedMissionsGroup) {
    // With 22 unlocked no lock interferes, so the highlights depend on the selections alone.
    // Arrays are indexed by mission - 1: mission 5 is entry 4 and mission 2 is entry 1.
    Menu_Manager& m = select(5, 22, 21);
    m.level2_Button();
    // Group 2 still shows mission 5 highlighted; group 1 shows mission 2.
    EXPECT_TRUE(m.levels_buttons[4]->active_self());
    EXPECT_FALSE(m.levels_disable_buttons[4]->active_self());
    EXPECT_TRUE(m.levels_buttons[1]->active_self());
    EXPECT_FALSE(m.levels_buttons[0]->active_self());
    EXPECT_TRUE(m.levels_disable_buttons[0]->active_self());
    EXPECT_FALSE(m.levels_buttons[2]->active_self());
}

TEST_F(MissionSelection, GroupCoversFallTogetherFromFourAndMissionsThreeAndSixUncoverTheSecondGroup) {
    // Takes the menu as a parameter and reads its fields on each call, because the second half of
    // the test works on another menu. Entry 0 is the cover that selecting mission 3 removes.
    auto covers = [](Menu_Manager& m) {
        return std::vector<td::SceneObject*>{m.locked_levels,      m.locked_levels_three,
                                             m.locked_levels_four, m.locked_levels_five,
                                             m.locked_levels_six,  m.locked_levels_seven};
    };
    Menu_Manager& three = select(1, 3, 2);
    for (auto* cover : covers(three)) EXPECT_TRUE(cover->active_self());
    three.level3_Button();
    EXPECT_FALSE(three.locked_levels->active_self());
    for (std::size_t i = 1; i < 6; ++i) EXPECT_TRUE(covers(three)[i]->active_self());

    new_process();
    // Mission 1 is selected here, so it is the unlocked count of 4, not a choice of mission, that
    // drops all six covers.
    Menu_Manager& four = select(1, 4, 3);
    for (auto* cover : covers(four)) EXPECT_FALSE(cover->active_self());
}

TEST_F(MissionSelection, CompletedImagesStopAtTheFirstMissionNotYetCompleted) {
    for (int unlocked : {1, 21, 22, 999}) {
        SCOPED_TRACE(unlocked);
        new_process();
        // Played stays 0 throughout, which shows that the completed images follow the unlocked
        // count and not the paid missions.
        Menu_Manager& m = select(1, unlocked, 0);
        m.levelChekYes();
        for (int k = 1; k <= 21; ++k) {
            // Mission k is completed once the next one is unlocked. With 21 unlocked, 1 to 20 are
            // done and 21 is open; 22 completes all 21, and 999 must give the same picture as 22.
            const bool done = unlocked >= k + 1;
            EXPECT_EQ((m.*Menu_Manager::kDoneImages[static_cast<std::size_t>(k - 1)])->active_self(), done)
                << k;
            EXPECT_EQ((m.*Menu_Manager::kOpenImages[static_cast<std::size_t>(k - 1)])->active_self(), !done)
                << k;
        }
    }
}

TEST_F(MissionSelection, GroupRefreshesReadOnlyTheirOwnKeys) {
    Menu_Manager& m = select(1, 1, 0);
    m.level_unlocked_refresh_three();  // key absent: nothing
    EXPECT_EQ(m.level_unlocked, 1);
    EXPECT_TRUE(m.locked_levels_three->active_self());
    // The value 10 under the fourth group's key replaces level_unlocked and the number label, but
    // drops only that group's cover. The fifth stays up even though 10 is past the count of 4 that
    // clears every cover when the menu loads.
    store().set_int(keys::level_Unlocked_four, 10);
    m.level_unlocked_refresh_four();
    EXPECT_EQ(m.level_unlocked, 10);
    EXPECT_EQ(m.level_Number_Text->text, "10");
    EXPECT_FALSE(m.locked_levels_four->active_self());
    EXPECT_TRUE(m.locked_levels_five->active_self());
}

TEST_F(MissionSelection, StartShowsTheLoadingCoverAndHandsSceneNPlusOneToTheLoaderTwoSecondsLater) {
    Menu_Manager& m = select(1, 1, 0, 40000);
    m.load_level();
    EXPECT_TRUE(m.loading->active_self());
    EXPECT_FALSE(m.ad_life_dialogue && m.ad_life_dialogue->active_self());
    // Stops just short of the 2 s delay, then 0.15 s more crosses it at 2.05 s. Only then may
    // levelIndex go from 1 to 2, which is mission 1 plus one.
    run(1.9);
    EXPECT_EQ(sliderMgr::levelIndex, 1);
    EXPECT_EQ(engine().scenes().active_index(), kMenuScene);
    run(0.15);
    EXPECT_EQ(sliderMgr::levelIndex, 2);
    EXPECT_EQ(store().get_int(keys::health_Index), 40000) << "the menu charges nothing";
    // The number of frames is capped so that a scene that never becomes active fails the check
    // below instead of hanging the test.
    for (int i = 0; i < 120 && engine().scenes().active_index() != 2; ++i) frame();
    EXPECT_EQ(engine().scenes().active_index(), 2);
}

TEST_F(MissionSelection, ADueFeeAboveTheLifeCashOpensTheOfferAndLoadsNothing) {
    struct Case {
        int mission, played, life;
        bool loads;
    };
    // All missions are unlocked, so only the fee can stop a start. Cash equal to the fee is
    // enough: 20000 loads mission 3, while 199999 is one short for mission 21. With 5 played,
    // mission 3 owes nothing and loads even at -500; mission 1 with 0 played still owes its fee,
    // so -1 opens the offer.
    const Case cases[] = {
        {3, 2, 15000, false}, {3, 2, 20000, true}, {21, 20, 200000, true}, {21, 20, 199999, false},
        {3, 5, 0, true},      {3, 5, -500, true},  {1, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission) + " life " + std::to_string(c.life));
        new_process();
        Menu_Manager& m = select(c.mission, 22, c.played, c.life);
        // GTEST_SKIP leaves the whole test, not just this row, so a scene without the offer checks
        // none of the table.
        if (!m.ad_life_dialogue) GTEST_SKIP() << "no life-cash offer in the scene";
        // Hidden first, so that an offer seen below was opened by load_level() and not by an
        // earlier step.
        m.ad_life_dialogue->set_active(false);
        m.load_level();
        EXPECT_EQ(m.loading->active_self(), c.loads);
        EXPECT_EQ(m.ad_life_dialogue->active_self(), !c.loads);
        run(1.9);
        EXPECT_EQ(store().get_int(keys::health_Index), c.life) << "the menu charges nothing";
        run(0.2);
        // A loading row expects mission + 1, such as 22 for mission 21. The next row may expect 1
        // again, so the index must not carry over between rows.
        EXPECT_EQ(sliderMgr::levelIndex, c.loads ? c.mission + 1 : 1);
    }
}

TEST_F(MissionSelection, VideoOfferCreditsTheRewardWhenAVideoIsReadyAndAlertsOtherwise) {
    auto& ads = engine().require_system<td::LocalAds>();
    Menu_Manager& m = select(2, 1, 1, 40000);
    ASSERT_TRUE(m.video_panel->active_self());
    // With no video ready the offer has to stay open and the cash unchanged, so the player can try
    // again.
    ads.set_rewarded_ready(false);
    m.Wideoad_Money();
    EXPECT_TRUE(m.video_panel->active_self());
    EXPECT_EQ(store().get_int(keys::health_Index), 40000);

    ads.set_rewarded_ready(true);
    m.watch_video();
    EXPECT_TRUE(Menu_Manager::is_videoForlevel);
    m.Wideoad_Money();
    EXPECT_FALSE(m.video_panel->active_self());
    EXPECT_FALSE(Menu_Manager::is_videoForlevel);
    EXPECT_EQ(m.level_unlocked, 1) << "a watched video unlocks nothing";

    // Mission 2 is still locked, so it is selected again before trying the other way out of the
    // offer, which must leave ButtonLock shown.
    m.level2_Button();
    m.Wideoad_Unlnock_Obratno();
    EXPECT_TRUE(m.ButtonLock->active_self());
    EXPECT_FALSE(m.video_panel->active_self());
}

TEST_F(MissionSelection, OutOfRangeStoredValuesNeitherCrashNorWriteAnything) {
    struct Case {
        int unlocked, played, life;
    };
    const Case cases[] = {{0, 0, 40000}, {999, 0, 40000}, {-3, -7, -100}, {22, 999, 0}, {1, -1, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unlocked) + "/" + std::to_string(c.played));
        new_process();
        store().set_int(keys::level_Unlocked, c.unlocked);
        store().set_int(keys::level_played, c.played);
        store().set_int(keys::health_Index, c.life);
        Menu_Manager& m = load_menu();
        m.delay_play();
        m.select_level_dialogue();
        for (int n = 1; n <= 21; ++n) m.select_mission(n);
        m.levelChekYes();
        m.load_level();
        // Shorter than the 2 s start delay, so the stored values are read back while the menu is
        // still the running scene.
        run(0.5);
        EXPECT_EQ(store().get_int(keys::level_Unlocked), c.unlocked) << "the menu never corrects it";
        EXPECT_EQ(store().get_int(keys::level_played), c.played);
        EXPECT_EQ(store().get_int(keys::health_Index), c.life);
    }
    // With nothing unlocked, mission 1 keeps the scene's start button, so the road stays open.
    new_process();
    store().set_int(keys::level_Unlocked, 0);
    Menu_Manager& zero = load_menu();
    EXPECT_TRUE(zero.start->active_self());
}

TEST_F(MissionSelection, ANumberOutsideOneToTwentyOneSelectsAndStartsNothing) {
    Menu_Manager& m = select(4, 22, 21);
    // 0 and 22 sit just outside the valid range of 1 to 21. The number is written straight into
    // the field, so level_selection_pannel() and load_level() must each check it themselves, and
    // mission 4 keeps its highlight.
    for (int n : {0, 22, -1}) {
        m.level_number = n;
        m.level_selection_pannel();
        m.load_level();
        EXPECT_FALSE(m.loading->active_self());
    }
    EXPECT_TRUE(m.levels_buttons[3]->active_self());
}

}  // namespace
}  // namespace game::test
