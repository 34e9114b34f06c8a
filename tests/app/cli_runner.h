// Runs the touchdown command line in-process with its output captured, for the runner's tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "apps/touchdown/cli.h"

namespace touchdown {

struct CliResult {
    int code;
    std::string out;
    std::string err;
};

// `args` without the program name.
inline CliResult run_cli_args(std::vector<std::string> args) {
    args.insert(args.begin(), "touchdown");
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int code = run_cli(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

}  // namespace touchdown
