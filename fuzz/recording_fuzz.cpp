// Fuzzes the readers of recordings: a replay file (header, input and window actions) or a bare
// input recording. What they accept is played for a few hundred frames, so the game's touch
// handling and the actions' objects see every value a file can carry.
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/input/input_recording.h"
#include "fuzz/fuzz_support.h"
#include "harness/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    touchdown::Replay replay;
    try {
        if (text.starts_with("td-input")) {
            replay.frames = td::read_input_recording(in, "fuzz.rec");
            replay.start.scene = 2;
        } else {
            replay = touchdown::read_replay(in, "fuzz.replay");
        }
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (replay.frames.size() > 600) replay.frames.resize(600);
    touchdown::Options options;
    options.content_dir = touchdown::default_content_dir();
    static touchdown::fuzz::NullStream err;
    try {
        auto engine = touchdown::start_replay_engine(options, replay.start, err);
        touchdown::run_replay(*engine, replay);
    } catch (const std::exception&) {
        // A start scene the list does not have, or one that does not build: reported, not a fault.
    }
    return 0;
}
