// Shared pieces of the window tests: a temporary data directory, an engine on it, where a widget is
// drawn, and golden-frame comparison (per-pixel tolerance plus a small count of differing pixels,
// the actual frame and a diff picture written beside the build on failure; TOUCHDOWN_UPDATE_GOLDEN=1
// rewrites the goldens).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/touchdown/window.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "frontend/canvas_layout.h"
#include "frontend/image.h"
#include "frontend/renderer.h"
#include "frontend/sdl_platform.h"
#include "frontend/window.h"
#include "harness/runtime_setup.h"
#include "tests/support/temp_dir.h"

namespace fe_test {

namespace fs = std::filesystem;

class TempDir : public td::test::TempDir {
  public:
    TempDir() : td::test::TempDir("td-frontend") {}
};

inline std::unique_ptr<td::Engine> engine_on(const fs::path& data_dir) {
    touchdown::Options options;
    options.data_dir = data_dir;
    options.content_dir = touchdown::default_content_dir();
    return touchdown::make_engine(options, [](std::string_view) {});
}

// A small window that never shows and makes no sound: what every window test drives.
inline touchdown::WindowGameConfig offscreen(bool bot = false, int width = 320, int height = 180) {
    touchdown::WindowGameConfig c;
    c.width = width;
    c.height = height;
    c.offscreen = true;
    c.sound = false;
    c.bot = bot;
    return c;
}

// The desktop platform the window tests run on, and its SDL window's id (for events pushed to it).
inline td::frontend::SdlPlatform& desktop(const touchdown::WindowGame& game) {
    return dynamic_cast<td::frontend::SdlPlatform&>(game.platform());
}
inline unsigned window_id(const touchdown::WindowGame& game) {
    return desktop(game).window().id();
}

// The window rectangle the player sees for the widget on `object` (empty when it is not drawn).
inline td::Rect drawn_rect(const touchdown::WindowGame& game, const td::SceneObject* object) {
    for (const auto& item : game.renderer().layout().items())
        if (item.object == object && item.kind == td::frontend::UiKind::Image)
            return td::frontend::CanvasScaler::fit(game.platform().width(), game.platform().height())
                .to_window(item.rect);
    return {};
}

// A button the scene gives no rectangle, so only the window's layout can place and hit-test it; a
// click sets its label to "clicked". Returns the label.
inline td::Text& add_flowed_button(td::Engine& engine, const std::string& name) {
    td::SceneObject& object = engine.world().create_object(name);
    object.add_component<td::Image>().texture = "button";
    auto& label = object.add_component<td::Text>();
    label.text = "Tap";
    auto& button = object.add_component<td::Button>();
    button.add_binding(td::ButtonEvent::Click, name, "Text", "set_text", "string:clicked");
    button.resolve_bindings();
    return label;
}

// Up to this much difference in a channel counts as the same pixel (rounding in the rasteriser).
constexpr int kChannelTolerance = 10;
// Pixels allowed to differ by more: anti-aliased edges that move by a fraction of a pixel.
constexpr double kDifferingFraction = 0.004;

inline void expect_matches_golden(const td::frontend::Image& actual, const std::string& name) {
    const fs::path golden = fs::path(TOUCHDOWN_GOLDEN_DIR) / (name + ".png");
    const char* update = std::getenv("TOUCHDOWN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        td::frontend::write_png(golden, actual);
        GTEST_SKIP() << "golden rewritten: " << golden;
    }
    ASSERT_TRUE(fs::exists(golden)) << "no golden frame " << golden
                                    << " (run with TOUCHDOWN_UPDATE_GOLDEN=1)";
    const td::frontend::Image expected = td::frontend::read_png(golden);
    const auto diff = td::frontend::compare_images(expected, actual, kChannelTolerance);
    const int allowed = static_cast<int>(kDifferingFraction * actual.width * actual.height);
    if (!diff.same_size || diff.differing > allowed) {
        const fs::path out = fs::path(TOUCHDOWN_GOLDEN_OUT);
        fs::create_directories(out);
        td::frontend::write_png(out / (name + ".actual.png"), actual);
        if (diff.same_size) td::frontend::write_png(out / (name + ".diff.png"), diff.picture);
        ADD_FAILURE() << name << ": "
                      << (diff.same_size ? std::to_string(diff.differing) : std::string("size"))
                      << " pixels differ (allowed " << allowed << ", largest channel difference "
                      << diff.max_delta << "); actual and diff written to " << out;
    }
}

}  // namespace fe_test
