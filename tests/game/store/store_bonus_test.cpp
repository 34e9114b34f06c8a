// The six-minute life-cash bonus on the device's local clock: its period count (minutes rounded
// half to even, periods cut toward zero), payment and restart, the clock set back, the check
// that runs by itself in the menu with its countdown label, and "lastTime" texts it cannot read.
#include <climits>
#include <limits>

#include "tests/game/store/store_fixture.h"

namespace game::test {
namespace {

struct PeriodCase {
    double seconds;
    long long periods;
};

TEST(StoreBonusPeriods, MinutesRoundHalfToEvenThenWholePeriodsCutTowardZero) {
    for (const PeriodCase c : {
             PeriodCase{0, 0},
             PeriodCase{269, 0},    // 4.48 min
             PeriodCase{270, 0},    // 4.5 rounds to the even 4
             PeriodCase{329, 0},    // 5 min 29 s
             PeriodCase{330, 1},    // 5.5 rounds to the even 6
             PeriodCase{331, 1},    // 5 min 31 s
             PeriodCase{689, 1},    // 11.48 min
             PeriodCase{690, 2},    // 11.5 rounds to the even 12
             PeriodCase{719, 2},    // 11 min 59 s
             PeriodCase{7200, 20},  // two hours
             PeriodCase{-329, 0},   // a little in the future
             PeriodCase{-600, -1},  // ten minutes in the future
             PeriodCase{-3600, -10},
         })
        EXPECT_EQ(Store_Manager::bonus_periods(c.seconds), c.periods) << c.seconds;
    // Spans beyond any clock still count as long waits, not as wrapped numbers.
    EXPECT_GT(Store_Manager::bonus_periods(1e300), 0);
    EXPECT_EQ(Store_Manager::bonus_periods(std::numeric_limits<double>::quiet_NaN()), 0);
}

using StoreBonus = StoreTest;

TEST_F(StoreBonus, PaysByElapsedPeriodsAtMostThreeAndRestartsTheClock) {
    struct Case {
        double wait;
        int paid;
    };
    for (const Case c : {Case{329, 0}, Case{331, 10000}, Case{719, 20000}, Case{7200, 30000},
                         Case{-600, 10000}, Case{-300, 0}}) {
        SCOPED_TRACE(c.wait);
        TearDown();
        SetUp();
        auto& s = open_store();
        device().advance_clock(c.wait);
        s.caluculate_Time_for_bonus();
        EXPECT_EQ(store().get_int("health_Index"), 40000 + c.paid);
        EXPECT_EQ(text("StorePanel/Life"), std::to_string(40000 + c.paid));
        td::LocalDateTime expected = kNoon;
        if (c.paid)
            expected = td::from_epoch_seconds(td::to_epoch_seconds(kNoon) + static_cast<long long>(c.wait));
        EXPECT_EQ(store().get_string("lastTime"), td::format_date_time(expected));
        // A check right after a payment pays nothing.
        s.caluculate_Time_for_bonus();
        EXPECT_EQ(store().get_int("health_Index"), 40000 + c.paid);
    }
}

TEST_F(StoreBonus, TheLastPaymentTimeSurvivesAMenuReload) {
    open_store();
    device().advance_clock(200);
    TearDown();
    SetUp();
    store().set_string("lastTime", "12/23/2026 11:50:00");
    auto& s = open_store();
    s.caluculate_Time_for_bonus();
    EXPECT_EQ(store().get_int("health_Index"), 50000);
}

TEST_F(StoreBonus, TheBonusArrivesByItselfInTheMenuAndTheLabelCountsDown) {
    auto& s = open_store();
    EXPECT_EQ(text("StorePanel/BonusTimer"), "05:30");
    device().advance_clock(100);
    frames(1);
    EXPECT_EQ(text("StorePanel/BonusTimer"), "03:50");
    EXPECT_DOUBLE_EQ(s.seconds_to_bonus(), 230.0);
    device().advance_clock(231);
    seconds(1.1);
    EXPECT_EQ(store().get_int("health_Index"), 50000);
    EXPECT_EQ(text("StorePanel/Life"), "50000");
    EXPECT_EQ(text("StorePanel/BonusTimer"), "05:30");
}

TEST_F(StoreBonus, AnUnreadableLastTimeRestartsTheClockWithoutPaying) {
    for (const char* bad : {"garbage", "", "13/45/2026 99:00:00", "2026-12-23T12:00:00"}) {
        SCOPED_TRACE(bad);
        TearDown();
        SetUp();
        store().set_string("lastTime", bad);
        auto& s = open_store();
        EXPECT_EQ(store().get_string("lastTime"), "12/23/2026 12:00:00");
        s.caluculate_Time_for_bonus();
        EXPECT_EQ(store().get_int("health_Index"), 40000);
        device().advance_clock(360);
        s.caluculate_Time_for_bonus();
        EXPECT_EQ(store().get_int("health_Index"), 50000);
    }
    // The key holding a number instead of a text is read the same way.
    TearDown();
    SetUp();
    store().set_int("lastTime", 5);
    open_store();
    EXPECT_EQ(store().get_string("lastTime"), "12/23/2026 12:00:00");
}

TEST_F(StoreBonus, LifeBelowTenThousandShowsNoneAndTheOfferUntilTheNextGrant) {
    store().set_int("health_Index", 5000);
    auto& s = open_store();
    EXPECT_EQ(text("StorePanel/Life"), "0");
    EXPECT_TRUE(shown("LifeOffer"));
    EXPECT_EQ(store().get_int("health_Index"), 5000);
    s.reward_life();
    EXPECT_EQ(store().get_int("health_Index"), 10000);
    EXPECT_FALSE(shown("LifeOffer"));
    EXPECT_EQ(text("StorePanel/Life"), "10000");
}

TEST_F(StoreBonus, GrantsThatSpendEverythingOpenTheOfferAndBalancesSaturate) {
    auto& s = open_store();
    s.Update_Life(-40000);
    EXPECT_EQ(store().get_int("health_Index"), 0);
    EXPECT_TRUE(shown("LifeOffer"));
    s.Update_Life(10000);
    EXPECT_FALSE(shown("LifeOffer"));
    s.Update_Life(INT_MAX);
    EXPECT_EQ(store().get_int("health_Index"), INT_MAX);
    s.Update_Cash(INT_MAX);
    s.Update_Cash(INT_MAX);
    EXPECT_EQ(store().get_int("p_Cash"), INT_MAX);
}

}  // namespace
}  // namespace game::test
