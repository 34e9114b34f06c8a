// Runs one after another in one process start as a new process would: a later run must not
// read the logs from where an earlier run (at the same address) left off.
#include <gtest/gtest.h>

#include <string>

#include "harness/scenario_file.h"
#include "tests/harness/tool_run.h"

namespace touchdown {
namespace {

TEST(RepeatRun, LogChecksStartFromEachRunsOwnLogs) {
    for (const char* name : {"completion_rewards_by_sprites.json"}) {
        const std::string file = std::string(TOUCHDOWN_SCENARIO_DIR) + "/" + name;
        for (int round = 0; round < 2; ++round) {
            // `touchdown run FILE --quiet`
            const test::ToolRun r = test::run_tool([&](std::ostream& out, std::ostream& err) {
                return run_scenario_file(test::tool_options(), file, false, true, out, err);
            });
            EXPECT_EQ(r.code, 0) << name << " round " << round << "\n" << r.out << r.err;
        }
    }
}

}  // namespace
}  // namespace touchdown
