// Input recordings: the text writer, the reader with line-numbered errors, and the two sources.
#include "engine/input/input_recording.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "engine/storage/file_text.h"

namespace td {
namespace {

constexpr std::string_view kHeader = "td-input 2";
constexpr std::string_view kFirstHeader = "td-input 1";  // before keys, the triggers and focus
constexpr int kFirstAxisCount = 5;
// No screen is this large; a bigger side is damage, and keeps pixel arithmetic far from overflow.
constexpr int kMaxScreenSide = 1 << 16;

// Hexadecimal form keeps every bit, so a replayed value equals the recorded one: 0.1f is written
// as 0x1.99999ap-4, which strtof in real() reads back exactly. The leading space separates it from
// the token before.
void write_float(std::FILE* f, float v) {
    std::fprintf(f, " %a", static_cast<double>(v));
}

// Splits one line into its tokens and reads them in order, naming the line in every complaint.
class LineReader {
  public:
    // The tokens are views into `line` and source_ is a reference, so both strings must outlive
    // the reader, and `line` must not change while tokens are still being read.
    LineReader(std::string_view line, const std::string& source, std::size_t number)
        : source_(source), number_(number) {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
            std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            // Blanks at the end of a line leave start equal to i, so they add no empty token.
            if (i > start) tokens_.push_back(line.substr(start, i - start));
        }
    }

    // Being noreturn lets callers such as parse_phase end in fail() without returning a value.
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(source_ + ", line " + std::to_string(number_) + ": " + what);
    }

    bool empty() const { return tokens_.empty(); }
    std::string_view first() const { return tokens_.empty() ? std::string_view{} : tokens_[0]; }

    std::string_view next(const char* what) {
        if (at_ >= tokens_.size()) fail(std::string("the line ends where ") + what + " should be");
        return tokens_[at_++];
    }
    void keyword(std::string_view word) {
        auto t = next(std::string(word).c_str());
        if (t != word) fail("expected '" + std::string(word) + "' but found '" + std::string(t) + "'");
    }
    template <class I>
    I integer(const char* what) {
        auto t = next(what);
        I v{};
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc{} || end != t.data() + t.size())
            fail(std::string("bad ") + what + " '" + std::string(t) + "'");
        return v;
    }
    bool flag(const char* what) {
        int v = integer<int>(what);
        if (v != 0 && v != 1) fail(std::string(what) + " must be 0 or 1");
        return v == 1;
    }
    float real(const char* what) {
        // strtof needs a terminated string, which a view into the line is not, hence the copy. It
        // also accepts "inf" and "nan"; coordinate() is the stricter reader.
        std::string t(next(what));
        char* end = nullptr;
        float v = std::strtof(t.c_str(), &end);
        if (t.empty() || end != t.c_str() + t.size()) fail(std::string("bad ") + what + " '" + t + "'");
        return v;
    }
    // A screen coordinate or a distance on the screen: a number that is not finite is damage.
    float coordinate(const char* what) {
        const float v = real(what);
        if (!std::isfinite(v)) fail(std::string(what) + " must be a finite number");
        return v;
    }
    Vec2 vec2(const char* what) {
        float x = coordinate(what);
        float y = coordinate(what);
        return {x, y};
    }
    // Both bounds are allowed values.
    template <class I>
    I integer_in(const char* what, I low, I high) {
        const I v = integer<I>(what);
        if (v < low || v > high)
            fail(std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(low) + ".." +
                 std::to_string(high));
        return v;
    }
    // Catches surplus tokens, which would otherwise be ignored without notice.
    void done() const {
        if (at_ != tokens_.size())
            fail("unexpected '" + std::string(tokens_[at_]) + "' at the end of the line");
    }

  private:
    const std::string& source_;
    std::size_t number_;
    std::vector<std::string_view> tokens_;
    std::size_t at_ = 0;
};

void write_keys(std::FILE* f, KeyBits keys) {
    if (keys == 0) {
        std::fputs(" -", f);
        return;
    }
    char separator = ' ';
    for (int i = 0; i < kKeyCount; ++i) {
        const Key k = static_cast<Key>(i);
        if ((keys & key_bit(k)) == 0) continue;
        const std::string_view name = key_name(k);
        std::fprintf(f, "%c%.*s", separator, static_cast<int>(name.size()), name.data());
        separator = ',';
    }
}

