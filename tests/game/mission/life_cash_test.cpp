// The mission manager's life cash: the entry fee of every mission, the scenes that never begin,
// the first-run keys it writes and the grants of the low-cash alert.
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "game/core/keys.h"
#include "tests/game/mission/flow_fixture.h"

namespace game::test {
namespace {

// What mission N costs the first time it is entered in order, N = 1 to 21.
constexpr int kFee[22] = {0,      10000,  10000,  20000,  30000,  40000,  50000,  60000,
                          70000,  80000,  90000,  100000, 110000, 120000, 130000, 140000,
                          150000, 160000, 170000, 180000, 190000, 200000};

class MissionFlowEntryFee : public FlowTest, public ::testing::WithParamInterface<int> {};

TEST_P(MissionFlowEntryFee, IsChargedOnlyWhenTheMissionIsTheNextOneInOrder) {
    const int n = GetParam();
    const int fee = kFee[n];
    // Paid missions so far: exactly the ones before this one (due), this one too (a replay), one
    // fewer (this mission is ahead, unlocked by other means), and two far-off counts.
    std::vector<int> paid_counts = {n - 1, n, 5, 21};
    if (n >= 2) paid_counts.push_back(n - 2);
    for (int paid : paid_counts) {
        SCOPED_TRACE("level_played " + std::to_string(paid));
        start_process();
        store().set_int(keys::health_Index, fee);
        store().set_int(keys::level_played, paid);
        Game_Manager& gm = mission({.current_Level = n + 1});
        frame();

        const bool due = paid == n - 1;
        EXPECT_TRUE(gm.isPlaying);
        EXPECT_FALSE(gm.Alert->active_self());
        EXPECT_EQ(Game_Manager::index, due ? 0 : fee);
        EXPECT_EQ(store().get_int(keys::health_Index), due ? 0 : fee);
        EXPECT_EQ(store().get_int(keys::level_played), due ? n : paid);
        EXPECT_EQ(gm.life_Health->text, "CASH: " + std::to_string(due ? 0 : fee));
    }
}

TEST_P(MissionFlowEntryFee, OneShortOfTheFeeBlocksTheMission) {
    const int n = GetParam();
    const int fee = kFee[n];
    store().set_int(keys::health_Index, fee - 1);
    store().set_int(keys::level_played, n - 1);
    Game_Manager& gm = mission({.current_Level = n + 1});
    frame();

    EXPECT_FALSE(gm.isPlaying);
    EXPECT_TRUE(gm.Alert->active_self());
    EXPECT_EQ(store().get_int(keys::health_Index), fee - 1);
    EXPECT_EQ(store().get_int(keys::level_played), n - 1);
    run_game_seconds(2.0);
    EXPECT_FALSE(gm.gamePlay->active_self()) << "a blocked mission must not open its controls";
    EXPECT_FALSE(gm.joyStick->active_self());
    EXPECT_EQ(played(kIncreaseSpeedClip), 0u);
}

INSTANTIATE_TEST_SUITE_P(MissionFlowAllMissions, MissionFlowEntryFee, ::testing::Range(1, 22),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Mission" + std::to_string(info.param);
                         });

class MissionFlowLifeCash : public FlowTest {};

TEST_F(MissionFlowLifeCash, ASceneOutsideTheMissionsOnlyStoresTheLifeCashAndNeverBegins) {
    for (int scene : {-1, 0, 1, 23, 40}) {
        SCOPED_TRACE("current_Level " + std::to_string(scene));
        start_process();
        store().set_int(keys::health_Index, 35000);
        store().set_int(keys::level_played, 0);
        Game_Manager& gm = mission({.current_Level = scene});
        gm.life_Health->set_text("untouched");
        frame();
        EXPECT_FALSE(gm.isPlaying);
        EXPECT_FALSE(gm.Alert->active_self());
        EXPECT_EQ(store().get_int(keys::health_Index), 35000);
        EXPECT_EQ(store().get_int(keys::level_played), 0);
        EXPECT_EQ(gm.life_Health->text, "untouched");
        run_game_seconds(2.0);
        EXPECT_FALSE(gm.gamePlay->active_self()) << "the opening must not be scheduled";
        EXPECT_EQ(played(kIncreaseSpeedClip), 0u);
    }
}

TEST_F(MissionFlowLifeCash, FirstRunKeysAreWrittenOnlyWhenAbsent) {
    struct Case {
        const char* name;
        bool has_played;
        int played;
        bool has_health;
        int health;
        int carried_index;  // life cash in memory from an earlier scene of the run
        int scene;
        int expect_played_on_load;
        int expect_health;
    };
    const Case cases[] = {
        // Nothing stored: "level_played" 0 at load, 100000 at start, then mission 1's fee is due.
        {"fresh install, mission 1", false, 0, false, 0, 100000, 2, 0, 90000},
        // Outside the missions nothing is charged, so the first-run life cash stays as written.
        {"fresh install, no mission", false, 0, false, 0, 100000, 1, 0, 100000},
        // The run's own life cash is what gets written when the key is absent.
        {"absent key, carried cash", false, 0, false, 0, 55000, 1, 0, 55000},
        // Stored values are read, never replaced.
        {"stored values", true, 7, true, 12345, 100000, 2, 7, 12345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_process();
        Game_Manager::index = c.carried_index;
        if (c.has_played) store().set_int(keys::level_played, c.played);
        if (c.has_health) store().set_int(keys::health_Index, c.health);
        Game_Manager& gm = mission({.current_Level = c.scene});
        // on_load has run, on_start has not.
        ASSERT_TRUE(store().has(keys::level_played));
        EXPECT_EQ(store().get_int(keys::level_played), c.expect_played_on_load);
        EXPECT_EQ(gm.level_played, c.expect_played_on_load);
        EXPECT_EQ(store().has(keys::health_Index), c.has_health);
        frame();
        EXPECT_EQ(store().get_int(keys::health_Index), c.expect_health);
        EXPECT_EQ(Game_Manager::index, c.expect_health);
    }
}

TEST_F(MissionFlowLifeCash, AddMoneyRaisesTheCashInMemoryAndStoresNothing) {
    store().set_int(keys::health_Index, 30000);
    store().set_int(keys::level_played, 1);
    Game_Manager& gm = mission({.current_Level = 2});
    frame();
    ASSERT_EQ(Game_Manager::index, 30000);

    gm.addmoney10000();
    EXPECT_EQ(Game_Manager::index, 40000);
    EXPECT_EQ(gm.add_health_val, 40000);
    EXPECT_EQ(store().get_int(keys::health_Index), 30000);
    frames(10);
    EXPECT_EQ(store().get_int(keys::health_Index), 30000);
    EXPECT_FALSE(gm.loading->active_self()) << "no reload";
}

// Grants reload the mission through the loader, so these run on the scene list.
class MissionFlowLifeCashGrant : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        add_scene_list();
    }
    // Loads scene `index` and runs its first frame; the live manager.
    Game_Manager& load(int index) {
        engine().scenes().load_now(index);
        frame();
        return *Game_Manager::instance;
    }
    // Runs until the loader has put its screen away after a reload.
    void finish_reload() {
        ASSERT_TRUE(run_until([&] {
            return !engine().scenes().loading() && !world().find_active("LoadingScreen");
        })) << "the reload never finished";
        frame();
    }
};

