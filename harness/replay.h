// `touchdown record` and `touchdown replay`: a run's every frame of input in a file, played back
// headless bit for bit, and a hash of the state the run ends in, so any change of behaviour shows.
// Runs in a window (`touchdown play --record FILE`) are recorded the same way: every key and
// controller button reaches the game as input, so the input is all a recording holds.
//
// A replay file is a short header, then an input recording (engine/input/input_recording.h):
//
//   touchdown-replay 3
//   scene 2                         the scene loaded before the first frame
//   frame-time 0x1.111112p-6        the fixed frame time, as a C hexadecimal float
//   seed 0                          the engine's random seed
//   aircraft 0                      the chosen aircraft number
//   clock 12/23/2026 10:00:00       the device clock at the start
//   clock-runs 0                    1: the clock moves on with the frames (a window); 0: it stands
//                                   still unless the run moves it
//   language English                the device's language (absent: the environment's)
//   store {"health_Index": 100000}  the stored keys at the start, one JSON object
//   hash 0123456789abcdef           the state hash the recorded run ended with
//   td-input 2
//   frame 0 ...
//
// Files of version 2 and 1 are read as well. Their input is "td-input 1" (before keys and focus), and
// a version 2 recording of a window game holds what the window did to the game beside the input, as
// action lines between the frames (replay_actions.h), replayed at the same points. Version 1 has no
// clock-runs, language or action lines.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_source.h"
#include "engine/input/input_state.h"
#include "engine/services/date_time.h"
#include "harness/replay_actions.h"
#include "harness/runtime_setup.h"

namespace td {
class InputRecorder;
}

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
    bool clock_runs = false;
    std::string language;  // empty: the environment's
    nlohmann::json store = nlohmann::json::object();
};

struct Replay {
    ReplayStart start;
    std::string recorded_hash;  // the hash the recorded run ended with (empty when not written)
    std::vector<td::InputState> frames;
    std::vector<ReplayAction> actions;  // in file order (versions 1 and 2 only)
    std::string source;                 // the file, for errors found while replaying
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

// Runs the replay's frames on `engine`, each frame's actions before it and the actions after the
// last frame at the end; returns the number of frames run. Throws ReplayError for an action that
// names an object the scene does not have.
std::uint64_t run_replay(td::Engine& engine, const Replay& replay);

// The start state of `engine` as it stands, before it loads `scene`: its store, clock (kept to
// the whole second it shows), language and chosen aircraft, and a seed it is given now.
ReplayStart capture_replay_start(td::Engine& engine, int scene, float frame_time);

// Records a run on `engine` into one replay file: it puts itself between the engine's input and
// `source`, writes each frame's input, and at finish() the start state and the state hash the run
// ends in. Until then the file is kept beside
// FILE ("FILE.input-part"); a recorder destroyed unfinished leaves nothing behind.
class ReplayRecorder {
  public:
    // Throws std::runtime_error when the file cannot be created.
    ReplayRecorder(td::Engine& engine, std::string file, std::unique_ptr<td::InputSource> source);
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;
    ~ReplayRecorder();

    // The state the run starts in; frames are recorded from here on.
    void begin(const ReplayStart& start);
    bool begun() const { return begun_; }
    // Stops recording (later frames pass through unrecorded), hashes the engine's state and writes
    // the file. Returns the hash; throws std::runtime_error when the file could not be written.
    std::string finish();
    bool finished() const { return finished_; }

    // Frames recorded so far.
    std::uint64_t frames() const;
    const std::string& file() const { return file_; }

  private:
    // The recorder in the engine's input, while it is still there.
    td::InputRecorder* recorder() const;
    void drop_part();

    td::Engine& engine_;
    std::string file_;
    std::string part_;
    td::InputRecorder* recorder_ = nullptr;  // owned by the engine's Input
    ReplayStart start_;
    std::uint64_t frames_ = 0;  // recorded, once finished
    bool begun_ = false;
    bool finished_ = false;
};

int record_command(const Options& options, const RecordConfig& config, std::ostream& out, std::ostream& err);
int replay_command(const Options& options, const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace touchdown
