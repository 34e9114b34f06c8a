// The touchdown command line, run in-process: the store subcommands, scenes and inspect, the
// scenario runner (passing, failing and bad scenarios, on the sample scene and on a scene built in
// code, with a step kind added from outside), play, and argument errors.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <optional>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/touchdown/cli.h"
#include "apps/touchdown/commands.h"
#include "engine/core/reflection.h"
#include "engine/storage/settings_store.h"
#include "harness/demo_components.h"
#include "harness/runtime_setup.h"
#include "harness/scenario.h"
#include "tests/app/cli_runner.h"
#include "tests/support/temp_dir.h"

namespace touchdown {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Commands run inside the test process, so an environment change would reach the next test if
// TearDown did not undo it. Each test has its own temporary folder; the data folder in it is only
// named here, not created, so its files exist only once a command has saved.
class Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        // The runner's own tests read a small sample content folder, not the game's.
        if (const char* c = std::getenv("TOUCHDOWN_CONTENT_DIR")) saved_content = c;
        ::setenv("TOUCHDOWN_CONTENT_DIR", TOUCHDOWN_SAMPLE_CONTENT_DIR, 1);
    }
    void TearDown() override {
        // A variable that was unset is removed again rather than set to an empty text, which
        // getenv would report as present.
        if (saved_content)
            ::setenv("TOUCHDOWN_CONTENT_DIR", saved_content->c_str(), 1);
        else
            ::unsetenv("TOUCHDOWN_CONTENT_DIR");
    }
    std::optional<std::string> saved_content;

    CliResult cli(std::vector<std::string> args) { return run_cli_args(std::move(args)); }
    // Creates the parent folders too, so a name such as "content/scenes/a.json" builds a whole
    // content tree. An existing file of that name is overwritten. The full path comes back, ready
    // for use as a command argument.
    std::string write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p.string();
    }
    // Successive runs in one test overwrite the same scenario.json but share the data folder, so
    // what one run stores is there for the next unless `extra` holds --fresh.
    CliResult run(const std::string& scenario, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"run", write("scenario.json", scenario), "--data-dir", data};
        args.insert(args.end(), extra.begin(), extra.end());
        return cli(args);
    }

    // The order of these three members matters: `dir` is initialised from `temp` and `data` from
    // `dir`, in order of declaration.
    const td::test::TempDir temp{"td-cli"};
    const fs::path dir = temp.path();
    const std::string data = (dir / "data").string();
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(Cli, StoreSubcommandsRoundTripThroughTheDataDir) {
    // --any-key lets these made-up names through the check of keys that the set command otherwise
    // makes.
    EXPECT_EQ(cli({"store", "set", "cash", "250", "--any-key", "--data-dir", data}).code, 0);
    // The smallest 32-bit integer, which must survive being parsed, saved and printed. The other
    // edge, 2147483648, is one too many and is among the refused arguments of the next test.
    EXPECT_EQ(cli({"store", "set", "debt", "-2147483648", "--any-key", "--data-dir", data}).code, 0);
    EXPECT_EQ(cli({"store", "set", "name", "Ace \"One\"", "--string", "--any-key", "--data-dir", data}).code,
              0);
    EXPECT_EQ(cli({"store", "set", "level", "3", "--any-key", "--data-dir", data}).code, 0);
    EXPECT_TRUE(fs::exists(fs::path(data) / "store.dat"));

    auto shown = cli({"store", "show", "--data-dir", data});
    EXPECT_EQ(shown.code, 0);
    // The keys come out sorted, level before name, although name was set first. Texts are quoted
    // and escaped, numbers are bare, so the two types can be told apart.
    EXPECT_EQ(shown.out, "cash = 250\ndebt = -2147483648\nlevel = 3\nname = \"Ace \\\"One\\\"\"\n");

    auto as_json = cli({"store", "show", "--json", "--data-dir", data});
    EXPECT_EQ(as_json.code, 0);
    json parsed;
    ASSERT_NO_THROW(parsed = json::parse(as_json.out)) << as_json.out;  // one value, nothing after it
    EXPECT_EQ(parsed,
              json::parse(R"({"cash": 250, "debt": -2147483648, "level": 3, "name": "Ace \"One\""})"));

    auto got = cli({"store", "get", "name", "--data-dir", data});
    EXPECT_EQ(got.code, 0);
    // Unlike show, get prints a text as it is, without quotes or escapes, so that a script can use
    // it directly.
    EXPECT_EQ(got.out, "Ace \"One\"\n");
    EXPECT_EQ(cli({"store", "get", "cash", "--data-dir", data}).out, "250\n");
    auto missing = cli({"store", "get", "nothing", "--data-dir", data});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(has(missing.err, "nothing")) << missing.err;
    // The complaint goes to the error stream alone, so a script that captures the output gets
    // nothing instead of a message it might take for a value.
    EXPECT_EQ(missing.out, "");

    // A key changes type when written the other way.
    EXPECT_EQ(cli({"store", "set", "cash", "lots", "--string", "--any-key", "--data-dir", data}).code, 0);
    EXPECT_EQ(json::parse(cli({"store", "show", "--json", "--data-dir", data}).out)["cash"], "lots");

    EXPECT_EQ(cli({"store", "reset", "--data-dir", data}).code, 0);
    EXPECT_EQ(cli({"store", "show", "--data-dir", data}).out, "");
    EXPECT_EQ(cli({"store", "show", "--json", "--data-dir", data}).out, "{}\n");
    // Opens the file itself, so the check does not depend on what the show command chooses to
    // print.
    EXPECT_EQ(td::SettingsStore::open(fs::path(data) / "store.dat").size(), 0u);
}