TEST_F(MissionFlowLifeCashGrant, BonusAddsTheMissionsFeeThenTheReloadedMissionChargesItAgain) {
    struct Case {
        int scene;
        int fee;
    };
    // Missions 1, 2, 3, 11 and 21.
    const Case cases[] = {{2, 10000}, {3, 10000}, {4, 20000}, {12, 100000}, {22, 200000}};
    for (const Case& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(c.scene));
        start_process();
        add_scene_list();
        store().set_int(keys::health_Index, 5000);
        store().set_int(keys::level_played, c.scene - 2);
        Game_Manager* gm = &load(c.scene);
        ASSERT_TRUE(gm->Alert->active_self());

        gm->bonus_health_granted();
        EXPECT_EQ(Game_Manager::index, 5000 + c.fee);
        EXPECT_EQ(store().get_int(keys::health_Index), 5000 + c.fee);
        EXPECT_FALSE(gm->Alert->active_self());
        EXPECT_TRUE(gm->loading->active_self());
        EXPECT_EQ(sliderMgr::levelIndex, c.scene);

        finish_reload();
        gm = Game_Manager::instance;
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(engine().scenes().active_index(), c.scene);
        EXPECT_TRUE(gm->isPlaying);
        EXPECT_EQ(Game_Manager::index, 5000) << "the mission begins with the cash held before the grant";
        EXPECT_EQ(store().get_int(keys::level_played), c.scene - 1);
    }
}

TEST_F(MissionFlowLifeCashGrant, BonusOutsideTheMissionsAddsNothing) {
    for (int level : {1, 23}) {
        SCOPED_TRACE("current_Level " + std::to_string(level));
        start_process();
        add_scene_list();
        build_scene = [level](td::World& w, int) {
            MissionOptions o;
            o.current_Level = level;
            build_mission(w, o);
        };
        store().set_int(keys::health_Index, 5000);
        Game_Manager& gm = load(2);
        gm.bonus_health_granted();
        EXPECT_EQ(Game_Manager::index, 5000);
        EXPECT_EQ(store().get_int(keys::health_Index), 5000);
    }
}

TEST_F(MissionFlowLifeCashGrant, BundlesReplaceTheLifeCashEvenWhenItWasHigher) {
    struct Case {
        const char* op;
        int amount;
        int held;
        int paid;
        int after_reload;
    };
    const Case cases[] = {
        // Mission 1 already paid: the reload is free.
        {"inap_player_Health_granted", 40000, 150000, 1, 40000},
        {"inap_player_Health_granted2", 100000, 150000, 1, 100000},
        {"inap_player_Health_granted2", 100000, 250000, 1, 100000},
        // Mission 1 blocked: the reloaded mission charges its 10000 from the bundle.
        {"inap_player_Health_granted", 40000, 5000, 0, 30000},
        {"inap_player_Health_granted2", 100000, 5000, 0, 90000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " with " + std::to_string(c.held));
        start_process();
        add_scene_list();
        store().set_int(keys::health_Index, c.held);
        store().set_int(keys::level_played, c.paid);
        Game_Manager& gm = load(2);

        const td::OpInfo* op = gm.class_info().find_op(c.op);
        ASSERT_NE(op, nullptr);
        op->invoke(gm, td::Arg::none());
        EXPECT_EQ(Game_Manager::index, c.amount);
        EXPECT_EQ(store().get_int(keys::health_Index), c.amount);
        EXPECT_FALSE(gm.Alert->active_self());
        EXPECT_TRUE(gm.loading->active_self());

        finish_reload();
        EXPECT_EQ(Game_Manager::index, c.after_reload);
        EXPECT_TRUE(Game_Manager::instance->isPlaying);
    }
}

}  // namespace
}  // namespace game::test
