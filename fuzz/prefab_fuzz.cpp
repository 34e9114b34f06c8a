// Fuzzes the prefab reader: any bytes as a prefab file, included by a scene among the game's own
// prefabs (which it may include in turn). The only failure it may report is its own SceneError,
// and a prefab that includes one from outside the prefab folder must not build.
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "fuzz/fuzz_support.h"
#include "harness/runtime_setup.h"

namespace {

namespace fs = std::filesystem;

// A prefab folder of links to the game's prefabs, beside which the input is written.
const fs::path& prefab_folder() {
    static const fs::path dir = [] {
        const fs::path d = touchdown::fuzz::private_folder() / "prefabs";
        fs::create_directories(d);
        for (const auto& e : fs::directory_iterator(touchdown::default_content_dir() / "prefabs"))
            fs::create_symlink(e.path(), d / e.path().filename());
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto engine = touchdown::make_headless_engine();
    static const nlohmann::json scene = nlohmann::json::parse(
        R"({"scene": "Fuzz", "objects": [{"prefab": "fuzzed", "name": "Fuzzed", "position": [1, 2, 3]}]})");
    const fs::path& prefabs = prefab_folder();
    std::ofstream(prefabs / "fuzzed.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    td::World& world = engine->world();
    // Built inside a build of our own and dropped again, so no component's hooks run.
    world.begin_build();
    try {
        td::build_scene_json(world, scene, "fuzz.json", prefabs);
        world.validate_build();
        if (const auto doc = touchdown::fuzz::json_of(data, size);
            doc && touchdown::fuzz::names_prefab_outside(*doc))
            touchdown::fuzz::fault("a prefab from outside the prefab folder was included", "");
    } catch (const td::SceneError&) {
    }
    world.abort_build();
    return 0;
}