TEST_F(Cli, BadArgumentsPrintTheUsageLineAndFail) {
    struct Case {
        std::vector<std::string> args;
        std::string usage;
    };
    // The values refused for p_Cash are a number with a letter after it, a fraction and one more
    // than the largest 32-bit integer. The line with p_cash has a good value but the wrong case in
    // its key. --record is tried with --bot and with --headless, each of which it excludes.
    const std::vector<Case> cases = {
        {{}, "Usage: touchdown"},
        {{"fly"}, "Usage: touchdown"},
        {{"store"}, "Usage: touchdown store"},
        {{"store", "set", "cash"}, "Usage: touchdown store set"},
        {{"store", "set", "p_Cash", "12x"}, "Usage: touchdown store set"},
        {{"store", "set", "p_Cash", "1.5"}, "Usage: touchdown store set"},
        {{"store", "set", "p_Cash", "2147483648"}, "Usage: touchdown store set"},
        {{"store", "set", "p_cash", "5"}, "Usage: touchdown store set"},
        {{"store", "get"}, "Usage: touchdown store get"},
        {{"store", "show", "--yaml"}, "Usage: touchdown store show"},
        {{"run"}, "Usage: touchdown run"},
        {{"inspect"}, "Usage: touchdown inspect"},
        {{"play", "--aircraft", "9"}, "Usage: touchdown play"},
        {{"play", "--record", data + "/game.replay", "--bot"}, "Usage: touchdown play"},
        {{"play", "--record", data + "/game.replay", "--headless"}, "Usage: touchdown play"},
        {{"fly", "0"}, "Usage: touchdown fly"},
        {{"fly", "1", "--aircraft", "x"}, "Usage: touchdown fly"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // With the data folder given, a command that accepted its bad arguments would write there,
        // where the check after the loop looks for a store file.
        args.push_back("--data-dir");
        args.push_back(data);
        // The first case stands for the bare program name, so the two words just added have to go
        // again.
        if (c.args.empty()) args.clear();
        auto r = cli(args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(has(r.err, c.usage)) << r.err;
    }
    EXPECT_FALSE(fs::exists(fs::path(data) / "store.dat"));  // nothing was written

    // Help that was asked for goes to the output with exit code 0; the same usage text after a
    // mistake goes to the error stream with exit code 2.
    for (auto sub : {std::vector<std::string>{"--help"}, {"run", "--help"}, {"store", "set", "--help"}}) {
        auto r = cli(sub);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(has(r.out, "Usage: touchdown")) << r.out;
    }
}

TEST_F(Cli, DataDirDefaultsFollowTheEnvironment) {
    // An optional keeps "not set" apart from "set to an empty text", so that each variable can be
    // put back exactly.
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // All three are saved before the first one is changed. The checks below use EXPECT, which
    // carries on after a failure; a failed ASSERT would leave the test before the restores and
    // keep HOME at /c/home for the tests that follow.
    const auto td_dir = saved("TOUCHDOWN_DATA_DIR"), xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    ::setenv("TOUCHDOWN_DATA_DIR", "/a/td", 1);
    ::setenv("XDG_DATA_HOME", "/b/xdg", 1);
    ::setenv("HOME", "/c/home", 1);
    // All three variables are set at this point, so this shows which one wins. Each is then unset
    // in turn to uncover the next. The first is used as it stands, while XDG_DATA_HOME gets
    // "touchdown" added and HOME gets ".local/share/touchdown".
    EXPECT_EQ(default_data_dir(), fs::path("/a/td"));
    ::unsetenv("TOUCHDOWN_DATA_DIR");
    EXPECT_EQ(default_data_dir(), fs::path("/b/xdg/touchdown"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(default_data_dir(), fs::path("/c/home/.local/share/touchdown"));
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    restore("TOUCHDOWN_DATA_DIR", td_dir);
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

TEST_F(Cli, ScenesAndInspectReadTheContentFolder) {
    auto listed = cli({"scenes", "--data-dir", data});
    EXPECT_EQ(listed.code, 0);
    EXPECT_EQ(listed.out, "0  Start  start.json\n");

    // A scene can be given by its index, its name or the path of its file. All three must lead to
    // the same scene, shown as number 0 even when only the path was given.
    for (const std::string& which : std::vector<std::string>{
             "0", "Start", std::string(TOUCHDOWN_SAMPLE_CONTENT_DIR) + "/scenes/start.json"}) {
        auto r = cli({"inspect", which, "--data-dir", data});
        SCOPED_TRACE(which);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(has(r.out, "scene 0 \"Start\"")) << r.out;
        EXPECT_TRUE(has(r.out, "\nBoard [tag Untagged, layer 5, active]\n")) << r.out;
        EXPECT_TRUE(has(r.out, "    spinner = \"Turntable/Rotor:DemoSpinner\"\n")) << r.out;
        EXPECT_TRUE(has(r.out, "    lamps = [\"Turntable/Rotor/Beacon\"]\n")) << r.out;
        EXPECT_TRUE(has(r.out, "      degrees_per_second = 45.0\n")) << r.out;  // the include's override
        EXPECT_TRUE(has(r.out, "      updates = 0\n")) << r.out;                // no frame ran
    }

    // Another content folder, with a scene that does not build.
    write("content/scenes/index.json", R"({"scenes": [{"name": "Start", "file": "a.json"},
                                                     {"name": "Broken", "file": "b.json"}]})");
    write("content/scenes/a.json", R"({"objects": [{"name": "Only"}]})");
    // The text "many" stands where DemoSwitch has an integer, so the file is good JSON and fails
    // only when its component is filled in.
    write("content/scenes/b.json", R"({"objects": [{"name": "Board", "components": [
        {"class": "DemoSwitch", "fields": {"presses": "many"}}]}]})");
    const std::string content = (dir / "content").string();
    // The broken scene is listed like the other one: its bad field comes to light only when
    // inspect builds the scene.
    EXPECT_EQ(cli({"scenes", "--content", content, "--data-dir", data}).out,
              "0  Start  a.json\n1  Broken  b.json\n");
    auto broken = cli({"inspect", "Broken", "--content", content, "--data-dir", data});
    EXPECT_EQ(broken.code, 1);
    EXPECT_TRUE(has(broken.err, "b.json")) << broken.err;
    // The message leads from the object through the component to the field, which is what someone
    // editing a large scene file needs to find the spot.
    EXPECT_TRUE(has(broken.err, "\"Board\", component DemoSwitch, field \"presses\"")) << broken.err;
    auto unknown = cli({"inspect", "Nowhere", "--content", content, "--data-dir", data});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(has(unknown.err, "Nowhere")) << unknown.err;
}

