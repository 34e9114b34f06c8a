// Fuzzes the scene file reader: any bytes as a scene file, built against every registered class and
// the game's prefabs. The only failure it may report is its own SceneError, and a file that includes
// a prefab from outside the prefab folder must not build.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "fuzz/fuzz_support.h"
#include "harness/runtime_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto engine = touchdown::make_headless_engine();
    static const std::filesystem::path prefabs = touchdown::default_content_dir() / "prefabs";
    const auto doc = touchdown::fuzz::json_of(data, size);
    if (!doc) return 0;
    td::World& world = engine->world();
    // Built inside a build of our own and dropped again, so no component's hooks run.
    world.begin_build();
    try {
        td::build_scene_json(world, *doc, "fuzz.json", prefabs);
        if (touchdown::fuzz::names_prefab_outside(*doc))
            touchdown::fuzz::fault("a prefab from outside the prefab folder was included", "");
    } catch (const td::SceneError&) {
    }
    world.abort_build();
    return 0;
}
