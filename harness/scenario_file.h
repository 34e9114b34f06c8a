// `touchdown run`: a scenario file run on a tool's store.
#pragma once

#include <iosfwd>
#include <string>

#include "harness/runtime_setup.h"

namespace touchdown {

// Runs a scenario file (see scenario.h) on a store in memory, or on the store of
// `options.data_dir` when given (`fresh` empties that one first). Exit 1 also when that store could
// not be saved at the end, 2 when the file is no scenario.
int run_scenario_file(const Options& options, const std::string& file, bool fresh, bool quiet,
                      std::ostream& out, std::ostream& err);

}  // namespace touchdown
