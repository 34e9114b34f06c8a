// Recording a run's input with its start state, replaying it headless (with the window actions of
// older files), and the state hash both print at the end.
#include "harness/replay.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_recording.h"
#include "engine/input/scripted_input.h"
#include "engine/math/scalar.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/device.h"
#include "engine/storage/file_text.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/mission/Game_Manager.h"
#include "harness/bot.h"
#include "harness/store_saving.h"

namespace touchdown {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Turns a run into a text file and back. The file holds a start state as header lines, then one
// input line after another, and a hash of the final state ties the two directions together.
// Recording and replaying both build their engine through start_replay_engine, so they set out
// from the same store, seed, clock and scene. While recording, ReplayRecorder sits in the engine's
// input chain and writes to a part file, which finish() joins to the header. Replaying feeds the
// frames back at the recorded frame time and compares hashes.
constexpr std::string_view kHeader = "touchdown-replay 3";
constexpr std::string_view kActionsHeader = "touchdown-replay 2";  // window actions beside the input
constexpr std::string_view kFirstHeader = "touchdown-replay 1";    // before clock-runs, language and actions
constexpr std::string_view kInputHeader = "td-input 2";
constexpr std::string_view kOldInputHeader = "td-input 1";  // the input of versions 1 and 2

// FNV-1a over the bytes of every value fed in, in order.
class Hasher {
  public:
    // Each byte is mixed in before the multiplication, so the result depends on the order of the
    // bytes as well as on their values.
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= p[i];
            hash_ *= 0x100000001b3ull;
        }
    }
    // The length goes in first, so that neighbouring texts keep their borders: "ab" then "c"
    // hashes differently from "a" then "bc".
    void text(std::string_view s) {
        const std::uint64_t n = s.size();
        bytes(&n, sizeof n);
        bytes(s.data(), s.size());
    }
    void number(std::int64_t v) { bytes(&v, sizeof v); }
    // Hashes the bits rather than a rounded text, so small drifts in a position show up as well.
    void real(float f) {
        const std::uint32_t b = td::float_bits(f);
        bytes(&b, sizeof b);
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Integers become JSON numbers and everything else JSON strings; start_replay_engine tells the two
// apart by that JSON type when it fills a store again.
json store_snapshot(const td::SettingsStore& store) {
    json all = json::object();
    store.visit([&](const td::SettingsStore::Entry& e) {
        if (e.type == td::SettingsStore::ValueType::kInt)
            all[std::string(e.key)] = e.int_value;
        else
            all[std::string(e.key)] = std::string(e.string_value);
    });
    return all;
}

// Hexadecimal notation writes a float exactly, 0.5 as 0x1p-1 for instance, so strtof in
// read_replay gets the very same frame time back. A rounded decimal could shift every step of the
// replay.
std::string hex_float(float f) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", static_cast<double>(f));
    return buffer;
}

// One header line's value, complaining with the file and line.
struct HeaderLine {
    const std::string& source;
    std::size_t number;
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(source + ", line " + std::to_string(number) + ": " + what);
    }
};

// The whole text must be the number: from_chars skips no leading spaces, and the check on `end`
// rejects leftovers such as the x in "12x". Empty text and values too large for the type arrive as
// an error code, and the low and high bounds are both allowed.
template <class I>
I whole_number(const HeaderLine& at, std::string_view text, I low, I high, const char* what) {
    I v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        at.fail(std::string("bad ") + what + " '" + std::string(text) + "'");
    return v;
}

// Guards the conversions in start_replay_engine, which takes each value as a string or an int.
// Fractions, booleans, null and nested values are refused, and so is 2147483648, one above the
// largest int.
void check_store(const HeaderLine& at, const json& store) {
    if (!store.is_object()) at.fail("the store must be one JSON object of keys");
    for (auto& [key, value] : store.items())
        if (!value.is_string() &&
            !(value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
              value.get<std::int64_t>() <= std::numeric_limits<int>::max()))
            at.fail("store key \"" + key + "\" must hold a 32-bit integer or a string");
}

}  // namespace

