// Input recordings: a scripted run recorded through the engine replays frame for frame, bit for bit,
// including awkward floats, keys and a lost focus; files of the first version still read; damaged
// files fail with the line that is wrong.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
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

// Checks recordings from two sides. The round trip drives an engine with a ScriptedInput wrapped
// in an InputRecorder, keeps the state of each frame, then runs a second engine from the file
// through ReplayInput and compares frame by frame with identical(). The other tests work on the
// text itself: they write frames with write_input_frame or build lines with the helpers below, and
// pass them to read_input_recording. The helpers keep line numbers predictable, since the expected
// errors name them.
constexpr float kDt = 1.0f / 60;

// A folder of this test's own, removed when the test ends.
struct TempFolder : test::TempDir {
    TempFolder() : TempDir("td-input") {}
    std::string file(const std::string& name) const { return (*this / name).string(); }
};

// A busy script: several fingers, taps, the back key, the mouse, axes with values that only an
// exact format survives.
void script_run(ScriptedInput& s, Engine& engine, std::vector<InputState>& seen, Input& input) {
    // Runs n engine frames and keeps a copy of the input state after each. Everything set on the
    // script between two calls lands in the frames that follow, so the order of the steps below
    // decides which index of seen holds what: the calls run 1, 2, 3, 2 and 2 frames, ten in all.
    auto frame = [&](int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine.frame(kDt);
            seen.push_back(input.state());
        }
    };
    s.set_axis("Horizontal", 0.1f);
    // Negative zero equals zero under ==, so only its sign bit can show that it was kept.
    s.set_axis("Vertical", -0.0f);
    // The smallest positive float; the next axis gets the largest finite one.
    s.set_axis("Mouse X", std::numeric_limits<float>::denorm_min());
    s.set_axis("Mouse Y", 3.4028235e38f);
    s.set_axis("Mouse ScrollWheel", std::numeric_limits<float>::infinity());
    // The last value is the first float above 1, which a format with too few digits would round to
    // 1.
    s.set_acceleration({1.0f / 3.0f, -9.81f, std::nextafter(1.0f, 2.0f)});
    s.touch_begin(0, {100.3f, 200.7f});
    s.tap({640.1f, 360.9f});
    frame();
    s.touch_move(0, {101.33333f, 199.1f});
    s.press_back();
    s.mouse_press({12.5f, 7.25f});
    frame(2);
    s.set_screen(2400, 1080);
    s.tap({640.0f, 361.0f});
    s.touch_move(0, {0.1f, 0.2f});
    s.mouse_release();
    frame(3);
    s.touch_cancel(0);
    // NaN is not equal even to itself, so comparing this frame with == on floats would fail on a
    // perfect replay.
    s.set_axis("Mouse ScrollWheel", std::numeric_limits<float>::quiet_NaN());
    s.set_axis("Right Trigger", 0.75f);
    s.press_key(Key::G);
    s.press_key(Key::ControllerRightShoulder);
    // Comes after the key presses but before the same frame, so one frame holds both new keys and
    // the lost focus.
    s.lose_focus();
    frame(2);
    s.release_key(Key::G);
    s.press_key(Key::G);  // up in one frame, down again in the next
    // Pressed after G's second press, so it is expected to go down in the same later frame as G,
    // not in the one where G comes up.
    s.press_key(Key::PageUp);
    frame(2);
}

TEST(InputRecording, ARecordedRunReplaysBitForBit) {
    const TempFolder temp;
    const std::string path = temp.file("roundtrip.rec");
    std::vector<InputState> recorded;
    {
        // The block destroys the recording engine before the replay opens the same file.
        Engine engine;
        auto& input = engine.add_system<Input>(
            std::make_unique<InputRecorder>(std::make_unique<ScriptedInput>(), path));
        auto* recorder = input.source_as<InputRecorder>();
        // The cast holds because the recorder was built around a ScriptedInput just above.
        auto& script = static_cast<ScriptedInput&>(recorder->inner());
        script_run(script, engine, recorded, input);
        // Closed before the count is checked and before the file is read back.
        recorder->close();
        EXPECT_EQ(recorder->frames_written(), recorded.size());
    }
    // An assert, not an expect, because the checks below index up to recorded[9].
    ASSERT_EQ(recorded.size(), 10u);

    Engine engine;
    auto& input = engine.add_system<Input>(std::make_unique<ReplayInput>(path));
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        engine.frame(kDt);
        // The message counts from 1, as the frame numbers in the file do.
        EXPECT_TRUE(identical(input.state(), recorded[i])) << "frame " << i + 1;
    }
    auto* replay = input.source_as<ReplayInput>();
    EXPECT_TRUE(replay->finished());
    // The script did produce the awkward values, so the comparison above tested them.
    EXPECT_TRUE(std::signbit(recorded[0].axes[1]));
    // The NaN set on the scroll wheel before the seventh frame is still there in the last one.
    EXPECT_TRUE(std::isnan(recorded.back().axes[4]));
    EXPECT_EQ(recorded[1].touch_count, 2);
    EXPECT_TRUE(recorded[1].back_key_down);
    EXPECT_TRUE(recorded[6].focus_lost);
    // Focus was lost once, so the flag must last for a single frame.
    EXPECT_FALSE(recorded[7].focus_lost);
    EXPECT_EQ(recorded[6].keys_down, key_bit(Key::G) | key_bit(Key::ControllerRightShoulder));
    EXPECT_EQ(recorded[8].keys_up, key_bit(Key::G));
    EXPECT_EQ(recorded[9].keys_down, key_bit(Key::G) | key_bit(Key::PageUp));
    // The right shoulder button was pressed three frames earlier and never released, so it is held
    // here without being in keys_down.
    EXPECT_EQ(recorded[9].keys_held,
              key_bit(Key::G) | key_bit(Key::PageUp) | key_bit(Key::ControllerRightShoulder));
    EXPECT_EQ(recorded[6].axis(Axis::RightTrigger), 0.75f);

    // Past the end: nothing touches, on the last screen size.
    engine.frame(kDt);
    EXPECT_EQ(input.touch_count(), 0);
    // The width set by set_screen before the fourth frame, not the starting one.
    EXPECT_EQ(input.screen_width(), 2400);
}

