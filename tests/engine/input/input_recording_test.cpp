// Input recordings: a scripted run recorded through the engine replays frame for frame, bit for bit,
// including awkward floats; damaged files fail with the line that is wrong.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/input/input.h"
#include "engine/input/input_recording.h"
#include "engine/input/scripted_input.h"
#include "engine/runtime/engine.h"
#include "tests/support/temp_dir.h"

namespace td::test {
namespace {

// Runs a script on one engine whose ScriptedInput sits inside an InputRecorder, keeping a copy of
// the state after each frame. A second engine then reads the same file through ReplayInput, and
// the two sequences are compared with identical(). The parser is tested apart from any engine:
// small helpers assemble recordings as text, read_input_recording takes them from a string stream,
// and the message it throws is searched for the expected words. The recorder has to be closed
// before the replay opens its file.
constexpr float kDt = 1.0f / 60;

// A folder of this test's own, removed when the test ends.
struct TempFolder : test::TempDir {
    TempFolder() : TempDir("td-input") {}
    std::string file(const std::string& name) const { return (*this / name).string(); }
};

// A busy script: several fingers, taps, the back key, the mouse, axes with values that only an
// exact format survives.
void script_run(ScriptedInput& s, Engine& engine, std::vector<InputState>& seen, Input& input) {
    // Runs n frames and copies the state after each one, so seen[i] holds frame i + 1.
    auto frame = [&](int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine.frame(kDt);
            seen.push_back(input.state());
        }
    };
    s.set_axis("Horizontal", 0.1f);
    s.set_axis("Vertical", -0.0f);
    // The smallest subnormal and, below it, the largest finite float: a format with a fixed number
    // of decimals would turn the first into zero.
    s.set_axis("Mouse X", std::numeric_limits<float>::denorm_min());
    s.set_axis("Mouse Y", 3.4028235e38f);
    s.set_axis("Mouse ScrollWheel", std::numeric_limits<float>::infinity());
    // 1/3 has no finite binary form and nextafter gives the float just above 1, so losing even the
    // last bit of either shows up.
    s.set_acceleration({1.0f / 3.0f, -9.81f, std::nextafter(1.0f, 2.0f)});
    s.touch_begin(0, {100.3f, 200.7f});
    // Finger 0 is down, so the tap takes finger 1. It begins in frame 1 and ends in frame 2, which
    // is why recorded[1] holds two touches.
    s.tap({640.1f, 360.9f});
    frame();
    s.touch_move(0, {101.33333f, 199.1f});
    // Queued after the first frame, so the key is down in frame 2, that is recorded[1].
    s.press_back();
    s.mouse_press({12.5f, 7.25f});
    frame(2);
    s.set_screen(2400, 1080);
    s.tap({640.0f, 361.0f});
    s.touch_move(0, {0.1f, 0.2f});
    s.mouse_release();
    frame(3);
    s.touch_cancel(0);
    // Replaces the infinity set earlier. Axis values are held, so the last recorded frame still
    // carries the NaN.
    s.set_axis("Mouse ScrollWheel", std::numeric_limits<float>::quiet_NaN());
    frame(2);
}

TEST(InputRecording, ARecordedRunReplaysBitForBit) {
    const TempFolder temp;
    const std::string path = temp.file("roundtrip.rec");
    std::vector<InputState> recorded;
    {
        Engine engine;
        auto& input = engine.add_system<Input>(
            std::make_unique<InputRecorder>(std::make_unique<ScriptedInput>(), path));
        auto* recorder = input.source_as<InputRecorder>();
        // The cast holds because the recorder was built around a ScriptedInput just above.
        auto& script = static_cast<ScriptedInput&>(recorder->inner());
        script_run(script, engine, recorded, input);
        recorder->close();
        EXPECT_EQ(recorder->frames_written(), recorded.size());
    }
    // The script runs 1 + 2 + 3 + 2 frames. This stops the test if any are missing, as fixed
    // indices are read below.
    ASSERT_EQ(recorded.size(), 8u);

    Engine engine;
    auto& input = engine.add_system<Input>(std::make_unique<ReplayInput>(path));
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        engine.frame(kDt);
        // A plain float comparison would not do: NaN never equals itself, and -0 equals 0.
        EXPECT_TRUE(identical(input.state(), recorded[i])) << "frame " << i + 1;
    }
    auto* replay = input.source_as<ReplayInput>();
    EXPECT_TRUE(replay->finished());
    // The script did produce the awkward values, so the comparison above tested them.
    EXPECT_TRUE(std::signbit(recorded[0].axes[1]));
    EXPECT_TRUE(std::isnan(recorded.back().axes[4]));
    EXPECT_EQ(recorded[1].touch_count, 2);
    EXPECT_TRUE(recorded[1].back_key_down);

    // Past the end: nothing touches, on the last screen size.
    engine.frame(kDt);
    EXPECT_EQ(input.touch_count(), 0);
    EXPECT_EQ(input.screen_width(), 2400);
}

TEST(InputRecording, IdenticalTellsSignedZerosAndStaleSlotsApart) {
    InputState a, b;
    EXPECT_TRUE(identical(a, b));
    b.axes[0] = -0.0f;
    EXPECT_FALSE(identical(a, b));
    b.axes[0] = 0.0f;
    a.touches[5].position = {9, 9};  // beyond touch_count: not part of the frame
    EXPECT_TRUE(identical(a, b));
    // The two touches differ in nothing but their phase, which is enough to make the frames
    // differ.
    a.add_touch({1, {2, 3}, {0, 0}, TouchPhase::Moved, 1});
    b.add_touch({1, {2, 3}, {0, 0}, TouchPhase::Stationary, 1});
    EXPECT_FALSE(identical(a, b));
}