// Reads the version line, then header lines in whatever order they come, up to the input's own
// header; what follows goes to the input reader. A repeated header line replaces the earlier
// value. Bad content throws std::runtime_error naming the source and mostly the line, which is why
// `number` is counted along with every getline.
Replay read_replay(std::istream& in, const std::string& source_name) {
    Replay replay;
    std::string line;
    std::size_t number = 0;
    if (std::getline(in, line)) ++number;
    // getline leaves the carriage return of a Windows line ending in place, and the exact
    // comparisons below would fail on it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 0 || (line != kHeader && line != kActionsHeader && line != kFirstHeader))
        throw std::runtime_error(source_name + ", line 1: expected '" + std::string(kHeader) + "' (or '" +
                                 std::string(kActionsHeader) + "', '" + std::string(kFirstHeader) + "')");
    // Decides two things further down: which input header must follow, and whether action lines
    // are allowed.
    const bool current = line == kHeader;
    const std::string_view input_header = current ? kInputHeader : kOldInputHeader;
    replay.source = source_name;
    bool seen_scene = false, seen_time = false, seen_clock = false;
    while (true) {
        if (!std::getline(in, line))
            throw std::runtime_error(source_name + ": the file ends before its input ('" +
                                     std::string(input_header) + "')");
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == input_header) break;
        const HeaderLine at{source_name, number};
        // Splits at the first space only, so a value may contain spaces itself, as the clock and
        // the store's JSON do.
        const auto space = line.find(' ');
        if (space == std::string::npos) at.fail("expected 'name value', found '" + line + "'");
        const std::string_view name = std::string_view(line).substr(0, space);
        const std::string_view value = std::string_view(line).substr(space + 1);
        ReplayStart& s = replay.start;
        if (name == "scene") {
            s.scene = whole_number<int>(at, value, 0, 10000, "scene index");
            seen_scene = true;
        } else if (name == "frame-time") {
            const std::string text(value);
            char* end = nullptr;
            s.frame_time = std::strtof(text.c_str(), &end);
            // Written as !(x > 0) rather than x <= 0 so that NaN, which strtof accepts as text, is
            // refused too. The end pointer must reach the end of the text, or there was something
            // after the number.
            if (text.empty() || end != text.c_str() + text.size() || !(s.frame_time > 0.0f) ||
                s.frame_time > 1.0f)
                at.fail("the frame time must be a number of seconds in (0, 1], found '" + text + "'");
            seen_time = true;
        } else if (name == "seed") {
            s.seed =
                whole_number<std::uint64_t>(at, value, 0, std::numeric_limits<std::uint64_t>::max(), "seed");
        } else if (name == "aircraft") {
            s.aircraft = whole_number<int>(at, value, 0, 6, "aircraft number");
        } else if (name == "clock") {
            const auto t = td::parse_date_time(value);
            if (!t) at.fail("bad clock '" + std::string(value) + "' (MM/DD/YYYY HH:MM:SS)");
            s.clock = *t;
            seen_clock = true;
        } else if (name == "clock-runs") {
            s.clock_runs = whole_number<int>(at, value, 0, 1, "clock-runs (0 or 1)") == 1;
        } else if (name == "language") {
            // The cast matters: isalpha has undefined behaviour for a negative char, which a
            // non-ASCII byte can be.
            if (value.empty() || value.size() > 32 || !std::all_of(value.begin(), value.end(), [](char c) {
                    return std::isalpha(static_cast<unsigned char>(c));
                }))
                at.fail("bad language '" + std::string(value) + "' (one word of letters)");
            s.language = std::string(value);
        } else if (name == "store") {
            // A JSON error is passed on as std::runtime_error, the type that replay_command
            // catches around reading, so a broken store line is reported like the other header
            // errors.
            try {
                s.store = td::parse_json_text(value, source_name + ", line " + std::to_string(number));
            } catch (const td::SceneError& e) {
                throw std::runtime_error(e.what());
            }
            check_store(at, s.store);
        } else if (name == "hash") {
            // Kept as text and not checked here; replay_command compares it with hash_text's
            // output, and skips the comparison when it is empty.
            replay.recorded_hash = std::string(value);
        } else {
            at.fail("unknown header line '" + std::string(name) + "'");
        }
    }
    // Only these three are required. The other header lines may be absent, and their fields then
    // keep the defaults of ReplayStart.
    if (!seen_scene || !seen_time || !seen_clock)
        throw std::runtime_error(source_name + ": the header needs 'scene', 'frame-time' and 'clock'");
    // The input reader gets every line but the actions, which leave an empty line in their place so
    // that its line numbers stay those of the file.
    std::stringstream rest;
    rest << input_header << "\n";
    const std::size_t input_header_line = number;
    std::size_t frame_lines = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // On a blank line find_first_not_of returns npos, which substr would answer with an
        // exception; min turns it into the line's length and so into an empty text.
        const std::string_view text =
            std::string_view(line).substr(std::min(line.find_first_not_of(" \t"), line.size()));
        if (is_action_line(text)) {
            if (current)
                HeaderLine{source_name, number}.fail(
                    "an action line, which only recordings of version 2 and 1 hold: these days every key "
                    "reaches the game as input");
            ReplayAction action = parse_action(text, source_name, number);
            // Places the action by the number of frame lines above it. An action after two of them
            // gets 2, and run_replay applies it once frames 0 and 1 have run, before frame 2.
            action.before_frame = frame_lines;
            replay.actions.push_back(std::move(action));
            rest << "\n";
            continue;
        }
        // Only lines that start a frame count; comments or blank lines in between would otherwise
        // push later actions to a wrong frame.
        if (text.starts_with("frame ") || text.starts_with("frame\t")) ++frame_lines;
        rest << line << "\n";
    }
    // The header's line number goes along because the reader sees a stream that starts at the
    // input header, while its messages should point into the whole file.
    replay.frames = td::read_input_recording(rest, source_name, input_header_line);
    return replay;
}