// The rotor turns 45 degrees a second. Two seconds at 60 frames give 120 updates and 90 degrees;
// one more at time scale 0.5 gives 60 updates but only 22.5 degrees, so 180 and 112.5. press_later
// waits one second of game time, two at half speed: 120 more frames, 300 in all, inside the
// timeout of 3. With spinning off, ten frames leave the count at 300. total_presses goes from 100
// to 102 over two presses and outlives the load, as the store does, while presses and label start
// afresh.
const char* const kSampleRun = R"({
  "name": "sample", "fps": 60, "seed": 3, "store": {"demo.presses": 0, "pilot": "Ace"},
  "steps": [
    {"set": {"DemoSwitch.total_presses": 100}},
    {"expect": {"scene": "Start", "active": ["Turntable/Rotor/Beacon", "@DemoSwitch", "@DemoSwitch.spinner",
                                             "@DemoSwitch.lamps[0]"],
                "inactive": ["Board/Lamp", "@DemoSwitch.target"],
                "store": {"demo.presses": 0, "pilot": "Ace", "absent": null}}},
    {"call": "DemoSwitch.press"},
    {"expect": {"active": ["Board/Lamp", "@DemoSwitch.target"], "inactive": ["@DemoSwitch.lamps[0]"],
                "store": {"demo.presses": 1},
                "field": {"DemoSwitch.presses": 1, "Board:DemoSwitch.total_presses": 101,
                          "DemoSwitch.target": "Board/Lamp", "DemoSwitch.spinner": "Turntable/Rotor"}}},
    {"wait": 2},
    {"expect": {"field": {"DemoSpinner.updates": 120, "Turntable/Rotor:DemoSpinner.turned": 90.0}}},
    {"call": {"op": "DemoSwitch.set_time_scale", "arg": 0.5}},
    {"wait": 1, "note": "frames run at the fixed rate whatever the time scale"},
    {"expect": {"field": {"DemoSpinner.updates": 180, "DemoSpinner.turned": 112.5}}},
    {"call": "DemoSwitch.press_later"},
    {"wait_until": {"store": {"demo.presses": 2}}, "timeout": 3},
    {"expect": {"field": {"DemoSpinner.updates": 300}}},
    {"call": {"op": "Board:DemoSwitch.set_spinning", "arg": false}},
    {"frames": 10},
    {"expect": {"field": {"DemoSpinner.updates": 300}}},
    {"set": {"DemoSwitch.label": "changed", "DemoSwitch.target": "Turntable/Base"}},
    {"call": {"op": "DemoSwitch.set_label", "arg": "again"}},
    {"expect": {"field": {"DemoSwitch.label": "again", "DemoSwitch.target": "Turntable/Base"}}},
    {"load": 0, "note": "the frame that swaps scenes also runs the new scene's first update"},
    {"expect": {"scene": 0, "field": {"DemoSwitch.presses": 0, "DemoSwitch.label": "main",
                "DemoSwitch.total_presses": 102, "DemoSpinner.updates": 1},
                "store": {"demo.presses": 2}}}
  ]})";