// One malformed recording: a label for the trace, the file's text, and a piece that the error
// message must contain.
struct BadFile {
    const char* what;
    std::string text;
    const char* expected;
};

const std::string kFrame1 =
    "frame 1 screen 1280 720 back 0 mouse 0 0 0 0x0p+0 0x0p+0 accel 0x0p+0 0x0p+0 0x0p+0 "
    "axes 0x0p+0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 touches 1\n"
    "touch 0 Began 0x1.9p+6 0x1.9p+6 0x0p+0 0x0p+0 1\n";

// The touch count is passed as text and no touch lines are added, so a case can claim a count that
// its lines do not match.
std::string frame_line(int n, const std::string& touches = "0") {
    return "frame " + std::to_string(n) +
           " screen 1280 720 back 0 mouse 0 0 0 0 0 accel 0 0 0 axes 0 0 0 0 0 touches " + touches + "\n";
}

// A recording of one frame with one touch line.
std::string one_touch(const std::string& touch_line) {
    return "td-input 1\n" + frame_line(1, "1") + touch_line + "\n";
}

TEST(InputRecording, DamagedFilesNameTheLineAtFault) {
    const BadFile cases[] = {
        {"empty", "", "rec: empty file"},
        {"header", "td-input 2\n", "rec, line 1: expected 'td-input 1'"},
        {"bad phase", one_touch("touch 0 Pressed 0 0 0 0 1"), "rec, line 3: unknown touch phase 'Pressed'"},
        {"missing touch line", "td-input 1\n" + frame_line(1, "2") + "touch 0 Began 0 0 0 0 1\n",
         "rec, line 4: the file ends where touch 2 of 2 should be"},
        {"touch line where a frame should be", "td-input 1\n" + frame_line(1, "1") + frame_line(2),
         "rec, line 3: expected 'touch' but found 'frame'"},
        {"bad float",
         "td-input 1\n" + kFrame1 + frame_line(2) + "frame 3 screen 1280 720 back 0 mouse 0 0 0 0x1.zp+0",
         "rec, line 5: bad mouse position '0x1.zp+0'"},
        {"skipped frame", "td-input 1\n" + frame_line(1) + frame_line(3),
         "rec, line 3: frame 3 follows frame 1"},
        {"short line", "td-input 1\nframe 1 screen 1280",
         "rec, line 2: the line ends where screen height should be"},
        {"extra token", "td-input 1\n" + frame_line(1).substr(0, frame_line(1).size() - 1) + " 7\n",
         "rec, line 2: unexpected '7' at the end of the line"},
        {"too many touches", "td-input 1\n" + frame_line(1, "11"),
         "rec, line 2: touch count 11 is outside 0..10"},
        {"flag", "td-input 1\nframe 1 screen 1280 720 back 2", "rec, line 2: back key must be 0 or 1"},
        {"stray line", "td-input 1\n" + kFrame1 + "hello\n",
         "rec, line 4: expected a 'frame' line but found 'hello'"},
        // Values no platform reports, which the game's counters and geometry must never see.
        {"tap count at the int limit", one_touch("touch 0 Began 0 0 0 0 2147483647"),
         "rec, line 3: tap count 2147483647 is outside 1..1000"},
        {"tap count of zero", one_touch("touch 0 Began 0 0 0 0 0"),
         "rec, line 3: tap count 0 is outside 1..1000"},
        {"negative finger", one_touch("touch -1 Began 0 0 0 0 1"),
         "rec, line 3: finger id -1 is outside 0..1023"},
        {"finger down twice",
         "td-input 1\n" + frame_line(1, "2") + "touch 4 Began 0 0 0 0 1\ntouch 4 Moved 0 0 0 0 1\n",
         "rec, line 4: finger 4 is down twice in one frame"},
        {"infinite touch position", one_touch("touch 0 Began inf 0 0 0 1"),
         "rec, line 3: touch position must be a finite number"},
        {"NaN touch delta", one_touch("touch 0 Moved 0 0 0 nan 1"),
         "rec, line 3: touch delta must be a finite number"},
        {"NaN mouse position", "td-input 1\nframe 1 screen 1280 720 back 0 mouse 0 0 0 nan 0",
         "rec, line 2: mouse position must be a finite number"},
        {"huge screen", "td-input 1\nframe 1 screen 2147483647 720",
         "rec, line 2: screen width 2147483647 is outside 1..65536"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        try {
            read_input_recording(in, "rec");
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    // A carriage return after the header and an empty line between frames are both accepted.
    std::istringstream good("td-input 1\r\n" + kFrame1 + "\n" + frame_line(2));
    const auto frames = read_input_recording(good, "rec");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].touch(0).position, (Vec2{100, 100}));
}

TEST(InputRecording, MissingFilesAreClearErrors) {
    const TempFolder temp;
    const std::string path = temp.file("does_not_exist.rec");
    try {
        // The file is opened in the constructor, so the error comes before any frame runs.
        ReplayInput replay(path);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
    EXPECT_THROW(InputRecorder(std::make_unique<ScriptedInput>(), "/nonexistent-dir/x.rec"),
                 std::runtime_error);
}

}  // namespace
}  // namespace td::test
