// The main job end to end: from the start-up scene through the menu into mission 1, flown by the
// bot, and back to the menu through the complete panel's Continue button.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/touchdown/play.h"
#include "engine/storage/settings_store.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(Play, FromStartUpThroughMissionOneAndBackToTheMenu) {
    const td::test::TempDir temp{"td-play"};
    const fs::path& dir = temp.path();
    touchdown::Options options;
    options.data_dir = dir;
    options.content_dir = touchdown::default_content_dir();
    touchdown::PlayConfig config;
    config.json = true;
    config.last_mission = 1;
    std::ostringstream out, err;
    const int code = touchdown::play_game(options, config, out, err);
    EXPECT_EQ(code, 0) << err.str();
    const auto doc = nlohmann::json::parse(out.str());
    ASSERT_GE(doc["missions"].size(), 1u) << out.str();
    const auto& first = doc["missions"][0];
    EXPECT_EQ(first["mission"], 1);
    EXPECT_EQ(first["outcome"], "complete");
    EXPECT_EQ(first["sprites"], 4);
    EXPECT_EQ(first["stars"], 3);
    EXPECT_EQ(first["coins_earned"], 10000);

    // The progress is on disk: mission 2 unlocked, the coins paid.
    auto store = td::SettingsStore::open(dir / "store.dat");
    EXPECT_EQ(store.get_int("level_Unlocked"), 2);
    EXPECT_EQ(store.get_int("p_Cash"), doc["coins_stored"].get<int>());
    EXPECT_EQ(doc["store_file"], (dir / "store.dat").string());
    EXPECT_GE(store.get_int("p_Cash"), 10000);
}

}  // namespace
