// How the tools put an engine together: the one list of component classes, where the content and
// the store live, and a headless engine with the settings store and the scene list attached.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>

#include "engine/runtime/engine.h"

namespace touchdown {

struct Options {
    std::filesystem::path data_dir;     // holds store.dat; empty: the store lives in memory only
    std::filesystem::path content_dir;  // holds scenes/ and prefabs/
    bool attach_store = true;
    bool load_scene_list = true;
};

// TOUCHDOWN_CONTENT_DIR from the environment, else the one this program was built with.
std::filesystem::path default_content_dir();
std::filesystem::path store_file(const std::filesystem::path& data_dir);

// Registers every component class the game can name in a scene: engine modules, the runner's
// demo classes and the game's own. Safe to call more than once.
void register_all_classes();

// A headless engine: classes registered, engine systems added, the store of `options.data_dir`
// attached (its diagnostics go to `log`, stderr when empty; no data dir: a store in memory) and
// the scene list of
// `options.content_dir` added. Throws td::SceneError when the scene list is unreadable.
std::unique_ptr<td::Engine> make_engine(const Options& options, td::LogSink log = {});

// The engine of a tool run: what opening its store says goes to `err`; a save failing later in
// the run is left to save_for_good, which reports it once at the end.
std::unique_ptr<td::Engine> make_tool_engine(const Options& options, std::ostream& err);

// The engine tests and benchmarks build scenes in: the game's content folder, a store in memory
// only, and no scene list unless asked for.
std::unique_ptr<td::Engine> make_headless_engine(bool with_scene_list = false);

}  // namespace touchdown