KeyBits parse_keys(LineReader& r, const char* what) {
    const std::string_view t = r.next(what);
    if (t == "-") return 0;
    KeyBits keys = 0;
    std::size_t start = 0;
    while (start <= t.size()) {
        const std::size_t end = std::min(t.find(',', start), t.size());
        const std::string_view name = t.substr(start, end - start);
        const int k = key_index(name);
        if (k < 0) r.fail(std::string("unknown key '") + std::string(name) + "' in the " + what);
        const KeyBits bit = key_bit(static_cast<Key>(k));
        if (keys & bit) r.fail(std::string("key '") + std::string(name) + "' twice in the " + what);
        keys |= bit;
        start = end + 1;
    }
    return keys;
}

TouchPhase parse_phase(LineReader& r) {
    auto t = r.next("touch phase");
    // Matching against to_string, which the writer also uses, keeps the two spellings in step. A
    // phase left out of this list can be written but not read.
    for (TouchPhase p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended,
                         TouchPhase::Cancelled})
        if (t == to_string(p)) return p;
    r.fail("unknown touch phase '" + std::string(t) + "'");
}

}  // namespace

void write_input_frame(std::FILE* f, const InputState& s, std::uint64_t frame) {
    std::fprintf(f, "frame %llu screen %d %d back %d focus-lost %d mouse %d %d %d",
                 static_cast<unsigned long long>(frame), s.screen_width, s.screen_height,
                 s.back_key_down ? 1 : 0, s.focus_lost ? 1 : 0, s.mouse_held ? 1 : 0, s.mouse_down ? 1 : 0,
                 s.mouse_up ? 1 : 0);
    write_float(f, s.mouse_position.x);
    write_float(f, s.mouse_position.y);
    std::fputs(" accel", f);
    write_float(f, s.acceleration.x);
    write_float(f, s.acceleration.y);
    write_float(f, s.acceleration.z);
    std::fputs(" axes", f);
    for (float a : s.axes) write_float(f, a);
    std::fputs(" keys", f);
    write_keys(f, s.keys_held);
    write_keys(f, s.keys_down);
    write_keys(f, s.keys_up);
    std::fprintf(f, " touches %d\n", s.touch_count);
    for (int i = 0; i < s.touch_count; ++i) {
        const Touch& t = s.touch(i);
        std::fprintf(f, "touch %d %s", t.finger_id, to_string(t.phase));
        write_float(f, t.position.x);
        write_float(f, t.position.y);
        write_float(f, t.delta.x);
        write_float(f, t.delta.y);
        std::fprintf(f, " %d %d\n", t.tap_count, t.placed_button);
    }
}

std::vector<InputState> read_input_recording(std::istream& in, const std::string& source_name,
                                             std::size_t first_line) {
    std::vector<InputState> frames;
    std::string line;
    std::size_t number = first_line - 1;
    auto next_line = [&]() -> bool {
        if (!std::getline(in, line)) return false;
        ++number;
        return true;
    };
    if (!next_line())
        throw std::runtime_error(source_name + ": empty file, expected '" + std::string(kHeader) + "'");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line != kHeader && line != kFirstHeader)
        throw std::runtime_error(source_name + ", line " + std::to_string(number) + ": expected '" +
                                 std::string(kHeader) + "' (or '" + std::string(kFirstHeader) +
                                 "'), found '" + line + "'");
    const bool first_version = line == kFirstHeader;
    std::uint64_t expected_frame = 0;
    while (next_line()) {
        LineReader r(line, source_name, number);
        if (r.empty()) continue;
        if (r.first() != "frame")
            r.fail("expected a 'frame' line but found '" + std::string(r.first()) + "'");
        InputState s;
        r.keyword("frame");
        auto frame = r.integer<std::uint64_t>("frame number");
        if (!frames.empty() && frame != expected_frame)
            r.fail("frame " + std::to_string(frame) + " follows frame " + std::to_string(expected_frame - 1));
        expected_frame = frame + 1;
        r.keyword("screen");
        s.screen_width = r.integer_in<int>("screen width", 1, kMaxScreenSide);
        s.screen_height = r.integer_in<int>("screen height", 1, kMaxScreenSide);
        r.keyword("back");
        s.back_key_down = r.flag("back key");
        if (!first_version) {
            r.keyword("focus-lost");
            s.focus_lost = r.flag("focus-lost");
        }
        r.keyword("mouse");
        s.mouse_held = r.flag("mouse held");
        s.mouse_down = r.flag("mouse down");
        s.mouse_up = r.flag("mouse up");
        s.mouse_position = r.vec2("mouse position");
        r.keyword("accel");
        s.acceleration.x = r.coordinate("acceleration");
        s.acceleration.y = r.coordinate("acceleration");
        s.acceleration.z = r.coordinate("acceleration");
        r.keyword("axes");
        const int axes = first_version ? kFirstAxisCount : kAxisCount;
        for (int i = 0; i < axes; ++i) s.axes[static_cast<std::size_t>(i)] = r.real("axis value");
        if (!first_version) {
            r.keyword("keys");
            s.keys_held = parse_keys(r, "keys held");
            s.keys_down = parse_keys(r, "keys gone down");
            s.keys_up = parse_keys(r, "keys gone up");
        }
        r.keyword("touches");
        const int count = r.integer<int>("touch count");
        if (count < 0 || count > InputState::kMaxTouches)
            r.fail("touch count " + std::to_string(count) + " is outside 0.." +
                   std::to_string(InputState::kMaxTouches));
        r.done();
        for (int i = 0; i < count; ++i) {
            if (!next_line())
                throw std::runtime_error(source_name + ", line " + std::to_string(number + 1) +
                                         ": the file ends where touch " + std::to_string(i + 1) + " of " +
                                         std::to_string(count) + " should be");
            LineReader t(line, source_name, number);
            Touch touch;
            t.keyword("touch");
            touch.finger_id = t.integer_in<int>("finger id", 0, InputState::kMaxFingerId);
            if (s.find_touch(touch.finger_id))
                t.fail("finger " + std::to_string(touch.finger_id) + " is down twice in one frame");
            touch.phase = parse_phase(t);
            touch.position = t.vec2("touch position");
            touch.delta = t.vec2("touch delta");
            touch.tap_count = t.integer_in<int>("tap count", 1, InputState::kMaxTapCount);
            if (!first_version)
                touch.placed_button = t.integer_in<int>("placed button", -1, InputState::kMaxPlacedButton);
            t.done();
            s.add_touch(touch);
        }
        frames.push_back(s);
    }
    return frames;
}

