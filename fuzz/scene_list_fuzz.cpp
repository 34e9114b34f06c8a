// Fuzzes the scene list reader: any bytes as scenes/index.json of a content folder whose scene
// files and prefabs are the game's own. Every entry it accepts must name a file inside the scenes
// folder, and the first one is built as a start would build it; the only failure either may report
// is a SceneError.
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "fuzz/fuzz_support.h"
#include "harness/runtime_setup.h"

namespace {

namespace fs = std::filesystem;

// A content folder of links to the game's scene files and its prefab folder, beside which the
// list is written.
const fs::path& content_folder() {
    static const fs::path dir = [] {
        const fs::path real = touchdown::default_content_dir();
        const fs::path d = touchdown::fuzz::private_folder() / "content";
        fs::create_directories(d / "scenes");
        for (const auto& e : fs::directory_iterator(real / "scenes"))
            if (e.path().extension() == ".json" && e.path().filename() != "index.json")
                fs::create_symlink(e.path(), d / "scenes" / e.path().filename());
        fs::create_directory_symlink(real / "prefabs", d / "prefabs");
        return d;
    }();
    return dir;
}

bool inside(const fs::path& file, const fs::path& folder) {
    const fs::path f = file.lexically_normal(), d = folder.lexically_normal();
    auto [end, at] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return end == d.end() && at != f.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto engine = touchdown::make_headless_engine();
    const fs::path& content = content_folder();
    std::ofstream(content / "scenes" / "index.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::vector<td::SceneDef> list;
    try {
        list = td::load_scene_list(content);
    } catch (const td::SceneError&) {
        return 0;
    }
    for (const td::SceneDef& def : list)
        if (def.file.find('\0') != std::string::npos || !inside(def.file, content / "scenes"))
            touchdown::fuzz::fault("a listed file outside the scenes folder", def.file);
    if (list.empty()) return 0;
    td::World& world = engine->world();
    // Built inside a build of our own and dropped again, so no component's hooks run.
    world.begin_build();
    try {
        list.front().build(world);
        world.validate_build();
    } catch (const td::SceneError&) {
    }
    world.abort_build();
    return 0;
}
