// The touchdown command line: parses arguments and runs one subcommand.
#pragma once

#include <iosfwd>

namespace touchdown {

// Runs the command line of this process with output on stdout and stderr; returns the exit code.
// Ignores SIGXFSZ for the process, so a write past a file-size limit fails and is reported.
int run_cli(int argc, char** argv);
// The same with output into the given streams, for running in-process.
int run_cli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace touchdown
