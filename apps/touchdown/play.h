// The main job without a window: plays the game from the start-up scene as a new player would,
// through the menu by taps, the bot at the controls, and prints a line a mission.
#pragma once

#include <iosfwd>

#include "harness/runtime_setup.h"

namespace touchdown {

struct PlayConfig {
    // The best aircraft the run buys and flies; below 0, the best the store sells.
    int aircraft = -1;
    double mission_time_limit = 300.0;  // game seconds before an unfinished mission counts as failed
    bool json = false;
    int last_mission = 21;  // the road stops after this mission
};

// Keeps its store in `options.data_dir` when options.attach_store is set, in memory otherwise.
// 0 when every mission was completed, 1 otherwise.
int play_game(const Options& options, const PlayConfig& config, std::ostream& out, std::ostream& err);

}  // namespace touchdown
