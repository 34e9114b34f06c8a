// A window command run in-process (as here, in a test program that sits beside the window program
// in the build folder) never replaces its host process: shot fails in one line and writes nothing,
// a windowed play says why in one line and plays headless on a store of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/app/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace touchdown {
namespace {

namespace fs = std::filesystem;

std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(WindowCommandsInProcess, ShotFailsInOneLineAndWritesNothing) {
    const td::test::TempDir temp{"td-window-program"};
    const fs::path png = temp / "x.png";
    // A scene the window program would refuse with exit 2, so this test fails even where only the
    // exit code of a replaced process is seen.
    const CliResult r = run_cli_args(
        {"shot", "no-such-scene", "--out", png.string(), "--content", TOUCHDOWN_SAMPLE_CONTENT_DIR});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    EXPECT_TRUE(r.err.starts_with("shot: ")) << r.err;
    EXPECT_FALSE(fs::exists(png));
}

TEST(WindowCommandsInProcess, PlaySaysWhyInOneLineAndGoesHeadlessOffThePlayersStore) {
    const td::test::TempDir temp{"td-window-program"};
    const fs::path player = temp / "player";
    const char* was = std::getenv("TOUCHDOWN_DATA_DIR");
    const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
    ::setenv("TOUCHDOWN_DATA_DIR", player.c_str(), 1);
    // The sample content has no missions: the headless campaign ends at once.
    const CliResult r = run_cli_args({"play", "--content", TOUCHDOWN_SAMPLE_CONTENT_DIR});
    if (saved)
        ::setenv("TOUCHDOWN_DATA_DIR", saved->c_str(), 1);
    else
        ::unsetenv("TOUCHDOWN_DATA_DIR");
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_TRUE(first.starts_with("play: ")) << r.err;
    EXPECT_TRUE(first.ends_with("; playing headless on a store of its own")) << r.err;
    EXPECT_EQ(r.err.find("window", first.size()), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(player)) << "a headless play touched the player's folder";
}

}  // namespace
}  // namespace touchdown
