// `touchdown play` through the command line into an offscreen window: the bot's game keeps to a
// store of its own unless --data-dir names one, and a last save that fails fails the command with
// one line naming what was lost. A game the window system ends from inside (by exit(), as Xlib does
// when the display connection breaks) still saves its store and finishes its recording.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "apps/touchdown/window.h"
#include "apps/touchdown/window_program.h"
#include "frontend_fixture.h"
#include "harness/replay.h"
#include "tests/app/cli_runner.h"

namespace {

namespace fs = std::filesystem;
using touchdown::WindowGame;

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The window's play entry, offscreen, small and only as far as mission 1: what is tested is what the
// command line hands it.
int brief_window_play(const touchdown::Options& options, const touchdown::WindowGameConfig& config,
                      std::ostream& out, std::ostream& err) {
    touchdown::WindowGameConfig brief = config;
    brief.offscreen = true;
    brief.sound = false;
    brief.paced = false;
    brief.width = 64;
    brief.height = 36;
    brief.last_mission = 1;
    return touchdown::play_in_window(options, brief, out, err);
}

class WindowPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(touchdown::linked_window(), nullptr);
        linked_ = *touchdown::linked_window();
        touchdown::provide_linked_window(&brief_window_play, linked_.shot);
        if (const char* d = std::getenv("TOUCHDOWN_DATA_DIR")) saved_dir_ = d;
        ::setenv("TOUCHDOWN_DATA_DIR", player.path().c_str(), 1);
    }
    void TearDown() override {
        touchdown::provide_linked_window(linked_.play, linked_.shot);
        if (saved_dir_)
            ::setenv("TOUCHDOWN_DATA_DIR", saved_dir_->c_str(), 1);
        else
            ::unsetenv("TOUCHDOWN_DATA_DIR");
    }

    fe_test::TempDir player;
    fe_test::TempDir other;

  private:
    touchdown::LinkedWindow linked_;
    std::optional<std::string> saved_dir_;
};

TEST_F(WindowPlay, TheBotsGameLeavesThePlayersStoreAsItWas) {
    const fs::path store = touchdown::store_file(player.path());
    {
        // A player who has been to the menu and not yet flown.
        auto s = td::SettingsStore::open(store);
        s.set_int("p_Cash", 5000);
        s.set_int("health_Index", 40000);
        s.set_int("level_Unlocked", 1);
        s.set_int("level_played", 0);
        s.set_string("AdStatus", "true");
    }
    const std::string before = read_bytes(store);

    const auto watched = touchdown::run_cli_args({"play", "--bot"});
    EXPECT_EQ(watched.code, 0) << watched.err;
    EXPECT_NE(watched.out.find("mission 1: complete"), std::string::npos) << watched.out;
    EXPECT_NE(watched.out.find("progress kept in memory only"), std::string::npos) << watched.out;
    EXPECT_EQ(read_bytes(store), before) << "the bot played on the player's store";

    // Named, a folder keeps the bot's progress, and the player's store is still left alone.
    const auto kept = touchdown::run_cli_args({"play", "--bot", "--data-dir", other.path().string()});
    EXPECT_EQ(kept.code, 0) << kept.err;
    EXPECT_EQ(td::SettingsStore::open(touchdown::store_file(other.path())).get_int("level_Unlocked"), 2);
    EXPECT_EQ(read_bytes(store), before);
}

TEST_F(WindowPlay, ALastSaveThatFailsFailsTheCommandNamingWhatWasLost) {
    // A plain file where the data folder's parent should be: nothing can be saved there.
    std::ofstream(other.path() / "blocker") << "x";
    const std::string nowhere = (other.path() / "blocker" / "data").string();
    const auto r = touchdown::run_cli_args({"play", "--bot", "--data-dir", nowhere});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(count_of(r.err, "could not save"), 1u) << r.err;
    EXPECT_EQ(count_of(r.err, "will be written"), 0u) << r.err;
    EXPECT_NE(r.err.find("\"level_Unlocked\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" are lost"), std::string::npos) << r.err;
}

TEST(WindowGameEnd, AGameTheWindowSystemEndsStillSavesAndFinishesItsRecording) {
    // The child re-runs this test from the top in a process of its own; the folder is handed down.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* kHandedDown = "TOUCHDOWN_TEST_EXIT_DIR";
    std::optional<fe_test::TempDir> own;
    fs::path dir;
    if (const char* given = std::getenv(kHandedDown)) {
        dir = given;
    } else {
        own.emplace();
        dir = own->path();
        ::setenv(kHandedDown, dir.c_str(), 1);
    }
    const fs::path recording = dir / "game.replay";
    EXPECT_EXIT(
        {
            auto engine = fe_test::engine_on(dir);
            touchdown::WindowGameConfig config = fe_test::offscreen();
            config.record = recording;
            WindowGame game(*engine, config);
            game.start(1);
            for (int i = 0; i < 30; ++i) {
                game.pump_events();
                game.logic_frame();
            }
            engine->store().set_int("window_test_marker", 7);
            // What Xlib does when the display connection breaks.
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "the window system ended the game");
    ::unsetenv(kHandedDown);

    EXPECT_EQ(td::SettingsStore::open(touchdown::store_file(dir)).get_int("window_test_marker"), 7);
    ASSERT_TRUE(fs::exists(recording)) << "the recording was not finished";
    const touchdown::Replay replay = touchdown::read_replay_file(recording.string());
    EXPECT_EQ(replay.frames.size(), 30u);
    EXPECT_FALSE(replay.recorded_hash.empty());
}

}  // namespace