TEST_F(Cli, APassingScenarioOnTheSampleSceneExitsZeroAndKeepsItsStore) {
    auto r = run(kSampleRun);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The number in front of "of" counts the failed checks. The total after it is left open, so
    // that adding a check to the scenario does not break this test.
    EXPECT_TRUE(has(r.out, "\"sample\" passed: 0 of ")) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    // The store was flushed at the end of the run.
    EXPECT_EQ(cli({"store", "get", "demo.presses", "--data-dir", data}).out, "2\n");
    EXPECT_EQ(cli({"store", "get", "pilot", "--data-dir", data}).out, "Ace\n");

    // This run finds demo.presses at 2 from the run before. The scenario's own "store" block sets
    // it back to 0 and its first step sets the total to 100, so the same checks hold again.
    auto quiet = run(kSampleRun, {"--quiet"});
    EXPECT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");

    // The frame time follows "fps".
    auto slow = run(R"({"fps": 30, "steps": [{"wait": 1},
        {"expect": {"field": {"DemoSpinner.updates": 30, "DemoSpinner.turned": 45.0}}}]})");
    // Half as many frames cover the same second: 30 updates of 45 / 30 = 1.5 degrees each still
    // make 45 degrees.
    EXPECT_EQ(slow.code, 0) << slow.err;
}

TEST_F(Cli, FailedChecksAreReportedAndTheRunGoesOn) {
    // The steps and checks are well formed and only their results are wrong, which is why the exit
    // code is 1, not 2. An object that does not exist counts as a result as well, both in a check
    // and as the target of a call. In step 2 the beacon is still lit because the press comes only
    // in step 3, so the wait runs out.
    auto r = run(R"({"name": "wrong", "steps": [
        {"expect": {"active": ["Board/Lamp", "Board/Nothing"], "store": {"demo.presses": 5},
                    "field": {"DemoSwitch.label": "nope"}, "scene": "Start"}},
        {"wait_until": {"inactive": ["Turntable/Rotor/Beacon"]}, "timeout": 0.5},
        {"call": "DemoSwitch.press"},
        {"expect": {"active": ["Board/Lamp"], "inactive": ["@DemoSwitch.target"]}},
        {"call": "Nowhere:DemoSwitch.press"}]})");
    EXPECT_EQ(r.code, 1);
    const std::vector<std::string> reports = {
        "step 1 (expect): expected Board/Lamp active; found inactive\n",
        "step 1 (expect): expected Board/Nothing active; found no such object\n",
        "step 1 (expect): expected store \"demo.presses\" = 5; found absent\n",
        "step 1 (expect): expected DemoSwitch.label = \"nope\"; found \"main\"\n",
        "step 2 (wait_until): expected Turntable/Rotor/Beacon inactive within 0.5 s; found active\n",
        "step 4 (expect): expected @DemoSwitch.target inactive; found active\n",
        "step 5 (call): expected a live DemoSwitch on Nowhere to call press; found none\n",
    };
    for (auto& line : reports) EXPECT_TRUE(has(r.err, line)) << line << "in\n" << r.err;
    // What succeeds must leave no trace among the errors: neither the press of step 3 nor the
    // check of Board/Lamp that holds in step 4.
    EXPECT_FALSE(has(r.err, "step 3"));
    EXPECT_FALSE(has(r.err, "expected Board/Lamp active; found active"));
    // Step 1 fails four of its five checks, as the scene is right; steps 2, 4 and 5 fail one each.
    // That makes 4 + 1 + 1 + 1 = 7 lines, so an extra or repeated report is noticed.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 7) << r.err;
    EXPECT_TRUE(has(r.out, "\"wrong\" FAILED: 7 of ")) << r.out;
}

