// Shared pieces of the window tests: a temporary data directory, an engine on it, and golden-frame
// comparison (per-pixel tolerance plus a small count of differing pixels, the actual frame and a
// diff picture written beside the build on failure; TOUCHDOWN_UPDATE_GOLDEN=1 rewrites the goldens).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/touchdown/runtime_setup.h"
#include "apps/touchdown/window.h"
#include "frontend/image.h"

namespace fe_test {

namespace fs = std::filesystem;

class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "td-frontend-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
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
