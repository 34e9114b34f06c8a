// `touchdown shot`: one frame of a scene rendered offscreen to a PNG, after an optional scenario
// script, a number of frames and, with --bot, the bot flying them. For tests, docs and bug reports;
// it runs on a store of its own and needs no display.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

#include "harness/runtime_setup.h"

namespace td {
class Engine;
namespace frontend {
struct Image;
}
}  // namespace td

namespace touchdown {

struct ShotConfig {
    std::string scene;             // index or name from the scene list
    std::filesystem::path script;  // a scenario file run first (optional)
    int frames = 1;                // frames run after the script
    bool bot = false;              // the bot flies those frames
    int width = 1280;
    int height = 720;
    float render_scale = 1.0f;  // of the 3D view (render_scale.h)
    std::filesystem::path out;
};

// Renders what `engine` holds now, offscreen at `width` x `height`, with the looks of the content
// folder, the 3D view at `render_scale`. Throws td::frontend::WindowError or std::runtime_error with
// a one-line message.
td::frontend::Image render_offscreen(td::Engine& engine, int width, int height,
                                     const std::filesystem::path& content_dir = default_content_dir(),
                                     float render_scale = 1.0f);

// Parses "WxH" (each 16..4096); false when it is not that.
bool parse_size(const std::string& text, int& width, int& height);

// Loads the scene (or runs the script, which starts in it unless it names its own start), then runs
// the frames, the bot flying them if asked. 0 when ready, 2 for a bad scene, script or bot scene.
int prepare_shot(td::Engine& engine, const ShotConfig& config, std::ostream& out, std::ostream& err);

int shot_command(const Options& options, const ShotConfig& config, std::ostream& out, std::ostream& err);

}  // namespace touchdown
