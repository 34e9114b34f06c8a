// Fuzzes the scenario reader and runner: any bytes as a scenario, run on the game's own content
// with a frame budget, so the steps reach the menu, the store and the missions. Bad scenarios are
// reported in the runner's own words (never a raw message of the JSON library), and nothing but
// those reports may come out of a run.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "engine/scene/scene_file.h"
#include "fuzz/fuzz_support.h"
#include "harness/runtime_setup.h"
#include "harness/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto scenario = touchdown::fuzz::json_of(data, size);
    if (!scenario) return 0;
    touchdown::Options options;
    options.content_dir = touchdown::default_content_dir();
    static touchdown::fuzz::NullStream out;
    std::ostringstream err;
    auto engine = touchdown::make_engine(options, [](std::string_view) {});
    try {
        touchdown::run_scenario(*engine, *scenario, "fuzz.json", false, out, err, {}, 600);
    } catch (const std::exception& e) {
        touchdown::fuzz::fault("an exception escaped the run", e.what());
    }
    // The library's messages start so; a script that names an object so is quoted, not a slip.
    constexpr std::string_view raw = "[json.exception.";
    if (err.str().find(raw) != std::string::npos &&
        scenario->dump().find("json.exception") == std::string::npos)
        touchdown::fuzz::fault("a raw JSON library message", err.str());
    return 0;
}