TEST_F(Cli, BadScenariosExitTwoNamingTheStep) {
    struct Case {
        const char* title;
        std::string scenario;
        std::vector<std::string> err_has;
    };
    const std::vector<Case> cases = {
        {"bad JSON", "{\"steps\": [\n{\"wait\": }]}", {"bad JSON", "line 2"}},
        {"unknown step kind", R"({"steps": [{"wait": 1}, {"jump": 2}]})", {"step 2", "unknown step kind"}},
        {"two kinds in a step", R"({"steps": [{"wait": 1, "frames": 2}]})", {"step 1", "one kind"}},
        {"unknown step option", R"({"steps": [{"wait": 1, "timeout": 2}]})", {"step 1", "\"timeout\""}},
        {"unknown class",
         R"({"steps": [{"frames": 1}, {"call": "Nobody.press"}]})",
         {"step 2 (call)", "unknown class \"Nobody\""}},
        {"unknown operation",
         R"({"steps": [{"call": "DemoSwitch.explode"}]})",
         {"step 1 (call)", "unknown operation DemoSwitch.explode"}},
        {"argument of the wrong type",
         R"({"steps": [{"call": {"op": "DemoSwitch.press_times", "arg": "two"}}]})",
         {"step 1 (call)", "takes a int"}},
        {"argument missing",
         R"({"steps": [{"call": "DemoSwitch.press_times"}]})",
         {"step 1 (call)", "needs a int"}},
        {"argument not taken",
         R"({"steps": [{"call": {"op": "DemoSwitch.press", "arg": 1}}]})",
         {"step 1 (call)", "takes no argument"}},
        {"unknown field in set",
         R"({"steps": [{"set": {"DemoSwitch.colour": 1}}]})",
         {"step 1 (set)", "unknown field DemoSwitch.colour"}},
        {"value of the wrong type in set",
         R"({"steps": [{"set": {"DemoSwitch.presses": 1.5}}]})",
         {"step 1 (set)", "DemoSwitch.presses", "an integer"}},
        {"unknown field in expect",
         R"({"steps": [{"expect": {"field": {"DemoSpinner.speed": 1}}}]})",
         {"step 1 (expect)", "unknown field DemoSpinner.speed"}},
        {"unknown check",
         R"({"steps": [{"expect": {"visible": ["Board"]}}]})",
         {"step 1 (expect)", "\"visible\""}},
        {"object name of an unknown class",
         R"({"steps": [{"expect": {"active": ["@Ghost"]}}]})",
         {"step 1 (expect)", "\"Ghost\""}},
        {"list field named without an element",
         R"({"steps": [{"expect": {"active": ["@DemoSwitch.lamps"]}}]})",
         {"step 1 (expect)", "[i]"}},
        {"unknown scene", R"({"steps": [{"load": "Moon"}]})", {"step 1 (load)", "\"Moon\""}},
        {"bad store value", R"({"store": {"x": 1.5}, "steps": []})", {"\"store\"", "\"x\""}},
        {"unknown top key", R"({"stpes": []})", {"\"stpes\""}},
        {"bad fps", R"({"fps": 0, "steps": []})", {"\"fps\""}},
        {"a number too large for a double",
         R"({"steps": [{"wait": 1e999}]})",
         {"bad JSON", "1e999", "line 1"}},
        {"values nested past the depth limit",
         R"({"steps": [{"expect": {"field": {"DemoSwitch.label": )" + std::string(5000, '[') +
             std::string(5000, ']') + "}}}]}",
         {"nested deeper than 100 levels"}},
        {"a touch finger that is not a number",
         R"({"steps": [{"touch": {"begin": [1, 2]}, "finger": "one"}]})",
         {"step 1 (touch)", "finger"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto r = run(c.scenario);
        EXPECT_EQ(r.code, 2) << r.err;
        for (auto& part : c.err_has) EXPECT_TRUE(has(r.err, part)) << part << " in\n" << r.err;
        EXPECT_TRUE(has(r.err, "scenario.json")) << r.err;
    }
    // A scenario file that does not exist gives the same exit code as one that cannot be
    // understood; 1 is left for scenarios that ran and failed.
    auto missing = cli({"run", (dir / "none.json").string(), "--data-dir", data});
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(has(missing.err, "none.json")) << missing.err;
}

TEST_F(Cli, FreshEmptiesTheStoreBeforeTheRun) {
    // ASSERT, because the runs below prove nothing unless the junk key is really there.
    ASSERT_EQ(cli({"store", "set", "junk", "1", "--any-key", "--data-dir", data}).code, 0);
    const std::string kept = R"({"steps": [{"expect": {"store": {"junk": 1}}}]})";
    const std::string gone =
        R"({"store": {"new": 2}, "steps": [{"expect": {"store": {"junk": null, "new": 2}}}]})";
    EXPECT_EQ(run(kept).code, 0);
    // The same scenario is run twice. Without --fresh it must fail, since junk is still 1 where
    // the scenario wants it absent; only then does the pass on the next line show that --fresh
    // made the difference.
    EXPECT_EQ(run(gone).code, 1);
    EXPECT_EQ(run(gone, {"--fresh"}).code, 0);
    EXPECT_EQ(cli({"store", "show", "--data-dir", data}).out, "new = 2\n");
}

TEST_F(Cli, ToolsNeverTouchThePlayersStore) {
    // The player's folder, as the environment names it; only the store commands may use it.
    const fs::path player = dir / "player";
    // Kept so that the variable can be put back at the end; the fixture looks after the content
    // folder's variable only.
    const std::optional<std::string> saved =
        std::getenv("TOUCHDOWN_DATA_DIR") ? std::optional<std::string>(std::getenv("TOUCHDOWN_DATA_DIR"))
                                          : std::nullopt;
    ::setenv("TOUCHDOWN_DATA_DIR", player.c_str(), 1);
    // The scenario writes to the store and reads it back, so a pass shows that the store works
    // during the run even though nothing is kept afterwards.
    const std::string writes = R"({"store": {"pilot": "Ace"}, "steps": [{"call": "DemoSwitch.press"},
        {"expect": {"store": {"demo.presses": 1, "pilot": "Ace"}}}]})";
    auto r = cli({"run", write("writes.json", writes)});
    EXPECT_EQ(r.code, 0) << r.err;
    // --fresh without --data-dir empties nothing but the run's own store.
    EXPECT_EQ(cli({"run", write("writes.json", writes), "--fresh"}).code, 0);
    EXPECT_EQ(cli({"inspect", "0"}).code, 0);
    EXPECT_EQ(cli({"scenes"}).code, 0);
    // The sample content has no missions: these end early, but after their engine and store exist.
    for (std::vector<std::string> tool : {std::vector<std::string>{"fly", "1"},
                                          {"campaign"},
                                          {"record", (dir / "r.replay").string()},
                                          {"play", "--headless"}}) {
        // The exit code is not checked here, because ending early for lack of missions is
        // expected. What counts is the state of the player's folder after the loop.
        const auto result = cli(tool);
        // The bot's reports say that nothing was kept, instead of a balance nobody will see again.
        if (tool[0] == "campaign" || tool[0] == "play") {
            EXPECT_NE(result.out.find("progress kept in memory only"), std::string::npos) << result.out;
        }
    }
    // The test has not created this folder, so its mere existence would mean that one of the
    // commands above wrote there.
    EXPECT_FALSE(fs::exists(player)) << "a tool wrote to the player's folder";

    // Given a folder, run keeps its store there.
    EXPECT_EQ(cli({"run", write("writes.json", writes), "--data-dir", data}).code, 0);
    EXPECT_EQ(cli({"store", "get", "pilot", "--data-dir", data}).out, "Ace\n");
    // The store commands are for the player's store.
    EXPECT_EQ(cli({"store", "set", "p_Cash", "7"}).code, 0);
    // This also backs the check above: the store command does end up in the player's folder, so
    // the variable was in force and the tools had a real folder to leave alone.
    EXPECT_EQ(td::SettingsStore::open(player / "store.dat").get_int("p_Cash"), 7);
    if (saved)
        ::setenv("TOUCHDOWN_DATA_DIR", saved->c_str(), 1);
    else
        ::unsetenv("TOUCHDOWN_DATA_DIR");
}

