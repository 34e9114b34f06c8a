// Golden frames: known scenes rendered offscreen at a small size and compared with the pictures
// under tests/golden/. A change that moves what the player sees fails here with a diff picture.
#include <sstream>

#include "apps/touchdown/shot.h"
#include "frontend_fixture.h"

namespace {

struct GoldenCase {
    const char* name;
    const char* scene;
    const char* script;  // under tests/golden/, or ""
    int frames;
    bool bot;
};

class GoldenFrames : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenFrames, MatchTheStoredPicture) {
    const GoldenCase& c = GetParam();
    fe_test::TempDir dir;
    auto engine = fe_test::engine_on(dir.path());
    touchdown::ShotConfig shot;
    shot.scene = c.scene;
    if (*c.script) shot.script = std::filesystem::path(TOUCHDOWN_GOLDEN_DIR) / c.script;
    shot.frames = c.frames;
    shot.bot = c.bot;
    std::ostringstream out, err;
    ASSERT_EQ(touchdown::prepare_shot(*engine, shot, out, err), 0) << err.str();
    fe_test::expect_matches_golden(touchdown::render_offscreen(*engine, 320, 180), c.name);
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenFrames,
                         ::testing::Values(GoldenCase{"startup_splash", "0", "", 30, false},
                                           GoldenCase{"mission1_start", "2", "", 90, false},
                                           GoldenCase{"mission1_in_flight", "2", "", 900, true},
                                           GoldenCase{"complete_panel", "2", "complete_panel.json", 0, false},
                                           GoldenCase{"main_menu", "1", "", 60, false},
                                           GoldenCase{"store_panel", "1", "store_panel.json", 0, false},
                                           GoldenCase{"mission_panel", "1", "mission_panel.json", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
