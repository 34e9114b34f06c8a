// Record and replay as the tool commands run them: a recorded flight replays to the same state hash, a
// changed input or start state shows as a different hash, damaged files are refused by line, and
// the window actions of a version 2 recording still act where they were recorded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/services/device.h"
#include "engine/ui/slider.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/plane_activator.h"
#include "harness/replay.h"
#include "tests/harness/tool_run.h"
#include "tests/support/temp_dir.h"

namespace touchdown {
namespace {

namespace fs = std::filesystem;

// Runs recordings through the record and replay commands in-process, and checks their exit codes,
// printed state hash and error text. The fixture owns a temporary folder with a single replay
// file, which both commands and the rewriting helpers share, so a test records or writes the file
// first and then replays it. Exit code 0 stands for a matching hash, 1 for a replay that ends in
// another state and 2 for a file that is refused. Where the hash tells too little, the tests call
// the reader and the replay engine directly and look at the world afterwards.
class Replays : public ::testing::Test {
  protected:
    // `touchdown record FILE --frames N` and `touchdown replay FILE`.
    test::ToolRun record(int frames) const {
        // Writes to the same path that replay() and read() use, so a second recording in a test
        // would take the place of the first.
        RecordConfig config;
        config.file = file;
        config.frames = frames;
        return test::run_tool([&](std::ostream& out, std::ostream& err) {
            return record_command(test::tool_options(), config, out, err);
        });
    }
    test::ToolRun replay() const {
        return test::run_tool([&](std::ostream& out, std::ostream& err) {
            return replay_command(test::tool_options(), file, out, err);
        });
    }
    // Takes the 16 characters after the label, whose own length is the 11 added to the position.
    // Output without the label gives an empty string, so a caller has to check the size before
    // comparing two hashes.
    static std::string hash_in(const std::string& out) {
        const auto at = out.find("state hash ");
        return at == std::string::npos ? "" : out.substr(at + 11, 16);
    }
    std::string read() const {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next replay opens the file.
    void rewrite(const std::string& text) const { std::ofstream(file, std::ios::trunc) << text; }

    // Declaration order matters: dir is built from temp and file from dir. The folder's owner
    // comes first and is therefore destroyed last.
    const td::test::TempDir temp{"td-replay"};
    const fs::path dir = temp.path();
    const std::string file = (dir / "flight.replay").string();
};

TEST_F(Replays, ARecordedFlightReplaysToTheSameHashAndAChangeShows) {
    auto recorded = record(240);
    ASSERT_EQ(recorded.code, 0) << recorded.err;
    const std::string hash = hash_in(recorded.out);
    // Rules out the empty result of hash_in; without this, two outputs that lack a hash would
    // compare as equal below.
    ASSERT_EQ(hash.size(), 16u) << recorded.out;

    auto replayed = replay();
    EXPECT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(hash_in(replayed.out), hash);
    EXPECT_TRUE(replayed.out.find("(as recorded)") != std::string::npos) << replayed.out;
    EXPECT_TRUE(replayed.out.find("replayed 240 frames") != std::string::npos) << replayed.out;

    // Other start money: the hash covers the store, so the replay no longer matches.
    std::string text = read();
    const auto store_at = text.find("\"health_Index\":100000");
    ASSERT_NE(store_at, std::string::npos);
    // Works on a copy, so text still holds the recording as made for the next change. The 21 is
    // the length of the searched key and value, and the new value is as long as the old one.
    rewrite(std::string(text).replace(store_at, 21, "\"health_Index\":100001"));
    auto richer = replay();
    EXPECT_EQ(richer.code, 1);
    EXPECT_NE(hash_in(richer.out), hash);
    EXPECT_TRUE(richer.out.find("the behaviour changed") != std::string::npos) << richer.out;

    // Fewer frames of input: a different end state.
    const auto last = text.rfind("\nframe ");
    // Cuts in front of the last frame line. The + 1 keeps the newline of the line before it, so
    // the file still ends in a complete line and the replay reports a difference (1), not a
    // damaged file (2).
    rewrite(text.substr(0, last + 1));
    auto shorter = replay();
    EXPECT_EQ(shorter.code, 1);
    EXPECT_NE(hash_in(shorter.out), hash);
}

TEST_F(Replays, DamagedFilesAreRefusedNamingTheLine) {
    const std::string good_header =
        "touchdown-replay 1\nscene 2\nframe-time 0x1.111112p-6\nseed 0\naircraft 0\nclock 12/23/2026 "
        "10:00:00\n"
        "store {}\n";
    // A frame in the first input version, with five axes. It has to end in "touches 0" and a
    // newline, because one case below changes the touch count by its place, the second character
    // from the end.
    const std::string kFrame =
        "frame 0 screen 1280 720 back 0 mouse 0 0 0 0x0p+0 0x0p+0 accel 0x0p+0 0x0p+0 0x0p+0 axes 0x0p+0 "
        "0x0p+0 0x0p+0 0x0p+0 0x0p+0 touches 0\n";
    // The same idle frame in the second input version, which adds a focus-lost field and a keys
    // field and has seven axes.
    const std::string kFrame2 =
        "frame 0 screen 1280 720 back 0 focus-lost 0 mouse 0 0 0 0x0p+0 0x0p+0 accel 0x0p+0 0x0p+0 0x0p+0 "
        "axes "
        "0x0p+0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 0x0p+0 keys - - - touches 0\n";
    struct Case {
        const char* what;
        std::string text;
        std::string says;
    };
    // Position 17 in the header is the version digit, right after the 17 characters of
    // "touchdown-replay ", so replace(17, 1, "3") makes the same header claim version 3. Short
    // texts break off at the bad line, since the reader is expected to stop there. The last two
    // cases are well formed and fail because of what scene 2 holds.
    const std::vector<Case> cases = {
        {"not a replay", "td-input 1\n", "line 1: expected 'touchdown-replay 3'"},
        {"a version to come", "touchdown-replay 4\n", "line 1: expected 'touchdown-replay 3'"},
        // Version 3 is input alone, in the input's second version; the older ones keep the first.
        {"an action line in version 3",
         std::string(good_header).replace(17, 1, "3") + "td-input 2\n" + kFrame2 +
             "action press Canvas/Menu/Play\n",
         "line 10: an action line, which only recordings of version 2 and 1 hold"},
        {"version 3 with the old input", std::string(good_header).replace(17, 1, "3") + "td-input 1\n",
         "line 8: unknown header line 'td-input'"},
        {"version 2 with the new input", std::string(good_header).replace(17, 1, "2") + "td-input 2\n",
         "line 8: unknown header line 'td-input'"},
        {"no input", good_header, "the file ends before its input"},
        {"unknown line", "touchdown-replay 1\ncolour red\n", "line 2: unknown header line 'colour'"},
        {"aircraft out of range", "touchdown-replay 1\naircraft 9\n", "line 2: bad aircraft number '9'"},
        {"frame time of zero", "touchdown-replay 1\nframe-time 0\n", "line 2: the frame time"},
        {"bad clock", "touchdown-replay 1\nclock soon\n", "line 2: bad clock"},
        {"store too deep",
         "touchdown-replay 1\nstore " + std::string(200, '[') + std::string(200, ']') + "\n",
         "nested deeper than 100 levels"},
        {"store value of a wrong type", "touchdown-replay 1\nstore {\"p_Cash\": 1.5}\n",
         "line 2: store key \"p_Cash\" must hold"},
        {"missing scene", "touchdown-replay 1\nclock 12/23/2026 10:00:00\nframe-time 0x1p-6\ntd-input 1\n",
         "needs 'scene'"},
        {"bad input line", good_header + "td-input 1\nframe 0 screen 0 720\n", "line 9: screen width 0"},
        {"clock-runs neither 0 nor 1", "touchdown-replay 2\nclock-runs 2\n", "line 2: bad clock-runs"},
        {"language of two words", "touchdown-replay 2\nlanguage Old English\n", "line 2: bad language"},
        {"action cut off before its path", good_header + "td-input 1\n" + kFrame + "action press\n",
         "line 10: the press action ends where its object path should be"},
        {"slider action cut off before its value", good_header + "td-input 1\n" + kFrame + "action slider\n",
         "line 10: the slider action ends where its value should be"},
        {"slider value not finite", good_header + "td-input 1\n" + kFrame + "action slider inf Canvas/S\n",
         "line 10: bad slider value 'inf'"},
        {"unknown action", good_header + "td-input 1\naction wave Canvas/Hand\n",
         "line 9: unknown action 'wave'"},
        {"action between a frame and its touches",
         good_header + "td-input 1\n" + std::string(kFrame).replace(std::string(kFrame).size() - 2, 1, "1") +
             "action focus-lost\n",
         "line 10: the line ends where touch"},
        {"button path the scene does not have",
         good_header + "td-input 1\n" + kFrame + "action down No/Such Button\n",
         "line 10: the down action names \"No/Such Button\", which is no button of scene 2"},
        {"slider path on a button",
         good_header + "td-input 1\n" + kFrame + "action slider 0x1p-1 Canvas/GamePlay/PauseButton\n",
         "line 10: the slider action names \"Canvas/GamePlay/PauseButton\", which is no slider"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rewrite(c.text);
        auto r = replay();
        // 2 means refused; a file that was replayed with another result would give 1.
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.find(file) != std::string::npos) << r.err;
        EXPECT_TRUE(r.err.find(c.says) != std::string::npos) << r.err;
    }
}

// Replays the same 240 frames with and without three action lines, so a difference in the end
// state can come from those lines alone.
TEST_F(Replays, TheWindowActionsOfAVersionTwoRecordingActBetweenTheirFrames) {
    // Mission 1 paid for: three seconds in, the window moved the throttle, held the hold button down
    // and lost its focus; then a second more.
    std::string text =
        "touchdown-replay 2\nscene 2\nframe-time 0x1.111112p-6\nseed 0\naircraft 0\nclock 12/23/2026 "
        "10:00:00\nclock-runs 0\nstore {\"health_Index\":40000,\"level_played\":1}\ntd-input 1\n";
    // A frame of input version 1 with nothing pressed, matching the "td-input 1" line above it.
    // Plain decimal zeros are accepted here as well as the hexadecimal floats.
    const auto frame_line = [](int n) {
        return "frame " + std::to_string(n) +
               " screen 1280 720 back 0 mouse 0 0 0 0 0 accel 0 0 0 axes 0 0 0 0 0 touches 0\n";
    };
    // Frames 0 to 179, which at 1/60 of a second each make up the three seconds before the
    // actions.
    for (int n = 0; n < 180; ++n) text += frame_line(n);
    // 0x1.8p-1 is 1.5 / 2 = 0.75, the throttle value expected at the end.
    const std::string actions =
        "action slider 0x1.8p-1 Canvas/GamePlay/Throttle\naction down FlightUI/Hold\naction focus-lost\n";
    // The numbering goes on at 180, so the file reads as one run of 240 frames whether or not the
    // actions stand in between.
    std::string later;
    for (int n = 180; n < 240; ++n) later += frame_line(n);

    struct Run {
        bool paused;
        float throttle;
        bool hold;
    };
    // Goes around the replay command, which hands back text and an exit code, because the checks
    // need the engine's world after the last frame. Each call starts a new engine from the file
    // just written.
    const auto replay_of = [&](const std::string& body) {
        rewrite(body);
        const Replay replay = read_replay_file(file);
        Options options;
        options.content_dir = default_content_dir();
        std::ostringstream err;
        auto engine = start_replay_engine(options, replay.start, err);
        // The count covers frames alone: it is 240 with the three action lines as well as without
        // them.
        EXPECT_EQ(run_replay(*engine, replay), 240u);
        // isPause is static and outlives the engine, so the plain run, which comes second, also
        // shows that a pause left by the first run does not carry over.
        Run r{game::Game_Manager::isPause, 0.0f, false};
        if (const td::SceneObject* o = engine->world().find_path("Canvas/GamePlay/Throttle"))
            r.throttle = o->get_component<td::Slider>()->value;
        for (const auto* a : engine->world().find_components<game::plane_activator>()) r.hold = a->buttonHold;
        return r;
    };
    const Run acted = replay_of(text + actions + later);
    EXPECT_TRUE(acted.paused);
    // 0.75 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(acted.throttle, 0.75f);
    EXPECT_TRUE(acted.hold);
    const Run plain = replay_of(text + later);
    EXPECT_FALSE(plain.paused);
    EXPECT_EQ(plain.throttle, 0.0f);
    EXPECT_FALSE(plain.hold);
}

// Builds the replay in memory instead of reading a file, so the start state is tested apart from
// the file format.
TEST(ReplayStartState, TheClockRunsOrStandsAsRecordedAndTheLanguageIsTheRecordedOne) {
    struct Case {
        bool clock_runs;
        int second_after;  // of the clock after two and a half seconds of frames
    };
    for (const Case& c : {Case{true, 2}, Case{false, 0}}) {
        SCOPED_TRACE(c.clock_runs ? "running" : "standing");
        Replay replay;
        replay.start.scene = 0;
        replay.start.clock = {2026, 12, 23, 10, 0, 0};
        replay.start.clock_runs = c.clock_runs;
        replay.start.language = "French";
        // 150 default frames last 2.5 seconds at 60 a second. The clock shows whole seconds, so a
        // running one reads 10:00:02 and a standing one stays at 10:00:00.
        replay.frames.resize(150);
        Options options;
        options.content_dir = default_content_dir();
        std::ostringstream err;
        auto engine = start_replay_engine(options, replay.start, err);
        EXPECT_EQ(run_replay(*engine, replay), 150u);
        const auto* device = engine->system<td::Device>();
        // Has to stop the test on failure, since the next lines use the pointer.
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->now(), (td::LocalDateTime{2026, 12, 23, 10, 0, c.second_after}));
        EXPECT_EQ(device->system_language(), "French");
    }
}

}  // namespace
}  // namespace touchdown
