// `touchdown record` and `touchdown replay`: a run's every frame of input in a file, played back
// headless bit for bit, and a hash of the state the run ends in, so any change of behaviour shows.
//
// A replay file is a short header, then an input recording (engine/input/input_recording.h):
//
//   touchdown-replay 1
//   scene 2                         the scene loaded before the first frame
//   frame-time 0x1.111112p-6        the fixed frame time, as a C hexadecimal float
//   seed 0                          the engine's random seed
//   aircraft 0                      the chosen aircraft number
//   clock 12/23/2026 10:00:00       the device clock, standing still unless the run moves it
//   store {"health_Index": 100000}  the stored keys at the start, one JSON object
//   hash 0123456789abcdef           the state hash the recorded run ended with
//   td-input 1
//   frame 0 ...
#pragma once

#include <cstdint>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apps/touchdown/runtime_setup.h"
#include "engine/input/input_state.h"
#include "engine/services/date_time.h"

namespace touchdown {

struct RecordConfig {
    std::string file;
    int mission = 1;  // the bot flies this mission
    int frames = 0;   // 0: until the flight is over (or its time limit)
};

// Everything a replay needs besides the frames.
struct ReplayStart {
    int scene = 0;
    float frame_time = 1.0f / 60.0f;
    std::uint64_t seed = 0;
    int aircraft = 0;
    td::LocalDateTime clock;
    nlohmann::json store = nlohmann::json::object();
};

struct Replay {
    ReplayStart start;
    std::string recorded_hash;  // the hash the recorded run ended with (empty when not written)
    std::vector<td::InputState> frames;
};

// Reads a replay file; every problem is a std::runtime_error naming the file and the line.
Replay read_replay(std::istream& in, const std::string& source_name);
Replay read_replay_file(const std::string& path);

// The state a run ends in, as one number: every stored key and value, the active scene, and every
// object's name, active and destroyed flags and local transform, bit for bit, in tree order.
std::uint64_t state_hash(td::Engine& engine);
std::string hash_text(std::uint64_t hash);

// Builds the engine a replay runs on and puts it in the replay's start state: store, seed,
// aircraft, clock, and the start scene loaded.
std::unique_ptr<td::Engine> start_replay_engine(const Options& options, const ReplayStart& start,
                                                std::ostream& err);

// Runs the replay's frames on `engine`; returns the number of frames run.
std::uint64_t run_replay(td::Engine& engine, const Replay& replay);

int record_command(const Options& options, const RecordConfig& config, std::ostream& out, std::ostream& err);
int replay_command(const Options& options, const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace touchdown
