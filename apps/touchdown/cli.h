// The touchdown command line: parses arguments and runs one subcommand.
#pragma once

namespace touchdown {

int run_cli(int argc, char** argv);

}  // namespace touchdown