std::vector<InputState> read_input_recording_file(const std::string& path) {
    std::istringstream in(read_regular_file(path, path, kMaxRecordingBytes));
    return read_input_recording(in, path);
}

InputRecorder::InputRecorder(std::unique_ptr<InputSource> inner, std::string path)
    : inner_(std::move(inner)), path_(std::move(path)) {
    // Checked before the file is opened, because mode "w" empties an existing recording.
    if (!inner_) throw std::invalid_argument("InputRecorder needs a source to record");
    file_ = std::fopen(path_.c_str(), "w");
    if (!file_) throw std::runtime_error("cannot create input recording " + path_);
    std::fprintf(file_, "%.*s\n", static_cast<int>(kHeader.size()), kHeader.data());
}

// Closes without reporting errors; only close() tells the caller that writing failed.
InputRecorder::~InputRecorder() {
    if (file_) std::fclose(file_);
}

// The wrapped source runs first so that its finished state is what gets written. After close()
// input still passes through, unrecorded. `frame` has to rise by 1 per recorded call, or the
// reader will reject the file.
void InputRecorder::fill(InputState& next, const InputState& previous, std::uint64_t frame) {
    inner_->fill(next, previous, frame);
    if (!file_) return;
    write_input_frame(file_, next, frame);
    // A write error does not interrupt the frame; it is remembered until close() throws.
    if (std::ferror(file_)) failed_ = true;
    ++frames_;
}

// A full disk may show only when buffered text is flushed, so both results are checked. file_ is
// cleared before the throw, which keeps the destructor from closing it twice and makes a second
// call do nothing.
void InputRecorder::close() {
    if (!file_) return;
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed_ || !flushed || !closed) throw std::runtime_error("could not write input recording " + path_);
}

// The whole recording is read and checked here, so a bad file throws at construction and not in
// the middle of a replay.
ReplayInput::ReplayInput(const std::string& path) : frames_(read_input_recording_file(path)) {}

// Frames are served by position and the frame number is ignored: a recording that starts at frame
// 120 gives that frame on the first call.
void ReplayInput::fill(InputState& next, const InputState& previous, std::uint64_t) {
    if (next_ < frames_.size()) {
        next = frames_[next_++];
        return;
    }
    // Past the end, the rest of `next` stays as the caller passed it, which from Input::advance is
    // the default state. Carrying the size over keeps the screen from jumping to the default one.
    next.screen_width = previous.screen_width;
    next.screen_height = previous.screen_height;
}

}  // namespace td
