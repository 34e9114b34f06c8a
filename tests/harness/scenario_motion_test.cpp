// The scenario checks on poses and visibility: world position, rotation (Euler degrees compared
// as turns) and scale within a tolerance, "keep" and "unchanged" across steps, whether a renderer
// is shown, and the reader's errors for badly written checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/renderers.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "harness/demo_components.h"
#include "harness/runtime_setup.h"
#include "harness/scenario.h"
#include "harness/scenario_file.h"
#include "tests/harness/tool_run.h"
#include "tests/support/temp_dir.h"

namespace touchdown {
namespace {

using nlohmann::json;

// Runs small JSON scenarios whose steps check poses and visibility, and compares exit codes and
// report text. The fixture tests build a scene in code and hand parsed JSON straight to the
// scenario runner, so the poses to expect can be worked out by hand. The last test goes through
// the run command with a real file and the sample content, to see how malformed checks are
// reported. Exit code 0 means that the checks held, 1 that some did not and 2 that the scenario
// itself is badly written.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// `touchdown run FILE --data-dir DATA`.
test::ToolRun run_file(const std::string& file, const std::string& data) {
    // Naming a data folder keeps the store of the run in the caller's temporary directory.
    return test::run_tool([&](std::ostream& out, std::ostream& err) {
        return run_scenario_file(test::tool_options(data), file, false, false, out, err);
    });
}

// An arm turned a quarter right and doubled in size, with a hand one unit ahead of it; a wheel
// that turns 90 degrees a second about its up axis; renderers on, off, missing and under an
// inactive parent.
class MotionScene : public ::testing::Test {
  protected:
    void SetUp() override {
        register_all_classes();
        // The scripts count on this builder making the scene afresh for each run: the wheel is
        // expected at 0 degrees again although the run before it had turned it.
        engine.scenes().add({"Room", "", [](td::World& w) {
                                 auto& arm = w.create_object("Arm");
                                 arm.transform().set_local_position({1, 2, 3});
                                 arm.transform().set_local_euler_angles({0, 90, 0});
                                 arm.transform().set_local_scale({2, 2, 2});
                                 auto& hand = w.create_object("Hand", &arm);
                                 // Gives a world position of [3, 2, 3]: one unit ahead is doubled
                                 // by the arm's scale to [0, 0, 2], the quarter turn right swings
                                 // that to [2, 0, 0], and the arm's own position [1, 2, 3] is
                                 // added.
                                 hand.transform().set_local_position({0, 0, 1});
                                 // Uneven on purpose for the scale check: multiplied by the arm's
                                 // 2 it becomes [1, 2, 2] in the world, which differs from both
                                 // the local scale and the arm's.
                                 hand.transform().set_local_scale({0.5f, 1, 1});
                                 hand.add_component<td::MeshRenderer>();
                                 w.create_object("Off").add_component<td::MeshRenderer>().set_enabled(false);
                                 // Has no renderer at all, which is reported in other words than a
                                 // disabled one.
                                 w.create_object("Bare");
                                 // Text and Image are UI components, so Label and Lamp show that
                                 // the visibility checks reach beyond mesh renderers.
                                 w.create_object("Label").add_component<td::Text>();
                                 auto& hidden = w.create_object("Hidden");
                                 w.create_object("Lamp", &hidden).add_component<td::Image>();
                                 // Switches off the parent alone. Lamp and its Image stay enabled
                                 // themselves, so the parent is the one reason for it to be
                                 // hidden.
                                 hidden.set_active(false);
                                 w.create_object("Wheel").add_component<DemoSpinner>();
                             }});
    }
    // Runs one script on the fixture's engine and returns its exit code. Both streams are emptied
    // first, so err holds the reports of the latest run and can be compared as a whole.
    int run(const std::string& text) {
        out.str("");
        err.str("");
        // The file name serves as the prefix of the reports; the script comes from the string and
        // no such file is opened.
        return run_scenario(engine, json::parse(text), "moves.json", false, out, err);
    }
    td::Engine engine;
    std::ostringstream out, err;
};

// The hand has no turn of its own and takes the arm's 90 degrees, which -270 and 450 name as well,
// each being a full turn away. For the wheel, 10 frames of 1.5 degrees make 15.
TEST_F(MotionScene, WorldPosesAndShownRenderersHold) {
    EXPECT_EQ(run(R"({"steps": [{"expect": {
        "position": {"Arm": [1, 2, 3], "Arm/Hand": [3, 2, 3], "Wheel": [0, 0, 0]},
        "rotation": {"Arm": [0, 90, 0], "Arm/Hand": [0, -270, 0]},
        "scale": {"Arm": [2, 2, 2], "Arm/Hand": [1, 2, 2]},
        "shown": ["Arm/Hand", "Label"], "hidden": ["Off", "Hidden/Lamp"]}}]})"),
              0)
        << err.str();
    // Euler triples that name the same turn all match it.
    EXPECT_EQ(run(R"({"steps": [{"expect": {"rotation": {"Arm": [180, -90, 180]}}},
                                {"expect": {"rotation": {"Arm/Hand": [0, 450, 0]}}}]})"),
              0)
        << err.str();
    // The wheel turns 1.5 degrees a frame at 60 frames per second.
    EXPECT_EQ(run(R"({"steps": [{"frames": 10}, {"expect": {"rotation": {"Wheel": [0, 15, 0]}}}]})"), 0)
        << err.str();
}

