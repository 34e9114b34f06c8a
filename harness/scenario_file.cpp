// Reading a scenario file and running it on a tool's engine.
#include "harness/scenario_file.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/scene/scene_file.h"
#include "harness/scenario.h"
#include "harness/store_saving.h"

namespace touchdown {

// Reads the scenario before building the engine, so an unreadable file returns 2 before any engine
// exists, while an engine that cannot be built returns 1.
int run_scenario_file(const Options& options, const std::string& file, bool fresh, bool quiet,
                      std::ostream& out, std::ostream& err) {
    nlohmann::json scenario;
    try {
        scenario = td::read_json_file(file, file);
    } catch (const td::SceneError& e) {
        err << e.what() << "\n";
        return 2;
    }
    std::unique_ptr<td::Engine> engine;
    try {
        engine = make_tool_engine(options, err);
    } catch (const td::SceneError& e) {
        err << e.what() << "\n";
        return 1;
    }
    // Only a store kept in a data directory needs emptying. The empty store is saved before the
    // run, so a failed save returns 1 here and no step runs on a half-prepared store.
    if (fresh && !options.data_dir.empty()) {
        engine->store().delete_all();
        if (!save_for_good(engine->store(), options, "the store was not emptied, so the run did not start",
                           err))
            return 1;
    }
    return run_scenario(*engine, scenario, file, quiet, out, err, [&](std::ostream& report) {
        return save_for_good(engine->store(), options, "what the run stored is lost", report);
    });
}

}  // namespace touchdown
