// The tools' engine: the game's engine (game/core/game_engine.h) with the demo classes, the store
// of a data dir and the scene list, so every subcommand builds the same one.
#include "harness/runtime_setup.h"

#include <cstdlib>
#include <ostream>

#include "engine/scene/scene_file.h"
#include "game/core/game_classes.h"
#include "game/core/game_engine.h"
#include "game/core/shared_state.h"
#include "harness/demo_components.h"

namespace touchdown {

namespace fs = std::filesystem;

namespace {
const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}
}  // namespace

fs::path default_content_dir() {
    if (const char* c = env("TOUCHDOWN_CONTENT_DIR")) return c;
    return game::built_in_content_dir();
}

fs::path store_file(const fs::path& data_dir) {
    return data_dir / "store.dat";
}

void register_all_classes() {
    game::register_engine_module_classes();
    register_demo_classes();
    game::register_game_classes();
}

std::unique_ptr<td::Engine> make_engine(const Options& options, td::LogSink log) {
    register_all_classes();
    // A new engine stands for a new process: the game's class-wide values start over.
    game::reset_shared_state();
    auto engine = std::make_unique<td::Engine>();
    // Systems first: components find them when the first scene loads.
    game::add_game_systems(*engine, options.content_dir);
    if (options.attach_store && !options.data_dir.empty())
        engine->set_store(td::SettingsStore::open(store_file(options.data_dir), std::move(log)));
    if (options.load_scene_list)
        for (auto& def : td::load_scene_list(options.content_dir)) engine->scenes().add(std::move(def));
    return engine;
}

std::unique_ptr<td::Engine> make_tool_engine(const Options& options, std::ostream& err) {
    // The store logs only while loading and when a save fails; after opening only the latter is left.
    auto opened = std::make_shared<bool>(false);
    auto engine = make_engine(options, [&err, opened](std::string_view line) {
        if (!*opened) err << line << "\n";
    });
    *opened = true;
    return engine;
}

std::unique_ptr<td::Engine> make_headless_engine(bool with_scene_list) {
    Options options;
    options.content_dir = default_content_dir();
    options.attach_store = false;
    options.load_scene_list = with_scene_list;
    return make_engine(options);
}

}  // namespace touchdown