TEST_F(Cli, CommandsReadAsAPersonTypesThem) {
    // Options before or after the subcommand words.
    EXPECT_EQ(cli({"--data-dir", data, "store", "set", "p_Cash", "5"}).code, 0);
    EXPECT_EQ(cli({"store", "--data-dir", data, "get", "p_Cash"}).out, "5\n");
    EXPECT_EQ(cli({"store", "get", "p_Cash", "--data-dir", data}).out, "5\n");

    struct Unknown {
        std::vector<std::string> args;
        std::string says;
    };
    // The first text breaks off after "play", so further commands may follow in the list. The one
    // for store includes the closing bracket and thereby fixes that list to show, get, set and
    // reset.
    for (const Unknown& c : std::vector<Unknown>{
             {{"flyy", "1"}, "unknown command \"flyy\" (commands: scenes, inspect, store, run, play"},
             {{"--data-dir", data, "shop"}, "unknown command \"shop\""},
             {{"store", "shw"}, "unknown command \"shw\" for store (commands: show, get, set, reset)"}}) {
        auto r = cli(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE(has(r.err, c.says)) << r.err;
    }

    // A typo of a key is refused, naming the key it looks like; --any-key stores any key.
    auto typo = cli({"store", "set", "p_cash", "5", "--data-dir", data});
    EXPECT_NE(typo.code, 0);
    EXPECT_TRUE(has(typo.err, "\"p_cash\" is not a key the game uses (did you mean \"p_Cash\"?)"))
        << typo.err;
    // The refusal must come before anything is stored: the key is still absent, which get reports
    // with exit code 1.
    EXPECT_EQ(cli({"store", "get", "p_cash", "--data-dir", data}).code, 1);
    EXPECT_EQ(cli({"store", "set", "p_cash", "5", "--any-key", "--data-dir", data}).code, 0);

    // A folder given as a scenario says so.
    auto folder = cli({"run", dir.string()});
    EXPECT_EQ(folder.code, 2);
    EXPECT_TRUE(has(folder.err, "is a folder")) << folder.err;

    // A scene file is shown under its index in the list, or as not in the list.
    auto listed =
        cli({"inspect", std::string(TOUCHDOWN_SAMPLE_CONTENT_DIR) + "/scenes/../scenes/start.json"});
    // The path takes a detour through ".." and still matches the list entry, so the two cannot be
    // compared as plain text.
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_TRUE(listed.out.starts_with("scene 0 \"Start\"")) << listed.out;
    // This file is outside the scene list, so there is no index to show and the name comes from
    // its own "scene" entry.
    const std::string loose = write("loose.json", R"({"scene": "Loose", "objects": [{"name": "Only"}]})");
    auto unlisted = cli({"inspect", loose});
    EXPECT_EQ(unlisted.code, 0) << unlisted.err;
    EXPECT_TRUE(unlisted.out.starts_with("scene \"Loose\", not in the scene list")) << unlisted.out;
}

TEST_F(Cli, AFailedSaveIsReportedOnceAndFailsTheCommand) {
    // A plain file where the data folder's parent should be: nothing can be saved there.
    write("blocker", "x");
    // No folder can be created beneath a plain file, whoever runs the test. Taking away write
    // permission instead would not stop a test run as root.
    const std::string nowhere = (dir / "blocker" / "data").string();
    struct Case {
        std::vector<std::string> args;
        std::string lost;
    };
    for (const Case& c : std::vector<Case>{
             {{"store", "set", "p_Cash", "5"}, "p_Cash = 5 was not stored"},
             {{"store", "set", "AdStatus", "true", "--string"}, "AdStatus = \"true\" was not stored"},
             {{"store", "reset"}, "the reset did not happen"},
             {{"run", write("s.json", R"({"store": {"pilot": "Ace"}, "steps": [{"frames": 2}]})")},
              "what the run stored is lost"}}) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", nowhere});
        auto r = cli(args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // The run case has steps that pass, yet it must exit with 1 as well, because what it
        // stored did not reach the disk.
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(has(r.err, "could not save")) << r.err;
        EXPECT_TRUE(has(r.err, c.lost)) << r.err;
        std::size_t lines = 0;
        // Counts how often the phrase occurs. A second one would mean that the failed changes were
        // still pending and a later save tried them again.
        for (std::size_t at = r.err.find("could not save"); at != std::string::npos;
             at = r.err.find("could not save", at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << r.err;
        // A run whose store was lost must not announce success before the failure is known, so the
        // save has to come before the report.
        EXPECT_FALSE(has(r.out, "passed")) << r.out;
    }
}

// ---- the runner in-process, on a scene built in code ----

class Dial : public td::GameComponent {
  public:
    // One field for each kind of value that the scenarios below set or compare: integer, float,
    // bool, text and a list of references to components.
    int value = 0;
    float level = 0.0f;
    bool lit = false;
    std::string text;
    std::vector<Dial*> links;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        // The names given here are what scenario texts use, as in "TestDial.value". Renaming one
        // breaks the scenarios, not the build.
        c.field("value", &Dial::value);
        c.field("level", &Dial::level);
        c.field("lit", &Dial::lit);
        c.field("text", &Dial::text);
        c.field("links", &Dial::links);
        // The method is a template argument, so the type of an operation's argument follows from
        // its signature: add(int) is why a scenario passing 2.5 is refused. The word `template` is
        // needed because the type of `c` depends on T.
        c.template op<&Dial::add>("add");
        c.template op<&Dial::set_level>("set_level");
        c.template op<&Dial::light>("light");
        c.template op<&Dial::say>("say");
        c.template op<&Dial::quit>("quit");
    }
    void add(int n) { value += n; }
    void set_level(float f) { level = f; }
    void light(bool on) { lit = on; }
    void say(std::string s) { text = std::move(s); }
    void quit() { engine().quit(); }
};

class CodeScene : public ::testing::Test {
  protected:
    void SetUp() override {
        register_all_classes();
        // The registry is shared by the whole process while the engine is new for each test, so
        // this line runs again under the same name for every test of the fixture.
        td::ClassRegistry::global().add<Dial>("TestDial");
        // The order of creation matters. A comes first, and its dial is the one that a plain
        // "TestDial.value" reaches; B is its child and is addressed as "A/B". Panel is also scene
        // 0 and Empty scene 1, the number the load test expects.
        engine.scenes().add({"Panel", "", [](td::World& w) {
                                 auto& a = w.create_object("A");
                                 auto& da = a.add_component<Dial>();
                                 auto& b = w.create_object("B", &a);
                                 auto& db = b.add_component<Dial>();
                                 // Set only once both dials exist. Element 0 is B's dial and
                                 // element 1 is A's own, so the list includes a reference to its
                                 // owner.
                                 da.links = {&db, &da};
                                 auto& hidden = w.create_object("Hidden");
                                 // An inactive object whose value differs from the others: it
                                 // shows that a field can be read there when the object is named,
                                 // and it serves as the inactive element of a list.
                                 hidden.set_active(false);
                                 hidden.add_component<Dial>().value = 99;
                                 w.create_object("Switch").add_component<DemoSwitch>().store_key =
                                     "code.presses";
                             }});
        engine.scenes().add({"Empty", "", [](td::World&) {}});
    }
    int run(const std::string& text) {
        // Both streams are emptied first, so a check of `err` after several runs sees the last run
        // only.
        out.str("");
        err.str("");
        // The text is parsed here, so these tests start from valid JSON. "code" stands in for the
        // file name and opens each report, as in "code: step 2".
        return run_scenario(engine, json::parse(text), "code", false, out, err);
    }
    td::Engine engine;
    std::ostringstream out, err;
};

TEST_F(CodeScene, CallsAreTypedByTheOperationAndReachTheNamedComponent) {
    // The first and second call differ only in the path, and the values 5 and -2 show that each
    // reached its own dial. The whole number 3 is accepted for a float. In the expected list one
    // element is a bare path and the other also names the class; both forms are understood.
    EXPECT_EQ(run(R"({"steps": [
        {"call": {"op": "TestDial.add", "arg": 5}},
        {"call": {"op": "A/B:TestDial.add", "arg": -2}},
        {"call": {"op": "TestDial.set_level", "arg": 3}},
        {"call": {"op": "TestDial.light", "arg": true}},
        {"call": {"op": "TestDial.say", "arg": "hi"}},
        {"expect": {"field": {"A:TestDial.value": 5, "A/B:TestDial.value": -2, "TestDial.level": 3.0,
                              "TestDial.lit": true, "TestDial.text": "hi", "Hidden:TestDial.value": 99,
                              "TestDial.links": ["A/B", "A:TestDial"]},
                    "active": ["@TestDial.links[0]", "A/B", "@TestDial.links[1]"], "inactive": ["Hidden"]}}]})"),
              0)
        << err.str();
    // The new list has two elements, so links[2] lies past its end. That counts as a failed check
    // with exit code 1, not as a bad scenario, since the length of a list is known only while
    // running.
    EXPECT_EQ(run(R"({"steps": [{"set": {"TestDial.links": ["A/B", "Hidden"]}},
        {"expect": {"active": ["@TestDial.links[0]", "@TestDial.links[2]"], "inactive": ["@TestDial.links[1]"]}}]})"),
              1);
    EXPECT_EQ(err.str(), "code: step 2 (expect): expected @TestDial.links[2] active; found no such object\n");
    // Types are not converted into each other: 1 is no bool, and below 2.5 is no int. These are
    // errors in the scenario, so the code is 2.
    EXPECT_EQ(run(R"({"steps": [{"call": {"op": "TestDial.light", "arg": 1}}]})"), 2);
    EXPECT_TRUE(has(err.str(), "takes a bool")) << err.str();
    EXPECT_EQ(run(R"({"steps": [{"call": {"op": "TestDial.add", "arg": 2.5}}]})"), 2);
    EXPECT_EQ(run(R"({"steps": [{"call": {"op": "TestDial.add", "arg": 1}, "oops": 1}]})"), 2);
}