Replay read_replay_file(const std::string& path) {
    std::istringstream in(td::read_regular_file(path, path, td::kMaxRecordingBytes));
    return read_replay(in, path);
}

// Feeds in the store, the active scene and then each visited object's name, flags and local
// transform. Whatever else the engine holds, such as component fields, has no part in it, so equal
// hashes mean equality of these values only. Adding a value or changing the order makes the hashes
// in existing recordings stop matching.
std::uint64_t state_hash(td::Engine& engine) {
    Hasher h;
    engine.store().visit([&](const td::SettingsStore::Entry& e) {
        h.text(e.key);
        if (e.type == td::SettingsStore::ValueType::kInt) {
            // The 0 or 1 in front marks the type, so an integer and a string under the same key
            // cannot feed in the same bytes by chance.
            h.number(0);
            h.number(e.int_value);
        } else {
            h.number(1);
            h.text(e.string_value);
        }
    });
    h.number(engine.scenes().active_index());
    engine.world().visit_depth_first([&](td::SceneObject& o) {
        h.text(o.name());
        // Two flags in one number: 1 for active, 2 for destroyed, so an object that is both gives
        // 3.
        h.number((o.active_self() ? 1 : 0) | (o.destroyed() ? 2 : 0));
        const td::Transform& t = o.transform();
        for (float f : {t.local_position().x, t.local_position().y, t.local_position().z,
                        t.local_rotation().x, t.local_rotation().y, t.local_rotation().z,
                        t.local_rotation().w, t.local_scale().x, t.local_scale().y, t.local_scale().z})
            h.real(f);
    });
    return h.value();
}

// Pads to 16 digits, 255 giving 00000000000000ff, so that hashes can be compared as text; the 17th
// char is for the terminating zero.
std::string hash_text(std::uint64_t hash) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
    return buffer;
}

// Builds an engine in exactly the recorded start state. Throws when the scene does not exist, and
// by then the engine's store has already been replaced by the recorded one.
std::unique_ptr<td::Engine> start_replay_engine(const Options& options, const ReplayStart& start,
                                                std::ostream& err) {
    auto engine = make_tool_engine(options, err);
    auto& store = engine->store();
    // Keys left from earlier runs would be visible to the game and would enter the state hash, so
    // only the recorded ones may remain.
    store.delete_all();
    for (auto& [key, value] : start.store.items()) {
        if (value.is_string())
            store.set_string(key, value.get<std::string>());
        else
            store.set_int(key, value.get<int>());
    }
    if (start.scene >= engine->scenes().count())
        throw std::runtime_error("the replay starts in scene " + std::to_string(start.scene) +
                                 ", which the scene list does not have");
    engine->seed(start.seed);
    game::shared().store.plane_number = start.aircraft;
    if (auto* device = engine->system<td::Device>()) {
        device->set_clock(start.clock, start.clock_runs);
        if (!start.language.empty()) device->set_system_language(start.language);
    }
    // Loaded last, so that whatever the scene reads as it starts already finds the recorded store,
    // seed, aircraft and clock.
    engine->scenes().load_now(start.scene);
    return engine;
}