// One step holds eight failing checks, and each must be reported, not just the first. The closing
// run repeats the three pose gaps with wider tolerances: 0.02 covers 0.01, 10.5 covers 10 degrees,
// and a scale gap of exactly 0.5 passes a limit of 0.5, so the limit itself is included.
TEST_F(MotionScene, WhatDoesNotHoldIsReportedWithWhatWasThere) {
    EXPECT_EQ(run(R"({"steps": [{"expect": {
        "position": {"Arm/Hand": [3, 2, 3.01], "Nowhere": [0, 0, 0]},
        "rotation": {"Arm": [0, 80, 0]},
        "scale": {"Arm/Hand": [1, 2, 2.5]},
        "shown": ["Off", "Bare", "Hidden/Lamp"], "hidden": ["Arm/Hand"]}}]})"),
              1);
    // The default tolerances appear in the texts: 0.001 units for positions, 0.01 degrees for
    // rotations and 0.001 for scales. A change to a default or to the wording has to be made here
    // too.
    const std::vector<std::string> reports = {
        "moves.json: step 1 (expect): expected position of \"Arm/Hand\" [3, 2, 3.01] within 0.001 units; "
        "found [3, 2, "
        "3]\n",
        "moves.json: step 1 (expect): expected position of \"Nowhere\" [0, 0, 0] within 0.001 units; found "
        "no such "
        "object\n",
        "moves.json: step 1 (expect): expected rotation of \"Arm\" [0, 80, 0] within 0.01 degrees; found [0, "
        "90, 0], "
        "10 degrees away\n",
        "moves.json: step 1 (expect): expected scale of \"Arm/Hand\" [1, 2, 2.5] within 0.001; found [1, 2, "
        "2]\n",
        "moves.json: step 1 (expect): expected Off shown; found hidden: its MeshRenderer is disabled\n",
        "moves.json: step 1 (expect): expected Bare shown; found no renderer on it\n",
        "moves.json: step 1 (expect): expected Hidden/Lamp shown; found hidden: a parent is inactive\n",
        "moves.json: step 1 (expect): expected Arm/Hand hidden; found shown\n",
    };
    const std::string reported = err.str();
    for (auto& line : reports) EXPECT_TRUE(has(reported, line)) << line << "in\n" << reported;
    // The search above ignores order and extra lines. As a report is a single line, eight newlines
    // show that nothing beyond the eight was reported.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 8) << reported;

    // A tolerance of the script's own.
    EXPECT_EQ(run(R"({"steps": [{"expect": {"position": {"Arm/Hand": {"is": [3, 2, 3.01], "within": 0.02}},
                                            "rotation": {"Arm": {"is": [0, 80, 0], "within": 10.5}},
                                            "scale": {"Arm/Hand": {"is": [1, 2, 2.5], "within": 0.5}}}}]})"),
              0)
        << err.str();
}

// In the first script the wheel is at 0 degrees in step 1, 1.5 in step 3 and 3 in step 5. Step 3
// is 1.5 away from the kept pose and fails at 0.01. Step 5 allows 2 degrees and passes because it
// measures from step 3; from step 1 it would be 3 degrees and too far.
TEST_F(MotionScene, UnchangedComparesWithTheLastCheckOfAnEarlierStep) {
    // The wheel turns: unchanged fails by the turn, a wide enough tolerance lets it pass.
    EXPECT_EQ(run(R"({"steps": [{"expect": {"rotation": {"Wheel": "keep"}}}, {"frames": 1},
                                {"expect": {"rotation": {"Wheel": "unchanged"}}},
                                {"frames": 1},
                                {"expect": {"rotation": {"Wheel": {"is": "unchanged", "within": 2}}}}]})"),
              1);
    // Compares the whole text, so a report from step 5 would fail here.
    EXPECT_EQ(err.str(),
              "moves.json: step 3 (expect): expected rotation of \"Wheel\" unchanged within 0.01 degrees; "
              "found [0, "
              "1.5, 0], 1.5 degrees away\n");

    // Stopped, it stays put; a check of any form is what the next one compares with.
    EXPECT_EQ(run(R"({"steps": [{"set": {"Wheel:DemoSpinner.degrees_per_second": 0}}, {"frames": 3},
                                {"expect": {"rotation": {"Wheel": [0, 0, 0]}, "position": {"Arm": [1, 2, 3]}}},
                                {"frames": 5},
                                {"expect": {"rotation": {"Wheel": "unchanged"}, "position": {"Arm": "unchanged"}}},
                                {"wait_until": {"rotation": {"Wheel": "unchanged"}}, "timeout": 1}]})"),
              0)
        << err.str();

    // Nothing kept earlier in this run: each run starts with nothing to compare with.
    EXPECT_EQ(run(R"({"steps": [{"expect": {"rotation": {"Wheel": "unchanged"}, "scale": {"Wheel": "keep"}}},
                                {"expect": {"scale": {"Wheel": "unchanged"}}}]})"),
              1);
    // Step 1 fails although earlier runs on this engine checked the same rotation. The scale line
    // of step 2 is absent because "keep" in step 1 gave it something to compare with.
    EXPECT_EQ(err.str(),
              "moves.json: step 1 (expect): expected rotation of \"Wheel\" unchanged within 0.01 degrees; "
              "found [0, 0, "
              "0], and no earlier check of it to compare with\n");
}