TEST_F(CodeScene, WaitUntilStopsAsSoonAsItHolds) {
    EXPECT_EQ(run(R"({"steps": [{"call": "DemoSwitch.press_later"},
                                {"wait_until": {"store": {"code.presses": 1}}, "timeout": 5}]})"),
              0)
        << err.str();
    // One second of game time at 60 frames per second, not the five of the timeout.
    EXPECT_GE(engine.time().frame_count, 60u);
    // Waiting out the timeout would take 5 * 60 = 300 frames. The margin of one frame leaves room
    // for the timer falling due just after the sixtieth.
    EXPECT_LE(engine.time().frame_count, 61u);
}

TEST_F(CodeScene, TheSeedSetsTheEnginesRandomNumbers) {
    EXPECT_EQ(run(R"({"seed": 42, "steps": []})"), 0) << err.str();
    // With no steps nothing has drawn from the generator, so it still equals a new one with the
    // same seed. The comparison with seed 0 guards against an equality that holds for any two
    // generators.
    EXPECT_TRUE(engine.random() == td::Random(42));
    EXPECT_FALSE(engine.random() == td::Random(0));
}

TEST_F(CodeScene, NoFrameRunsAfterTheGameQuits) {
    // The wait would be 300 frames but runs none after the quit. The last step is still checked,
    // and it passes because the scene has not changed.
    EXPECT_EQ(run(R"({"steps": [{"call": "TestDial.quit"}, {"wait": 5}, {"expect": {"scene": "Panel"}}]})"),
              0)
        << err.str();
    EXPECT_EQ(engine.time().frame_count, 0u);
}