// Runs one engine frame per recorded frame and returns how many ran, which is fewer than recorded
// if the game asks to quit. Errors from applying an action go on to the caller.
std::uint64_t run_replay(td::Engine& engine, const Replay& replay) {
    auto* input = engine.system<td::Input>();
    if (!input) throw std::logic_error("the engine has no input system");
    input->set_source(std::make_unique<td::ReplayInput>(replay.frames));
    std::size_t next_action = 0;
    // The actions recorded between frame `frame - 1` and frame `frame`, at that point again.
    const auto actions_before = [&](std::uint64_t frame) {
        // next_action only moves forward, so each action is applied at most once and in file
        // order; several recorded before the same frame all run here together.
        while (next_action < replay.actions.size() && replay.actions[next_action].before_frame <= frame)
            apply_replay_action(engine, replay.actions[next_action++], replay.source);
    };
    std::uint64_t frames = 0;
    for (; frames < replay.frames.size() && !engine.quit_requested(); ++frames) {
        actions_before(frames);
        engine.frame(replay.start.frame_time);
    }
    // Catches actions recorded after the last frame: with 10 frames, one whose before_frame is 10
    // has no frame left to precede. After an early quit, those belonging to later frames stay out.
    actions_before(frames);
    return frames;
}

// Besides reading the state it changes the engine: it reseeds it and sets its clock again. It
// therefore has to be called before the first recorded frame, or the recording would describe
// another start than the one played.
ReplayStart capture_replay_start(td::Engine& engine, int scene, float frame_time) {
    ReplayStart start;
    start.scene = scene;
    start.frame_time = frame_time;
    // The generator is set to a known seed instead of being asked for its state, so the run and
    // its replay draw the same numbers from here on.
    start.seed = 0;
    engine.seed(start.seed);
    start.aircraft = game::shared().store.plane_number;
    if (auto* device = engine.system<td::Device>()) {
        // From the whole second on, so the replay's clock shows the same seconds at the same frames.
        start.clock = device->now();
        start.clock_runs = !device->clock_is_manual();
        device->set_clock(start.clock, start.clock_runs);
        start.language = device->system_language();
    }
    start.store = store_snapshot(engine.store());
    return start;
}

// Wraps the given source in a recorder and hands that to the engine's input system, which owns it
// from then on. recorder_ is only a plain pointer kept for recognising it. The input goes to a
// part file because the final file's header needs the hash, known only at the end.
ReplayRecorder::ReplayRecorder(td::Engine& engine, std::string file, std::unique_ptr<td::InputSource> source)
    : engine_(engine), file_(std::move(file)), part_(file_ + ".input-part") {
    std::unique_ptr<td::InputRecorder> recorder;
    try {
        recorder = std::make_unique<td::InputRecorder>(std::move(source), part_);
    } catch (const std::runtime_error&) {
        throw std::runtime_error("cannot create the recording " + file_ + " (nor " + part_ + " beside it)");
    }
    recorder_ = recorder.get();
    engine_.require_system<td::Input>().set_source(std::move(recorder));
}

// Without a successful finish() the part file is deleted. The recorder is closed first if it is
// still installed, and its error is swallowed because an exception leaving a destructor would end
// the program.
ReplayRecorder::~ReplayRecorder() {
    if (finished_) return;
    if (td::InputRecorder* r = recorder()) {
        try {
            r->close();
        } catch (const std::runtime_error&) {
            // Nothing of an unfinished recording is kept.
        }
    }
    drop_part();
}

