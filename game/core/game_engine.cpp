// The game's engine assembly: one list of modules and systems for every program and test.
#include "game/core/game_engine.h"

#include <nlohmann/json.hpp>

#include "engine/anim/animation_player.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_classes.h"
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

namespace game {

namespace fs = std::filesystem;

namespace {
// The game's clips by name and length, from content/audio/clips.json (absent: no clips).
void load_audio_clips(td::AudioSystem& audio, const fs::path& content_dir) {
    const fs::path file = content_dir / "audio" / "clips.json";
    // A missing file is a valid set-up without clips, whereas a file that exists but has the wrong
    // shape throws.
    if (!fs::exists(file)) return;
    const auto doc = td::read_json_file(file, file.string());
    // On a document that is not an object, find returns end(), so a top-level list ends in the
    // SceneError below. Testing for end() first keeps the iterator from being dereferenced there.
    const auto clips = doc.find("clips");
    if (clips == doc.end() || !clips->is_array())
        throw td::SceneError(file.string() + ": expected a \"clips\" list");
    for (const auto& c : *clips) {
        // The order of the tests matters: indexing a const json object with an absent key is
        // undefined, so contains comes before each lookup, and the type test before get. A length
        // of 0 is refused. Entries ahead of a bad one have already been added when this throws.
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string() || !c.contains("length") ||
            !c["length"].is_number() || c["length"].get<double>() <= 0.0)
            throw td::SceneError(file.string() + ": each clip needs a \"name\" and a positive \"length\"");
        audio.add_clip(c["name"].get<std::string>(), c["length"].get<double>());
    }
}
}  // namespace

// Keep this order fixed, since it decides the order in which names are interned.
void register_engine_module_classes() {
    td::register_physics_classes();
    td::register_anim_classes();
    td::register_ui_classes();
    td::register_render_classes();
    td::register_audio_classes();
    td::register_service_classes();
}

void add_game_systems(td::Engine& engine, const fs::path& content_dir) {
    // Stored under the base type, so components that ask for system<td::Input>(), as
    // Aircraft_Handle::on_start does, find the scripted one.
    engine.add_system<td::Input>(std::make_unique<td::ScriptedInput>());
    engine.add_system<td::Canvas>();
    engine.add_system<td::PlacedButtons>();  // after the input it reads
    engine.add_system<td::PhysicsWorld>();
    auto& audio = engine.add_system<td::AudioSystem>();
    engine.add_system<td::Device>(engine);
    engine.add_system<td::LocalAds>(engine);
    engine.add_system<td::Localization>(engine, content_dir / "locale");
    engine.add_system<td::ImmediateGui>();
    load_audio_clips(audio, content_dir);
}

std::unique_ptr<td::Engine> make_game_engine(const fs::path& content_dir, bool with_scene_list) {
    register_engine_module_classes();
    register_game_classes();
    // The shared values outlive an engine, so this drops instance pointers and flags left by an
    // earlier one. It also resets them for an engine still running in the same process.
    reset_shared_state();
    auto engine = std::make_unique<td::Engine>();
    add_game_systems(*engine, content_dir);
    // Each definition is moved into the engine, which leaves the loaded list spent after the loop.
    if (with_scene_list)
        for (auto& def : td::load_scene_list(content_dir)) engine->scenes().add(std::move(def));
    return engine;
}

fs::path built_in_content_dir() {
    return TOUCHDOWN_CONTENT_DIR;
}

}  // namespace game