TEST(InputRecording, AFrameOfEveryKindOfInputReadsBackTheSame) {
    InputState s;
    s.focus_lost = true;
    s.keys_held = key_bit(Key::Space) | key_bit(Key::ControllerStart);
    s.keys_down = key_bit(Key::Space);
    s.keys_up = key_bit(Key::A) | key_bit(Key::Digit9);
    s.axes[static_cast<std::size_t>(Axis::LeftTrigger)] = 0.25f;
    Touch on_button{3, {5, 6}, {0, 0}, TouchPhase::Began, 1};
    // Set on this touch only. The second touch keeps the default, which must read back as -1.
    on_button.placed_button = 41;
    s.add_touch(on_button);
    s.add_touch({4, {7, 8}, {1, 0}, TouchPhase::Moved, 2});
    // write_input_frame writes to a C stream, so the text goes through a temporary file that
    // vanishes when closed.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("td-input 2\n", f);
    write_input_frame(f, s, 1);
    write_input_frame(f, InputState{}, 2);
    // Besides going back to the start, this is the repositioning C requires between writing and
    // reading on one stream.
    std::rewind(f);
    std::string text;
    // c is an int so that EOF stays distinct from every byte value.
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text.push_back(static_cast<char>(c));
    std::fclose(f);
    // The three lists are the keys held, gone down and gone up, in that order. An empty list is
    // written as "-", as the next check shows, so the number of tokens stays fixed.
    EXPECT_NE(text.find(" keys Space,ControllerStart Space A,Digit9 touches 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" keys - - - touches 0\n"), std::string::npos) << text;
    std::istringstream in(text);
    const auto frames = read_input_recording(in, "rec");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(identical(frames[0], s));
    EXPECT_EQ(frames[0].touch(0).placed_button, 41);
    EXPECT_EQ(frames[0].touch(1).placed_button, -1);
    // The second frame follows one full of input, so this also shows that nothing carries over
    // from frame to frame.
    EXPECT_TRUE(identical(frames[1], InputState{}));
}

TEST(InputRecording, IdenticalTellsSignedZerosAndStaleSlotsApart) {
    InputState a, b;
    EXPECT_TRUE(identical(a, b));
    // The two zeros compare equal as floats, so the comparison has to look at the bits.
    b.axes[0] = -0.0f;
    EXPECT_FALSE(identical(a, b));
    b.axes[0] = 0.0f;
    a.touches[5].position = {9, 9};  // beyond touch_count: not part of the frame
    EXPECT_TRUE(identical(a, b));
    a.add_touch({1, {2, 3}, {0, 0}, TouchPhase::Moved, 1});
    b.add_touch({1, {2, 3}, {0, 0}, TouchPhase::Stationary, 1});
    // The touches differ only in phase. The stale slot 5 in a plays no part, as the check above
    // showed.
    EXPECT_FALSE(identical(a, b));
    // Every field of the newer input counts.
    const auto differs = [](auto change) {
        // Starts from two default states and changes one, so a true result can come only from the
        // field the caller touched.
        InputState x, y;
        change(y);
        return !identical(x, y);
    };
    EXPECT_TRUE(differs([](InputState& y) { y.focus_lost = true; }));
    EXPECT_TRUE(differs([](InputState& y) { y.keys_held = key_bit(Key::G); }));
    EXPECT_TRUE(differs([](InputState& y) { y.keys_down = key_bit(Key::G); }));
    EXPECT_TRUE(differs([](InputState& y) { y.keys_up = key_bit(Key::G); }));
    // Index 6 is the last of the seven axes, so a comparison that stopped at the first version's
    // five would miss it.
    EXPECT_TRUE(differs([](InputState& y) { y.axes[6] = 1.0f; }));
    InputState c, d;
    c.add_touch({1, {2, 3}, {0, 0}, TouchPhase::Began, 1});
    // Copied whole, so placed_button is the only difference left.
    d = c;
    d.touches[0].placed_button = 2;
    EXPECT_FALSE(identical(c, d));
}

// One damaged recording: a name for the failure trace, the full text, and a piece that the error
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

std::string frame_line(int n, const std::string& touches = "0") {
    // The touch count is passed as text and no touch lines are added, so a case can announce more
    // touches than it supplies.
    return "frame " + std::to_string(n) +
           " screen 1280 720 back 0 mouse 0 0 0 0 0 accel 0 0 0 axes 0 0 0 0 0 touches " + touches + "\n";
}

// A frame line of the second version, with its focus-lost, keys and axes as given.
std::string frame_line_2(int n, const std::string& focus, const std::string& keys,
                         const std::string& axes = "0 0 0 0 0 0 0", const std::string& touches = "0") {
    // focus holds the word and its flag together, and keys holds all three lists, so a case can
    // leave out or spoil any part of them.
    return "frame " + std::to_string(n) + " screen 1280 720 back 0 " + focus +
           " mouse 0 0 0 0 0 accel 0 0 0 axes " + axes + " keys " + keys + " touches " + touches + "\n";
}

// A recording of one frame with one touch line.
std::string one_touch(const std::string& touch_line) {
    return "td-input 1\n" + frame_line(1, "1") + touch_line + "\n";
}

TEST(InputRecording, DamagedFilesNameTheLineAtFault) {
    const BadFile cases[] = {
        {"empty", "", "rec: empty file"},
        {"header", "td-input 3\n", "rec, line 1: expected 'td-input 2' (or 'td-input 1')"},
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
        // The second version's fields.
        {"no focus-lost", "td-input 2\n" + frame_line(1),
         "rec, line 2: expected 'focus-lost' but found 'mouse'"},
        {"focus-lost flag", "td-input 2\n" + frame_line_2(1, "focus-lost 2", "- - -"),
         "rec, line 2: focus-lost must be 0 or 1"},
        {"five axes", "td-input 2\n" + frame_line_2(1, "focus-lost 0", "- - -", "0 0 0 0 0"),
         "rec, line 2: bad axis value 'keys'"},
        {"unknown key", "td-input 2\n" + frame_line_2(1, "focus-lost 0", "G,Hyper - -"),
         "rec, line 2: unknown key 'Hyper' in the keys held"},
        {"empty key name", "td-input 2\n" + frame_line_2(1, "focus-lost 0", "- G, -"),
         "rec, line 2: unknown key '' in the keys gone down"},
        {"key twice", "td-input 2\n" + frame_line_2(1, "focus-lost 0", "- - B,B"),
         "rec, line 2: key 'B' twice in the keys gone up"},
        {"keys cut off", "td-input 2\n" + frame_line_2(1, "focus-lost 0", "-"),
         "rec, line 2: unknown key 'touches' in the keys gone down"},
        {"touch without its placed button",
         "td-input 2\n" + frame_line_2(1, "focus-lost 0", "- - -", "0 0 0 0 0 0 0", "1") +
             "touch 0 Began 0 0 0 0 1\n",
         "rec, line 3: the line ends where placed button should be"},
        {"placed button below -1",
         "td-input 2\n" + frame_line_2(1, "focus-lost 0", "- - -", "0 0 0 0 0 0 0", "1") +
             "touch 0 Began 0 0 0 0 1 -2\n",
         "rec, line 3: placed button -2 is outside -1..16777215"},
    };
    for (const auto& c : cases) {
        // The cases share the checks below, so this name tells which one failed.
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        try {
            read_input_recording(in, "rec");
            // Reached only when the damaged text was read without an exception.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // Looks for the text anywhere in the message, so wording around it does not matter.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    // Also covers what the reader must tolerate: a carriage return after the header, a blank line
    // between frames, and hex and plain decimal floats in one file.
    std::istringstream good("td-input 1\r\n" + kFrame1 + "\n" + frame_line(2));
    const auto frames = read_input_recording(good, "rec");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].touch(0).position, (Vec2{100, 100}));
    // A first-version frame holds no keys, no lost focus, no trigger and no placed button.
    EXPECT_EQ(frames[0].keys_held | frames[0].keys_down | frames[0].keys_up, 0u);
    EXPECT_FALSE(frames[0].focus_lost);
    // The first version has five axes, so index 5 has no value in the file and must read as zero.
    EXPECT_EQ(frames[0].axes[5], 0.0f);
    EXPECT_EQ(frames[0].touch(0).placed_button, -1);
}

TEST(InputRecording, MissingFilesAreClearErrors) {
    const TempFolder temp;
    // The folder belongs to this test and nothing is written to it, so the file cannot be there.
    const std::string path = temp.file("does_not_exist.rec");
    try {
        // The error must come from the constructor, before any frame is asked for.
        ReplayInput replay(path);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The message has to name the path, so that whoever sees it knows which file was wanted.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
    // The recorder must also fail on construction, here because the folder for its output does not
    // exist, and not later when frames are written.
    EXPECT_THROW(InputRecorder(std::make_unique<ScriptedInput>(), "/nonexistent-dir/x.rec"),
                 std::runtime_error);
}

}  // namespace
}  // namespace td::test