// Walks from the engine's current source through the ones it wraps and compares addresses only.
// recorder_ may point to a recorder already destroyed along with a replaced input, so it must not
// be used before this has found it.
td::InputRecorder* ReplayRecorder::recorder() const {
    // Someone may have given the engine another input since.
    const auto* input = engine_.system<td::Input>();
    for (td::InputSource* s = input ? input->source() : nullptr; s; s = s->wrapped_source())
        if (s == recorder_) return recorder_;
    return nullptr;
}

// Uses the error-code form of remove, so a part file that is already gone, or cannot be deleted,
// does not throw; the destructor relies on that.
void ReplayRecorder::drop_part() {
    std::error_code ec;
    fs::remove(part_, ec);
}

// Must come after construction and before the first frame, since a frame recorded earlier would
// have run from a state other than `start`.
void ReplayRecorder::begin(const ReplayStart& start) {
    if (begun_) throw std::logic_error("a recording begins once");
    if (frames() != 0) throw std::logic_error("frames ran before the recording's start state was taken");
    start_ = start;
    begun_ = true;
}

// Asks the live recorder while there is one; after finish() it answers with the count saved there.
std::uint64_t ReplayRecorder::frames() const {
    const td::InputRecorder* r = finished_ ? nullptr : recorder();
    return r ? r->frames_written() : frames_;
}

// Call it right after the last frame: the hash is taken from the engine as it stands now, and a
// replay takes its own at that same point. Returns the hash, or throws when the input was replaced
// or the file cannot be written.
std::string ReplayRecorder::finish() {
    if (!begun_) throw std::logic_error("a recording finishes after it began");
    if (finished_) throw std::logic_error("a recording finishes once");
    td::InputRecorder* r = recorder();
    if (!r) {
        drop_part();
        throw std::runtime_error("the input was taken away from the recording of " + file_);
    }
    frames_ = r->frames_written();
    try {
        // Closed before the part file is opened for reading below, so that nothing is still
        // waiting in the recorder's buffer.
        r->close();
    } catch (const std::runtime_error&) {
        drop_part();
        throw;
    }
    // Set before the file is written, so a failed write cannot be retried with a second call; the
    // part file is dropped either way.
    finished_ = true;
    const std::string hash = hash_text(state_hash(engine_));
    std::ifstream body(part_, std::ios::binary);
    std::ofstream file(file_, std::ios::binary | std::ios::trunc);
    file << kHeader << "\n"
         << "scene " << start_.scene << "\n"
         << "frame-time " << hex_float(start_.frame_time) << "\n"
         << "seed " << start_.seed << "\n"
         << "aircraft " << start_.aircraft << "\n"
         << "clock " << td::format_date_time(start_.clock) << "\n"
         << "clock-runs " << (start_.clock_runs ? 1 : 0) << "\n";
    if (!start_.language.empty()) file << "language " << start_.language << "\n";
    // dump() without an indent stays on one line and escapes line breaks inside strings, as the
    // line-by-line header requires.
    file << "store " << start_.store.dump() << "\n"
         << "hash " << hash << "\n";
    std::string header_line;
    std::getline(body, header_line);  // the input's own header, written once below
    file << kInputHeader << "\n";
    // Streaming from an empty buffer sets the output's fail bit, so a recording without frames
    // would look like a failed write; hence the look ahead.
    if (body.peek() != std::char_traits<char>::eof()) file << body.rdbuf();
    file.close();
    body.close();
    drop_part();
    // Tested after close(), which flushes, so a disk that fills up at the very end is noticed too.
    if (!file) {
        std::error_code ec;
        fs::remove(file_, ec);  // a recording without its end is no recording
        throw std::runtime_error("could not write " + file_);
    }
    return hash;
}

