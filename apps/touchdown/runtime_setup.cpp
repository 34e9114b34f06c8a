// The runner's engine assembly. Engine modules add their class registration and their systems
// here, in one place, so every subcommand and test builds the same engine.
#include "apps/touchdown/runtime_setup.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "apps/touchdown/demo_components.h"
#include "engine/anim/animation_player.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_file.h"
#include "engine/services/device.h"
#include "engine/services/local_ads.h"
#include "engine/services/localization.h"
#include "engine/ui/canvas.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/placed_buttons.h"
#include "engine/ui/ui_classes.h"
#include "game/core/game_classes.h"
#include "game/core/shared_state.h"

#ifndef TOUCHDOWN_CONTENT_DIR
#error "TOUCHDOWN_CONTENT_DIR must name the content folder"
#endif

namespace touchdown {

namespace fs = std::filesystem;

namespace {
// Builds an engine from options: classes are registered and shared game state is reset, then
// systems are added, audio clips loaded, and the store and scene list attached if asked for.
// Folder defaults come from environment variables first, where an empty variable counts as unset,
// then from fixed fallbacks. make_headless_engine goes through make_engine too, with the file
// store switched off.
const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}
// The game's clips by name and length, from content/audio/clips.json (absent: no clips).
void load_audio_clips(td::AudioSystem& audio, const fs::path& content_dir) {
    const fs::path file = content_dir / "audio" / "clips.json";
    if (!fs::exists(file)) return;
    const auto doc = td::read_json_file(file, file.string());
    const auto clips = doc.find("clips");
    // A document that is not an object also ends up here, because find then returns end(); that
    // test must come before the dereference.
    if (clips == doc.end() || !clips->is_array())
        throw td::SceneError(file.string() + ": expected a \"clips\" list");
    for (const auto& c : *clips) {
        // The order matters: each key is known to exist before it is indexed, and to have the
        // right type before get reads it. A length of 0 is refused like a negative one.
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string() || !c.contains("length") ||
            !c["length"].is_number() || c["length"].get<double>() <= 0.0)
            throw td::SceneError(file.string() + ": each clip needs a \"name\" and a positive \"length\"");
        audio.add_clip(c["name"].get<std::string>(), c["length"].get<double>());
    }
}
}  // namespace

fs::path default_data_dir() {
    if (const char* d = env("TOUCHDOWN_DATA_DIR")) return d;
    if (const char* x = env("XDG_DATA_HOME")) return fs::path(x) / "touchdown";
    if (const char* h = env("HOME")) return fs::path(h) / ".local" / "share" / "touchdown";
    // With none of the variables set the folder is relative, so it depends on the directory the
    // program is started from.
    return fs::path(".touchdown");
}

fs::path default_content_dir() {
    // The variable and the macro share a name: the one read at run time wins over the path fixed
    // when the program was built.
    if (const char* c = env("TOUCHDOWN_CONTENT_DIR")) return c;
    return TOUCHDOWN_CONTENT_DIR;
}

fs::path store_file(const fs::path& data_dir) {
    return data_dir / "store.dat";
}

// Runs on every make_engine call, so whatever is registered here must bear being registered again
// in the same process.
void register_all_classes() {
    td::register_physics_classes();
    td::register_anim_classes();
    td::register_ui_classes();
    td::register_audio_classes();
    td::register_service_classes();
    register_demo_classes();
    game::register_game_classes();
}

// Shared state belongs to the process, not to the engine, so building a second engine also resets
// the values a first one is using. `log` is handed on only when a store file is opened.
std::unique_ptr<td::Engine> make_engine(const Options& options, td::LogSink log) {
    register_all_classes();
    // A new engine stands for a new process: the game's class-wide values start over.
    game::reset_shared_state();
    auto engine = std::make_unique<td::Engine>();
    // Systems first: components find them when the first scene loads.
    engine->add_system<td::Input>(std::make_unique<td::ScriptedInput>());
    engine->add_system<td::Canvas>();
    engine->add_system<td::PlacedButtons>();  // after the input it reads
    engine->add_system<td::PhysicsWorld>();
    auto& audio = engine->add_system<td::AudioSystem>();
    // Some systems take the engine itself; it lives on the heap, so its address stays the same
    // when the pointer is returned.
    engine->add_system<td::Device>(*engine);
    engine->add_system<td::LocalAds>(*engine);
    engine->add_system<td::Localization>(*engine, options.content_dir / "locale");
    engine->add_system<td::ImmediateGui>();
    // A malformed clip list throws out of make_engine, and the half-built engine is destroyed with
    // its pointer.
    load_audio_clips(audio, options.content_dir);
    // Both conditions are needed: an empty data_dir would otherwise put store.dat in the current
    // directory. When either fails, the engine keeps the store it was created with.
    if (options.attach_store && !options.data_dir.empty())
        engine->set_store(td::SettingsStore::open(store_file(options.data_dir), std::move(log)));
    if (options.load_scene_list)
        for (auto& def : td::load_scene_list(options.content_dir)) engine->scenes().add(std::move(def));
    return engine;
}

// data_dir is left alone because no store file is opened. Passing false for `with_scene_list`
// skips reading the list, for callers that bring their own scenes.
std::unique_ptr<td::Engine> make_headless_engine(bool with_scene_list) {
    Options options;
    options.content_dir = default_content_dir();
    options.attach_store = false;
    options.load_scene_list = with_scene_list;
    return make_engine(options);
}

}  // namespace touchdown
