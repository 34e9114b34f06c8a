// Fuzzes the scenario reader and runner: any bytes as a scenario, run on the runner's small sample
// content with a frame budget. Bad scenarios are reported, never crash.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/scene/scene_file.h"
#include "fuzz/fuzz_support.h"
#include "harness/runtime_setup.h"
#include "harness/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto scenario = touchdown::fuzz::json_of(data, size);
    if (!scenario) return 0;
    touchdown::Options options;
    options.content_dir = TOUCHDOWN_SAMPLE_CONTENT_DIR;
    static touchdown::fuzz::NullStream out, err;
    try {
        auto engine = touchdown::make_engine(options, [](std::string_view) {});
        touchdown::run_scenario(*engine, *scenario, "fuzz.json", false, out, err, {}, 600);
    } catch (const std::exception&) {
        // The runner reports these as errors; only memory and undefined behaviour count here.
    }
    return 0;
}
