// Subcommands of the runner.
#include "apps/touchdown/cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "game/core/game_classes.h"

namespace touchdown {

int run_cli(int argc, char** argv) {
    CLI::App app{"touchdown: the flight game, headless"};
    app.require_subcommand(1);
    game::register_game_classes();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return 0;
}

}  // namespace touchdown
