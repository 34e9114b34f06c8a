// The same shaders, with only their version line changed, build and draw on an OpenGL ES 3.0
// context: what a browser or phone build of the renderer needs.
#include <gtest/gtest.h>

#include "apps/touchdown/shot.h"
#include "apps/touchdown/window.h"
#include "engine/ui/immediate_gui.h"
#include "frontend/font.h"
#include "frontend/renderer.h"
#include "frontend/window.h"
#include "frontend_fixture.h"

namespace {

// Draws `scene` at its start on an ES context and compares it with desktop GL's frame.
void draws_on_es(const char* scene) {
    fe_test::TempDir dir;
    auto engine = fe_test::engine_on(dir.path());
    touchdown::ShotConfig shot;
    shot.scene = scene;
    shot.frames = 60;
    std::ostringstream out, err;
    ASSERT_EQ(touchdown::prepare_shot(*engine, shot, out, err), 0) << err.str();

    td::frontend::WindowConfig config;
    config.width = 160;
    config.height = 90;
    config.offscreen = true;
    config.gles = true;
    std::unique_ptr<td::frontend::Window> window;
    try {
        window = std::make_unique<td::frontend::Window>(config);
    } catch (const td::frontend::WindowError& e) {
        GTEST_SKIP() << e.what();
    }
    td::frontend::Font font(TOUCHDOWN_FONT_FILE);
    td::frontend::Renderer renderer(
        font,
        td::frontend::LookTable::load(td::frontend::LookTable::file_in(touchdown::default_content_dir())),
        td::frontend::ShaderDialect::Es300);
    touchdown::show_joystick_pad(renderer);  // as the desktop shot below draws it
    renderer.render(engine->world(), engine->system<td::ImmediateGui>()->draw_list(), 160, 90, 60);
    const auto picture = renderer.read_pixels(160, 90);
    EXPECT_GT(renderer.stats().instances, 10);
    // The sky at the top and the ground at the bottom are drawn, not left black.
    const std::uint8_t* sky = picture.pixel(80, 2);
    const std::uint8_t* ground = picture.pixel(80, 60);
    EXPECT_GT(sky[2], 150);
    EXPECT_GT(int(ground[0]) + ground[1] + ground[2], 60);
    // And the same frame as desktop GL draws, within rounding.
    const auto desktop = touchdown::render_offscreen(*engine, 160, 90);
    const auto diff = td::frontend::compare_images(desktop, picture, fe_test::kChannelTolerance);
    EXPECT_LT(diff.differing, 160 * 90 / 50);
}

TEST(GlesRenderer, MissionOneDrawsOnAnEsContext) {
    draws_on_es("2");
}

TEST(GlesRenderer, AMissionWithItsOwnSkyAndTerrainDrawsOnAnEsContext) {
    draws_on_es("3");  // mission 2: clouds, a low sun and a terrain grid
}

}  // namespace