// Badly written checks are bad scenarios, reported with the file and the step like any other.
TEST(MotionChecks, BadFieldsExitTwoNamingTheFileAndStep) {
    // Copied into a string because setenv may invalidate the pointer from getenv. An empty
    // optional records that the variable was not set, which is not the same as set to nothing.
    std::optional<std::string> saved_content;
    if (const char* c = std::getenv("TOUCHDOWN_CONTENT_DIR")) saved_content = c;
    ::setenv("TOUCHDOWN_CONTENT_DIR", TOUCHDOWN_SAMPLE_CONTENT_DIR, 1);
    const td::test::TempDir dir{"td-motion"};
    const std::string file = (dir.path() / "moves.json").string();
    const std::string data = (dir.path() / "data").string();

    // check is the JSON object put under "expect", and each string in err_has must appear in the
    // error output.
    struct Case {
        const char* check;
        std::vector<std::string> err_has;
    };
    // Covers wrong shapes, unknown keys, bad tolerances and bad object names. 1e39 is a valid JSON
    // number but lies above the largest float, about 3.4e38, so it is refused instead of turning
    // into infinity.
    const std::vector<Case> cases = {
        {R"({"position": [1, 2, 3]})", {"\"position\" expects {\"object name\": [x, y, z]}"}},
        {R"({"position": {"Board": [1, 2]}})", {"position of \"Board\": expected [x, y, z]", "[1,2]"}},
        {R"({"rotation": {"Board": [0, "a", 0]}})", {"rotation of \"Board\": expected [x, y, z]"}},
        {R"({"rotation": {"Board": "same"}})",
         {"rotation of \"Board\": expected [x, y, z], \"unchanged\" or \"keep\", got \"same\""}},
        {R"({"scale": {"Board": {"is": [1, 1, 1], "tolerance": 0.1}}})",
         {"unknown key \"tolerance\"", "is, within"}},
        {R"({"position": {"Board": {"within": 1}}})", {"position of \"Board\"", "\"is\""}},
        {R"({"position": {"Board": {"is": [0, 0, 0], "within": -1}}})",
         {"\"within\" must be a number of 0 or more"}},
        {R"({"position": {"Board": {"is": [0, 0, 0], "within": "far"}}})", {"\"within\" must be a number"}},
        {R"({"rotation": {"Board": {"is": "keep", "within": 1}}})", {"\"keep\" compares nothing"}},
        {R"({"position": {"Board": [1e39, 0, 0]}})", {"does not fit a float"}},
        {R"({"shown": 5})", {"\"shown\" expects a list of objects"}},
        {R"({"hidden": ["Board", 1]})", {"\"hidden\" lists object names"}},
        {R"({"shown": ["@Ghost"]})", {"unknown class \"Ghost\""}},
        {R"({"scale": {"@DemoSwitch.lamps": [1, 1, 1]}})", {"[i]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        // The bad check is placed in step 2, behind a good step, so the step number in the message
        // has to be the real one.
        std::ofstream(file) << R"({"steps": [{"frames": 1}, {"expect": )" << c.check << "}]}";
        const test::ToolRun r = run_file(file, data);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_TRUE(has(r.err, file + ": step 2 (expect): ")) << r.err;
        for (auto& part : c.err_has) EXPECT_TRUE(has(r.err, part)) << part << " in\n" << r.err;
    }
    // Checked before any frame of the step runs.
    std::ofstream(file) << R"({"steps": [{"wait_until": {"position": {"Board": [0]}}, "timeout": 1}]})";
    // A malformed condition must end in 2 with the reader's message, not in a wait that runs out
    // of time.
    const test::ToolRun r = run_file(file, data);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(has(r.err, file + ": step 1 (wait_until): position of \"Board\": expected [x, y, z]"))
        << r.err;

    // The environment belongs to the whole process, so later tests would otherwise see the sample
    // content folder. The EXPECT checks above do not return early, so a failed one still leads
    // here.
    if (saved_content)
        ::setenv("TOUCHDOWN_CONTENT_DIR", saved_content->c_str(), 1);
    else
        ::unsetenv("TOUCHDOWN_CONTENT_DIR");
}

}  // namespace
}  // namespace touchdown
