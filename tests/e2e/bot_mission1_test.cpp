// The bot pilot flies mission 1 of the shipped content end to end, through touches only: every
// aircraft number the store offers completes it with all four checkpoint sprites, the same flight
// twice ends in the same place on the same frame, and the `fly` subcommand reports it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "apps/touchdown/cli.h"
#include "game/core/shared_state.h"
#include "harness/bot.h"
#include "harness/runtime_setup.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class BotMission1 : public ::testing::Test {
  protected:
    void SetUp() override { game::reset_shared_state(); }

    // A data dir of its own for each flight, so no run sees another's progress.
    touchdown::Options options(const std::string& name) const {
        const fs::path data = dir_ / name;
        fs::create_directories(data);
        return touchdown::Options{.data_dir = data,
                                  .content_dir = touchdown::default_content_dir(),
                                  .attach_store = true,
                                  .load_scene_list = true};
    }

    const td::test::TempDir dir_{"td-bot-test"};
};

class BotMission1Aircraft : public BotMission1, public ::testing::WithParamInterface<int> {};

TEST_P(BotMission1Aircraft, CompletesWithAllSpritesAndThreeStars) {
    const int aircraft = GetParam();
    const auto r = touchdown::fly_mission(options("a" + std::to_string(aircraft)), 1, aircraft);
    EXPECT_TRUE(r.complete) << r.reason;
    EXPECT_EQ(r.sprites, 4);
    EXPECT_EQ(r.stars, 3);
    // Four sprites pay 10000 coins; the life cash is 100000, less the 10000 fee, plus the 50000 bonus.
    EXPECT_EQ(r.coins, 10000);
    EXPECT_EQ(r.life_cash, 140000);
    // It stopped on the runway (the floor height), not somewhere in the air.
    EXPECT_FLOAT_EQ(r.final_position.y, 2.0f);
    EXPECT_GT(r.frames, 0u);
}

INSTANTIATE_TEST_SUITE_P(StoreAircraft, BotMission1Aircraft, ::testing::Values(0, 1, 2, 3, 4));

TEST_F(BotMission1, SameFlightTwiceIsBitIdentical) {
    const auto a = touchdown::fly_mission(options("first"), 1, 2);
    const auto b = touchdown::fly_mission(options("second"), 1, 2);
    ASSERT_TRUE(a.complete) << a.reason;
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.final_position.x, b.final_position.x);
    EXPECT_EQ(a.final_position.y, b.final_position.y);
    EXPECT_EQ(a.final_position.z, b.final_position.z);
    EXPECT_EQ(a.game_seconds, b.game_seconds);
}

TEST_F(BotMission1, TimeLimitCountsAsFailure) {
    const auto r = touchdown::fly_mission(options("short"), 1, 0, touchdown::FlyConfig{.time_limit = 20.0});
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_LE(r.game_seconds, 20.1);
    EXPECT_LT(r.sprites, 4);
}

TEST_F(BotMission1, FlyCommandPrintsOneJsonObject) {
    const std::string data = (dir_ / "cli").string();
    fs::create_directories(data);
    const char* argv[] = {"touchdown", "fly", "1", "--aircraft", "3", "--data-dir", data.c_str(), "--json"};
    std::ostringstream out, err;
    ASSERT_EQ(touchdown::run_cli(8, argv, out, err), 0) << err.str();
    std::istringstream lines(out.str());
    std::string line, extra;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_FALSE(std::getline(lines, extra)) << "more than one line: " << extra;
    const auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j.size(), 12u) << "mission 1 is not timed, so no time_left";
    EXPECT_EQ(j.at("mission"), 1);
    EXPECT_EQ(j.at("aircraft"), 3);
    EXPECT_EQ(j.at("outcome"), "complete");
    EXPECT_EQ(j.at("reason"), "");
    EXPECT_EQ(j.at("route_alerts"), 0);
    EXPECT_EQ(j.at("refuels"), 1) << "the tutorial's tank runs low once";
    EXPECT_EQ(j.at("stars"), 3);
    EXPECT_EQ(j.at("sprites"), 4);
    EXPECT_EQ(j.at("coins"), 10000);
    EXPECT_EQ(j.at("life_cash"), 140000);
    EXPECT_GT(j.at("game_seconds").get<double>(), 0.0);
    EXPECT_GT(j.at("frames").get<int>(), 0);
}

TEST_F(BotMission1, FlyCommandRejectsBadArguments) {
    struct Case {
        std::vector<const char*> args;
    };
    const Case cases[] = {
        {{"touchdown", "fly"}},
        {{"touchdown", "fly", "0"}},
        {{"touchdown", "fly", "22"}},
        {{"touchdown", "fly", "one"}},
        {{"touchdown", "fly", "1", "--aircraft", "7"}},
        {{"touchdown", "fly", "1", "--aircraft"}},
        {{"touchdown", "fly", "1", "--speed", "2"}},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        const int code = touchdown::run_cli(static_cast<int>(c.args.size()), c.args.data(), out, err);
        EXPECT_NE(code, 0) << c.args.size();
        EXPECT_NE(err.str().find("Usage: touchdown fly"), std::string::npos) << err.str();
    }
}

}  // namespace
