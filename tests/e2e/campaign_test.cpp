// The campaign end to end: from a fresh install through the menu by taps into every mission and
// back, paying each fee and earning what is missing. It fails when any mission cannot be reached
// or completed (a soft-lock), and when the books of the economy do not balance against the store.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <numeric>
#include <sstream>

#include "apps/touchdown/cli.h"
#include "engine/runtime/engine.h"
#include "game/menu/Menu_Manager.h"
#include "harness/campaign.h"
#include "harness/runtime_setup.h"

namespace touchdown {
namespace {

std::unique_ptr<td::Engine> memory_engine() {
    Options options;
    options.content_dir = default_content_dir();
    options.attach_store = false;
    return make_engine(options, [](std::string_view) {});
}

// Every life cash and coin the store holds at the end is accounted for by the run's books.
void expect_books_balance(const CampaignResult& r) {
    const auto& e = r.economy;
    EXPECT_EQ(r.life_cash, 40000 + e.mission_life + e.bonus_life + e.video_life + e.page_life - e.fees_paid);
    EXPECT_EQ(r.coins, 5000 + e.mission_coins + e.page_coins + e.video_coins - e.coins_spent);
}

TEST(Campaign, AFreshInstallReachesAndCompletesEveryMissionByTaps) {
    auto engine = memory_engine();
    const CampaignResult r = run_campaign(*engine, CampaignConfig{});
    ASSERT_TRUE(r.complete) << r.stopped;
    ASSERT_EQ(r.missions.size(), 21u);
    for (const auto& m : r.missions) {
        SCOPED_TRACE(m.mission);
        EXPECT_EQ(m.outcome, "complete") << m.reason;
        EXPECT_GE(m.stars, 1);
        EXPECT_GE(m.aircraft, 0);
    }
    EXPECT_EQ(r.unlocked, 22);
    EXPECT_EQ(r.economy.fees, 21);
    int fees = 0;
    for (int n = 1; n <= 21; ++n) fees += game::Menu_Manager::entry_fee(n);
    EXPECT_EQ(r.economy.fees_paid, fees);
    expect_books_balance(r);
    // The fees outgrow what missions pay, so the run had to earn through the game's offers.
    EXPECT_EQ(r.economy.page_visits, 5);
    EXPECT_GT(r.economy.bonus_waits, 0);
    EXPECT_FALSE(r.economy.aircraft_bought.empty());
    EXPECT_GT(r.taps, 0);
    // Every button on the road, the mission panels' included, was tapped where it is shown.
    EXPECT_EQ(r.pressed_without_rectangle, std::vector<std::string>{});
}

// Short runs from a store set up so that the first fee must be earned, each through the offer
// the campaign takes first in that state.
struct EarnCase {
    const char* name;
    int life;
    bool pages_claimed;
    int page_visits, videos, bonus_waits;
};

class CampaignEarning : public ::testing::TestWithParam<EarnCase> {};

TEST_P(CampaignEarning, TheFirstFeeIsEarnedThroughTheGamesOffers) {
    const EarnCase& c = GetParam();
    auto engine = memory_engine();
    auto& store = engine->store();
    store.set_int("health_Index", c.life);
    if (c.pages_claimed)
        for (const char* key :
             {"7HiddenButton", "1HiddenButton", "1HiddenButton1", "1HiddenButton2", "1HiddenButton3"})
            store.set_int(key, 1);
    CampaignConfig config;
    config.last_mission = 1;
    const CampaignResult r = run_campaign(*engine, config);
    ASSERT_TRUE(r.complete) << r.stopped;
    EXPECT_EQ(r.economy.page_visits, c.page_visits);
    EXPECT_EQ(r.economy.videos, c.videos);
    EXPECT_EQ(r.economy.bonus_waits, c.bonus_waits);
    EXPECT_EQ(r.economy.fees_paid, 10000);
}

INSTANTIATE_TEST_SUITE_P(Cases, CampaignEarning,
                         ::testing::Values(EarnCase{"pages_first", 0, false, 5, 0, 0},
                                           EarnCase{"a_video_for_the_last_ten_thousand", 0, true, 0, 1, 0},
                                           EarnCase{"a_bonus_wait_for_more", -50000, true, 0, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Campaign, PrintsATableAndTheSameAsJson) {
    auto engine = memory_engine();
    CampaignConfig config;
    config.last_mission = 2;
    const CampaignResult r = run_campaign(*engine, config);
    ASSERT_TRUE(r.complete) << r.stopped;
    std::ostringstream text, json;
    print_campaign(r, false, text);
    print_campaign(r, true, json);
    EXPECT_NE(text.str().find("campaign complete"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("economy: fees 2 paid 20000"), std::string::npos) << text.str();
    const auto doc = nlohmann::json::parse(json.str());
    ASSERT_EQ(doc["missions"].size(), 2u);
    EXPECT_EQ(doc["missions"][1]["mission"], 2);
    EXPECT_EQ(doc["missions"][1]["outcome"], "complete");
    EXPECT_EQ(doc["missions"][1]["coins"], r.missions[1].coins);
    EXPECT_EQ(doc["economy"]["fees_paid"], 20000);
    EXPECT_EQ(doc["complete"], true);
}

TEST(Campaign, AFlightThatKeepsFailingWithABoughtAircraftIsTriedAgainWithAircraftZero) {
    auto engine = memory_engine();
    engine->store().set_int("p_Cash", 15000);
    CampaignConfig config;
    config.last_mission = 1;
    config.attempts = 1;
    config.mission_time_limit = 3.0;  // no flight ends this soon
    const CampaignResult r = run_campaign(*engine, config);
    EXPECT_FALSE(r.complete);
    ASSERT_EQ(r.missions.size(), 1u);
    EXPECT_EQ(r.economy.aircraft_bought, std::vector<int>{1});
    EXPECT_EQ(r.missions[0].aircraft, 0);
    EXPECT_EQ(r.missions[0].attempts, 2);
    EXPECT_EQ(r.missions[0].outcome, "unfinished");
    // The fee was paid once; the second start had none due.
    EXPECT_EQ(r.economy.fees, 1);
    EXPECT_EQ(r.stopped, "mission 1: not finished within the time limit");
}

TEST(Campaign, TheSameRunTwiceGivesTheSameOutcomeFrameForFrame) {
    CampaignConfig config;
    config.last_mission = 2;
    auto first = memory_engine();
    const CampaignResult a = run_campaign(*first, config);
    first.reset();
    auto second = memory_engine();
    const CampaignResult b = run_campaign(*second, config);
    ASSERT_TRUE(a.complete) << a.stopped;
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.coins, b.coins);
    EXPECT_EQ(a.life_cash, b.life_cash);
    ASSERT_EQ(a.missions.size(), b.missions.size());
    for (std::size_t i = 0; i < a.missions.size(); ++i) EXPECT_EQ(a.missions[i].frames, b.missions[i].frames);
}

TEST(Campaign, TheSubcommandRejectsAnUnknownArgumentWithItsUsageLine) {
    const char* argv[] = {"touchdown", "campaign", "--fast"};
    std::ostringstream out, err;
    EXPECT_NE(run_cli(3, argv, out, err), 0);
    EXPECT_NE((out.str() + err.str()).find("Usage: touchdown campaign"), std::string::npos)
        << out.str() << err.str();
}

}  // namespace
}  // namespace touchdown
