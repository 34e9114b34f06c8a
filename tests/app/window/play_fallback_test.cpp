// `touchdown play` where no display opens: one line says so, the bot plays headless, and the
// player's own data directory is left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "apps/touchdown/cli.h"
#include "frontend_fixture.h"

namespace {

TEST(PlayWithoutDisplay, SaysSoInOneLineAndPlaysHeadlessOnAStoreOfItsOwn) {
    fe_test::TempDir player;
    // The test runs with SDL's offscreen driver only: there is no display to open.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("TOUCHDOWN_DATA_DIR", player.path().c_str(), 1);
    std::ostringstream out, err;
    const char* argv[] = {"touchdown", "play", "--json"};
    touchdown::run_cli(3, argv, out, err);  // its exit code says how far the bot got
    unsetenv("TOUCHDOWN_DATA_DIR");
    const std::string message = err.str();
    ASSERT_FALSE(message.empty());
    EXPECT_NE(message.find("no display"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "more than one line: " << message;
    EXPECT_NE(out.str().find("\"missions\""), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"complete\""), std::string::npos) << out.str();
    EXPECT_TRUE(std::filesystem::is_empty(player.path())) << "the player's store was touched";
}

TEST(PlayWithoutDisplay, ARecordingIsRefusedWithoutPlayingOrWriting) {
    fe_test::TempDir player;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("TOUCHDOWN_DATA_DIR", player.path().c_str(), 1);
    const std::string file = (player.path() / "game.replay").string();
    std::ostringstream out, err;
    const char* argv[] = {"touchdown", "play", "--record", file.c_str()};
    const int code = touchdown::run_cli(4, argv, out, err);
    unsetenv("TOUCHDOWN_DATA_DIR");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err.str(), "play: no display could be opened\nplay: nothing was recorded to " + file +
                             " without a window\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(std::filesystem::is_empty(player.path())) << "something was written";
}

}  // namespace
