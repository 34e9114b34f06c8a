// The main job: plays the game from the start-up scene as a new player would, the bot at the
// controls, and prints a line a mission.
#pragma once

#include <iosfwd>

#include "apps/touchdown/runtime_setup.h"

namespace touchdown {

struct PlayConfig {
    int aircraft = 0;
    double mission_time_limit = 300.0;  // game seconds before an unfinished mission counts as failed
    bool json = false;
};

// Plays on the store of `options.data_dir`, or on one in memory when that is empty. 0 when every
// mission flown was completed (and a given store was saved), 1 otherwise.
int play_game(const Options& options, const PlayConfig& config, std::ostream& out, std::ostream& err);

}  // namespace touchdown