// Lets the bot fly one mission and records it. A first engine only supplies the start state; the
// flight runs in a second one built from that state, the same way a replay builds its own. Returns
// 0 only if both the recording and the store were saved.
int record_command(const Options& options, const RecordConfig& config, std::ostream& out, std::ostream& err) {
    ReplayStart start;
    // Scene indices run one ahead of missions: mission 3 starts in scene 4.
    start.scene = config.mission + 1;
    start.frame_time = BotPilot::kFrameTime;
    std::unique_ptr<td::Engine> engine;
    {
        // The start state: the store as the flight finds it, the clock of this moment.
        auto probe = make_tool_engine(options, err);
        auto& store = probe->store();
        // Both defaults apply only where the key is missing, so existing progress is kept. For
        // mission 5, level_played becomes 4.
        if (!store.has(game::keys::health_Index)) store.set_int(game::keys::health_Index, 100000);
        if (!store.has(game::keys::level_played)) store.set_int(game::keys::level_played, config.mission - 1);
        start.store = store_snapshot(store);
        if (auto* device = probe->system<td::Device>()) {
            start.clock = device->now();
            start.language = device->system_language();
        }
        store.discard_unsaved_changes();  // the run below writes what it changes
    }
    engine = start_replay_engine(options, start, err);

    // Declared after the engine and so destroyed before it, which the recorder's destructor needs
    // because it looks into the engine's input. On the early returns below, that destructor also
    // removes the part file.
    std::optional<ReplayRecorder> recording;
    try {
        recording.emplace(*engine, config.file, std::make_unique<td::ScriptedInput>());
    } catch (const std::runtime_error& e) {
        err << "record: " << e.what() << "\n";
        return 1;
    }
    recording->begin(start);

    BotPilot pilot(*engine);
    std::string why;
    if (!pilot.attach(why)) {
        err << "record: the bot cannot fly mission " << config.mission << ": " << why << "\n";
        return 1;
    }
    // Without a requested frame count the flight is cut off after 300 seconds of game time.
    const auto limit = config.frames > 0 ? static_cast<std::uint64_t>(config.frames)
                                         : static_cast<std::uint64_t>(300.0 / BotPilot::kFrameTime);
    std::uint64_t frames = 0;
    for (; frames < limit && !engine->quit_requested(); ++frames) {
        // Fetched anew for each frame, since the instance may change or vanish between frames.
        // Both flags start the check as true, and either one turning false ends the recording.
        const game::Game_Manager* manager = game::Game_Manager::instance;
        // Until the outcome has been handled, unless a frame count was asked for.
        if (config.frames == 0 && (!manager || !manager->isCompleteOnce || !manager->isFailedOnce)) break;
        pilot.step();
        engine->frame(start.frame_time);
    }
    std::string hash;
    try {
        // Comes before the store is saved, so the hash describes the state straight after the last
        // frame.
        hash = recording->finish();
    } catch (const std::runtime_error& e) {
        err << "record: " << e.what() << "\n";
        return 1;
    }
    const bool saved = save_for_good(engine->store(), options, "what the run stored is lost", err);
    out << "recorded " << frames << " frames of mission " << config.mission << " to " << config.file
        << "; state hash " << hash << "\n";
    return saved ? 0 : 1;
}

// Returns 2 when the file cannot be read or one of its actions cannot be applied, 1 when the
// engine does not start, the hash differs or the store is not saved, and 0 otherwise.
int replay_command(const Options& options, const std::string& file, std::ostream& out, std::ostream& err) {
    Replay replay;
    try {
        replay = read_replay_file(file);
    } catch (const std::runtime_error& e) {
        err << e.what() << "\n";
        return 2;
    }
    std::unique_ptr<td::Engine> engine;
    try {
        engine = start_replay_engine(options, replay.start, err);
    } catch (const std::exception& e) {
        err << "replay: " << e.what() << "\n";
        return 1;
    }
    std::uint64_t frames = 0;
    try {
        frames = run_replay(*engine, replay);
    } catch (const ReplayError& e) {
        err << e.what() << "\n";
        return 2;
    }
    const std::string hash = hash_text(state_hash(*engine));
    const std::string& recorded_hash = replay.recorded_hash;
    // A file without a hash line has nothing to compare with and counts as matching.
    const bool matches = recorded_hash.empty() || recorded_hash == hash;
    out << "replayed " << frames << " frames of " << file << "; state hash " << hash;
    if (!recorded_hash.empty())
        out << (matches ? " (as recorded)" : " (recorded " + recorded_hash + ": the behaviour changed)");
    out << "\n";
    const bool saved = save_for_good(engine->store(), options, "what the replay stored is lost", err);
    return matches && saved ? 0 : 1;
}

}  // namespace touchdown