TEST_F(CodeScene, LoadRunsFramesUntilTheSceneIsSwapped) {
    EXPECT_EQ(
        run(R"({"steps": [{"load": "Empty"}, {"expect": {"scene": 1, "inactive": [], "active": []}}]})"), 0)
        << err.str();
    // The load step itself runs the frames, so the next step already sees the new scene. Comparing
    // with the constant keeps the test right if the length of a load changes.
    EXPECT_EQ(engine.time().frame_count, static_cast<std::uint64_t>(td::SceneManager::kLoadFrames));
    EXPECT_EQ(engine.world().find_path("A"), nullptr);
}

TEST_F(CodeScene, OtherModulesAddStepKindsAndChecks) {
    register_step_kind("tap",
                       [](ScenarioRun& r, const json& value, const json& step) {
                           auto* dial = static_cast<Dial*>(r.live_component(r.class_named("TestDial")));
                           // 2 * 3 = 6 here; without "times" the value would be added once.
                           dial->add(value.get<int>() * step.value("times", 1));
                           r.run_frames(1);
                       },
                       {"times"});
    register_condition_kind(
        "dial_at_least", [](const ScenarioRun& r, const json& value, std::vector<Condition>& c) {
            const td::ClassInfo& cls = r.class_named("TestDial");
            c.push_back({"dial >= " + value.dump(),
                         [&cls, min = value.get<int>()](const ScenarioRun& run, std::string& found) {
                             const int v = static_cast<Dial*>(run.live_component(cls))->value;
                             found = std::to_string(v);
                             return v >= min;
                         }});
        });
    // With the dial at 6, asking for at least 6 passes and asking for 7 fails. This covers both
    // the edge of the comparison and the text placed in `found`.
    EXPECT_EQ(run(R"({"steps": [{"tap": 2, "times": 3}, {"expect": {"dial_at_least": 6}},
                                {"expect": {"dial_at_least": 7}}]})"),
              1);
    EXPECT_EQ(err.str(), "code: step 3 (expect): expected dial >= 7; found 6\n");
    // The single frame is the one the tap step asked for; checking conditions runs none.
    EXPECT_EQ(engine.time().frame_count, 1u);
}

}  // namespace
}  // namespace touchdown
