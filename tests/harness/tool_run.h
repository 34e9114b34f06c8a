// Runs a tool command of the harness in-process with its output captured, on the options the
// command line gives a tool: the content folder of TOUCHDOWN_CONTENT_DIR or the built-in one, and
// a store in memory unless a data folder is named.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <sstream>
#include <string>

#include "harness/runtime_setup.h"

namespace touchdown::test {

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

inline Options tool_options(const std::filesystem::path& data_dir = {}) {
    Options options;
    options.content_dir = default_content_dir();
    options.data_dir = data_dir;
    return options;
}

// `command(out, err)` returns the exit code.
template <class Command>
ToolRun run_tool(Command&& command) {
    std::ostringstream out, err;
    const int code = command(out, err);
    return {code, out.str(), err.str()};
}

}  // namespace touchdown::test
