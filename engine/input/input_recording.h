// Recording and replaying input. InputRecorder wraps another source and writes every frame it
// delivers to a text file; ReplayInput reads such a file and delivers the same frames again, bit for
// bit, so a run can be reproduced exactly.
//
// The file is line based. The first line is "td-input 2". Each frame is one line
//
//   frame <n> screen <w> <h> back <0|1> focus-lost <0|1> mouse <held> <down> <up> <x> <y>
//         accel <x> <y> <z> axes <a0> ... <a6> keys <held> <down> <up> touches <count>
//
// (all on one line) followed by <count> lines "touch <finger> <phase> <x> <y> <dx> <dy> <taps> <placed>"
// (<placed>: Touch::placed_button, -1 for none).
// Floats are C hexadecimal floats ("%a"), which read back to exactly the same bits; phases are
// Began, Moved, Stationary, Ended, Cancelled; the axes are in the order of kAxisNames; each key set is
// its keys' names joined by commas ("G,ControllerA"), or "-" for none. Frame numbers rise by one from
// line to line.
//
// Files of version 1 ("td-input 1", before keys, triggers, focus and placed buttons) are read as
// well: their frame lines have no focus-lost and no keys, five axes, and touch lines no <placed>.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_source.h"

namespace td {

class InputRecorder : public InputSource {
  public:
    // Throws std::runtime_error when the file cannot be created.
    InputRecorder(std::unique_ptr<InputSource> inner, std::string path);
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;
    ~InputRecorder() override;

    void fill(InputState& next, const InputState& previous, std::uint64_t frame) override;
    // Flushes and closes the file; later frames still pass through but are not written.
    // Throws std::runtime_error when the data could not be written.
    void close();

    InputSource* wrapped_source() const override { return inner_.get(); }
    InputSource& inner() const { return *inner_; }
    const std::string& path() const { return path_; }
    std::uint64_t frames_written() const { return frames_; }

  private:
    std::unique_ptr<InputSource> inner_;
    std::string path_;
    std::FILE* file_ = nullptr;
    std::uint64_t frames_ = 0;
    bool failed_ = false;
};

// Reads a recording; throws std::runtime_error naming the source and the line of the first problem.
// `first_line` is the line number of the header in the source (a recording inside a larger file).
std::vector<InputState> read_input_recording(std::istream& in, const std::string& source_name,
                                             std::size_t first_line = 1);
// The largest recording file read: well over an hour of play at 60 frames a second. A file beyond
// it, or anything but a regular file, is refused before it is read.
inline constexpr std::uintmax_t kMaxRecordingBytes = std::uintmax_t{128} << 20;
std::vector<InputState> read_input_recording_file(const std::string& path);
// Writes one frame in the format above (what InputRecorder writes).
void write_input_frame(std::FILE* file, const InputState& state, std::uint64_t frame);

class ReplayInput : public InputSource {
  public:
    // Throws std::runtime_error for a missing or malformed file.
    explicit ReplayInput(const std::string& path);
    explicit ReplayInput(std::vector<InputState> frames) : frames_(std::move(frames)) {}

    // Delivers the recorded frames in order, whatever frame number the engine is at. After the last
    // one, frames are empty (no touches, nothing down) on the last recorded screen size.
    void fill(InputState& next, const InputState& previous, std::uint64_t frame) override;

    std::size_t frame_count() const { return frames_.size(); }
    std::size_t position() const { return next_; }
    bool finished() const { return next_ >= frames_.size(); }
    const std::vector<InputState>& frames() const { return frames_; }

  private:
    std::vector<InputState> frames_;
    std::size_t next_ = 0;
};

}  // namespace td
