// Every mission scene of the shipped content passes the structural check, and a scene broken in
// the ways a field is most easily broken (a tag left off, a pad moved out of the mission area, an
// aircraft list cut short, a reference left empty, a camera left on) is reported by file, object
// and field instead of being flown into a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_manager.h"
#include "game/core/game_engine.h"
#include "game/core/shared_state.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/field_check.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Where a mission stands in the scene list and the file it is built from. The index matters as
// much as the file, because the check compares it with what the scene says about itself.
struct SceneEntry {
    int index;
    std::string file;
};

// The first two entries of the index are skipped, so mission 1 has index 2 and mission02.json has
// index 3. A list of two entries or fewer gives an empty result, not an error.
std::vector<SceneEntry> mission_scenes() {
    const fs::path content = game::built_in_content_dir();
    std::ifstream in(content / "scenes" / "index.json");
    // A missing or malformed index makes the parse throw, so the calling test fails instead of
    // passing over an empty list.
    const json list = json::parse(in);
    std::vector<SceneEntry> out;
    for (std::size_t i = 2; i < list.at("scenes").size(); ++i)
        out.push_back({static_cast<int>(i), list["scenes"][i].at("file").get<std::string>()});
    return out;
}

// Every call parses the file anew, so a caller may edit the document it gets without touching what
// the next case reads.
json read(const std::string& file) {
    std::ifstream in(game::built_in_content_dir() / "scenes" / file);
    return json::parse(in);
}

// Loads `doc` as scene `index` of a fresh engine, checked the way the bot checks a field: built,
// before any of its hooks run, and refused when it has a problem.
std::vector<std::string> check(const json& doc, const std::string& label, int index,
                               const game::FieldCheckPaths& paths = {}) {
    // The shared state is reset on both sides of the engine's life, so neither this check nor the
    // next one starts from what another scene left behind.
    game::reset_shared_state();
    auto engine = game::make_game_engine(game::built_in_content_dir(), false);
    // The scene under test is appended, so it lands at `index` only if the slots below it are
    // filled first: for index 3 the count must stand at 3 before it is added.
    auto& scenes = engine->scenes();
    while (scenes.count() < index) scenes.add({"Filler" + std::to_string(scenes.count()), "", {}});
    // The builder keeps references to `doc` and `label`. That holds because the engine, and the
    // builder with it, is gone before this function returns.
    scenes.add({label, label, [&](td::World& w) {
                    td::build_scene_json(w, doc, label, game::built_in_content_dir() / "prefabs");
                }});
    std::vector<std::string> problems;
    // An empty string lets the scene go live and any other text refuses it. Only the first problem
    // fits in that answer, so the whole list is kept outside for the caller.
    scenes.set_gate([&](const td::SceneDef& def, int i, const std::vector<td::SceneObject*>& built) {
        problems = game::check_mission_scene(built, def.file, i, paths);
        return problems.empty() ? std::string() : problems.front();
    });
    // A good scene loads without a throw and leaves no problems. A refused one must throw, with
    // the first problem as its exact text.
    try {
        scenes.load_now(index);
        EXPECT_TRUE(problems.empty()) << "a scene with problems went live";
    } catch (const td::SceneError& e) {
        // With no problem noted, the error came from building the scene and not from the gate. The
        // returned list is then empty as for a good scene, so the failure has to be recorded here.
        if (problems.empty())
            ADD_FAILURE() << "the scene did not build: " << e.what();
        else
            EXPECT_EQ(e.what(), problems.front());
    }
    // Left to the end of the scope, the engine would outlive the reset of the shared state below
    // it, and also `problems`, to which its gate holds a reference.
    engine.reset();
    game::reset_shared_state();
    return problems;
}

// Puts each problem on a line of its own for a failure message; an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

TEST(SceneStructure, EveryMissionSceneHoldsAPlayableField) {
    const auto scenes = mission_scenes();
    // The count is asserted first, since a short or empty list would let the loop below pass
    // without looking at every mission.
    ASSERT_EQ(scenes.size(), 21u);
    std::set<std::string> files;
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.file);
        EXPECT_TRUE(files.insert(s.file).second) << "two missions share " << s.file;
        const auto problems = check(read(s.file), s.file, s.index);
        EXPECT_TRUE(problems.empty()) << joined(problems);
    }
}

// Ground cells whose centre lies inside a solid box, or that one of its faces clearly separates, are
// told without the full contact test; on every mission the ground walked from each start is the
// same cell for cell as with the full test.
TEST(SceneStructure, GroundRollFastPathWalksTheSameGroundOnEveryMission) {
    std::size_t fast = 0, starts = 0;
    for (const auto& s : mission_scenes()) {
        SCOPED_TRACE(s.file);
        std::vector<std::vector<int>> quick, plain;
        std::size_t accepts = 0;
        // The same scene is walked twice, each time in a new engine: once with the fast path,
        // counting the cells it told, and once with the full test for every cell.
        check(read(s.file), s.file, s.index, {.ground_steps = &quick, .fast_answers = &accepts});
        check(read(s.file), s.file, s.index, {.plain_ground = true, .ground_steps = &plain});
        // This compares the number of starts, the number of cells for each start and their order,
        // so a single cell told differently fails the mission.
        EXPECT_EQ(quick, plain);
        fast += accepts;
        starts += quick.size();
    }
    // Two empty walks would also be equal. The totals over all missions show that starts were
    // walked and that the fast path was really used.
    EXPECT_GT(starts, 0u) << "no start was walked";
    EXPECT_GT(fast, 0u) << "the fast path told no cell on any mission";
}

TEST(SceneStructure, TheMissionsCoverTimedSeagullAndTutorialKinds) {
    int timed = 0, seagull = 0, tutorial = 0;
    for (const auto& s : mission_scenes()) {
        // Dumping without indentation writes no space after the colon, so the searches below match
        // however the file is laid out and however deep the flag sits. A scene counts once even if
        // the flag appears in it several times.
        const std::string text = read(s.file).dump();
        if (text.find("\"isTime_Based\":true") != std::string::npos) ++timed;
        if (text.find("\"isSegull_level\":true") != std::string::npos) ++seagull;
        if (text.find("\"isDemo_level\":true") != std::string::npos) {
            ++tutorial;
            EXPECT_EQ(s.index, 2) << "the throttle tutorial is mission 1";
        }
    }
    EXPECT_GE(timed, 3);
    EXPECT_EQ(seagull, 1);
    EXPECT_EQ(tutorial, 1);
}

// Finds the first object with the given name; one that has no name is found by its prefab instead.
// The result refers into `list`, so edits reach the document, but adding to that same list may
// move its elements and leave the reference dangling.
json& object_named(json& list, const std::string& name) {
    for (auto& o : list)
        if (o.value("name", "") == name || (!o.contains("name") && o.value("prefab", "") == name)) return o;
    // Throwing stops a case whose object has been renamed, which would otherwise check a field
    // that was never broken.
    throw std::runtime_error("no object " + name);
}

// Each case breaks a copy of mission 2 and names what the report must say.
struct BadCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table can capture nothing and must find all
    // they need in `doc`.
    void (*edit)(json& doc);
    std::vector<std::string> expected;  // all in one line of the report
};

TEST(SceneStructure, BrokenFieldsAreReportedByFileObjectAndField) {
    const BadCase cases[] = {
        {"the ground without its tag",
         [](json& d) {
             object_named(object_named(d["objects"], "Field")["children"], "Ground")["tag"] = "Untagged";
         },
         {"mission02.json: object \"Field/Ground\"", "field \"tag\"", "\"Environment\" or \"Water\""}},
        {"the finish zone outside the mission area",
         [](json& d) {
             // The pad is moved along with the zone, 35 units beyond it, so that neither landing
             // target stays behind in the mission area.
             auto& field = object_named(d["objects"], "Field")["children"];
             object_named(field, "FinishZone")["position"] = {4000, 2, 4000};
             object_named(field, "LandingPad")["position"] = {4000, 2, 4035};
         },
         {"object \"Aircraft/Aircraft0\"", "component HeliController", "field \"boundry_val\"",
          "Field/FinishZone lies"}},
        {"an aircraft list shorter than seven",
         [](json& d) {
             auto& core = object_named(d["objects"], "mission_core");
             auto list = json::array();
             for (int i = 0; i < 6; ++i) list.push_back("/Aircraft/Aircraft" + std::to_string(i));
             core["overrides"][""]["components"]["Game_Manager"]["Player_Collection"] = list;
         },
         {"object \"GameManager\"", "component Game_Manager", "field \"Player_Collection\"",
          "holds 6 entries"}},
        {"the activator's aircraft list cut short",
         [](json& d) {
             // Braces around one string make an array of one element, which is why the report
             // counts 1 entry and does not meet a plain string.
             object_named(d["objects"],
                          "plane_activator")["overrides"][""]["components"]["plane_activator"]["players"] = {
                 "/Aircraft/Aircraft0"};
         },
         {"object \"PlaneActivator\"", "component plane_activator", "field \"players\"", "holds 1 entries"}},
        {"a reference left empty",
         [](json& d) {
             object_named(d["objects"],
                          "mission_core")["overrides"][""]["components"]["Game_Manager"]["gamePlay"] =
                 nullptr;
         },
         {"object \"GameManager\"", "component Game_Manager", "field \"gamePlay\"", "is not set"}},
        {"the crash rules stopping a camera instead of its follower",
         [](json& d) {
             object_named(d["objects"],
                          "aircraft_fleet")["overrides"]["Aircraft0"]["components"]["collisionDetect"] = {
                 {"sF", "/Main Camera"}};
         },
         {"object \"Aircraft/Aircraft0\"", "component collisionDetect", "field \"sF\"",
          "SmoothFollowCSharp"}},
        {"a second main camera always on",
         [](json& d) {
             d["objects"].push_back(
                 {{"name", "Extra"}, {"tag", "MainCamera"}, {"components", {{{"class", "Camera"}}}}});
         },
         {"component HeliController", "field \"All_camera\"", "has 2 cameras tagged \"MainCamera\""}},
        {"the wrong scene index",
         [](json& d) {
             // The file is checked as scene 3, so a `current_Level` of 2 is off by one.
             object_named(d["objects"],
                          "mission_core")["overrides"][""]["components"]["Game_Manager"]["current_Level"] = 2;
         },
         {"component Game_Manager", "field \"current_Level\"", "the scene's index is 3"}},
        {"a checkpoint sprite inside a route zone",
         [](json& d) {
             // The new zone takes the sprite's own position, so the sprite lies at its centre
             // whatever the mission's layout.
             const auto at = object_named(d["objects"], "Checkpoints")["children"][1]["position"];
             object_named(d["objects"], "Field")["children"].push_back(
                 {{"prefab", "route_zone"}, {"name", "OverTheSprite"}, {"position", at}});
         },
         {"object \"Checkpoints/Checkpoint1\"", "component destroy_this",
          "inside the route zone Field/OverTheSprite"}},
        {"a checkpoint sprite buried in a hill",
         [](json& d) {
             auto& sprite = object_named(d["objects"], "Checkpoints")["children"][2];
             object_named(d["objects"], "Field")["children"].push_back(
                 {{"prefab", "field_hill"}, {"name", "OverTheSprite"}, {"position", sprite["position"]}});
         },
         {"object \"Checkpoints/Checkpoint2\"", "inside the solid Field/OverTheSprite"}},
        {"a tower on the final approach",
         [](json& d) {
             auto& field = object_named(d["objects"], "Field")["children"];
             const auto& finish = object_named(field, "FinishZone");
             // The zone's heading is turned from degrees to radians, and stepping back along its
             // sine and cosine gives a point on the approach line. At heading 0 the tower keeps
             // the zone's x and stands 150 lower in z. The numbers are taken before the push,
             // which may move the object `finish` refers to.
             const float rad = finish["rotation"][1].get<float>() / 57.29578f;
             const float x = finish["position"][0].get<float>() - std::sin(rad) * 150.0f;
             const float z = finish["position"][2].get<float>() - std::cos(rad) * 150.0f;
             field.push_back({{"prefab", "field_tower"}, {"name", "OnFinal"}, {"position", {x, 40, z}}});
         },
         {"object \"Field/FinishZone\"", "field \"rotation\"", "blocked by Field/OnFinal"}},
        {"a mast taller than the ceiling on the leg between two checkpoints",
         [](json& d) {
             // The mast stands halfway between the first two sprites: with x at 100 and 300 it
             // would be at 200. Its collider is made 400 high so that the leg cannot pass above
             // it.
             const auto& sprites = object_named(d["objects"], "Checkpoints")["children"];
             const auto& a = sprites[0]["position"];
             const auto& b = sprites[1]["position"];
             object_named(d["objects"], "Field")["children"].push_back(
                 {{"prefab", "field_tower"},
                  {"name", "OnTheLeg"},
                  {"overrides", {{"", {{"components", {{"BoxCollider", {{"size", {16, 400, 16}}}}}}}}}},
                  {"position",
                   {(a[0].get<float>() + b[0].get<float>()) / 2, 40,
                    (a[2].get<float>() + b[2].get<float>()) / 2}}});
         },
         {"object \"Checkpoints/Checkpoint1\"", "field \"position\"",
          "the leg from Checkpoints/Checkpoint0 is blocked by Field/OnTheLeg"}},
        {"a mast taller than the ceiling on the last leg, before the final approach",
         [](json& d) {
             const auto& sprite = object_named(d["objects"], "Checkpoints")["children"][3]["position"];
             auto& field = object_named(d["objects"], "Field")["children"];
             const auto& finish = object_named(field, "FinishZone");
             const float rad = finish["rotation"][1].get<float>() / 57.29578f;
             // The approach starts 300 m before the zone: the tower stands short of it.
             const float ax = finish["position"][0].get<float>() - std::sin(rad) * 300.0f;
             const float az = finish["position"][2].get<float>() - std::cos(rad) * 300.0f;
             // The weights put the tower four fifths of the way from the last sprite to the start
             // of the approach: from x 0 to x 1000 that is 800. It therefore blocks the leg and
             // not the approach itself.
             const float x = sprite[0].get<float>() * 0.2f + ax * 0.8f,
                         z = sprite[2].get<float>() * 0.2f + az * 0.8f;
             field.push_back(
                 {{"prefab", "field_tower"},
                  {"name", "BeforeFinal"},
                  {"position", {x, 40, z}},
                  {"overrides", {{"", {{"components", {{"BoxCollider", {{"size", {16, 400, 16}}}}}}}}}}});
         },
         {"object \"Field/FinishZone\"",
          "the leg from Checkpoints/Checkpoint3 is blocked by Field/BeforeFinal"}},
        {"no landing target",
         [](json& d) {
             // Both tags must go, because a tagged pad still counts as a landing target without
             // the zone, as the case of the buried pad shows.
             auto& field = object_named(d["objects"], "Field")["children"];
             object_named(field, "FinishZone")["tag"] = "Untagged";
             object_named(field, "LandingPad")["tag"] = "Untagged";
         },
         {"mission02.json: no finish zone"}},
        {"the airfield's fence left open ahead",
         [](json& d) {
             auto& field = object_named(d["objects"], "Field")["children"];
             // The children lie side by side in memory, so the distance from the first one to the
             // fence is its index, which the erase needs as an offset.
             field.erase(field.begin() + static_cast<long>(&object_named(field, "Fence") - &field[0]));
         },
         {"mission02.json: object \"Field/FinishZone\"", "field \"position\"",
          "the finish zone can be reached on the ground from the start of Aircraft/Aircraft0"}},
        {"a mission area and scenery too wide to walk",
         [](json& d) {
             auto& fleet = object_named(d["objects"], "aircraft_fleet")["overrides"];
             // The area is widened for every aircraft and a hill is set far out within it, so both
             // the limit and the scenery are huge. The check has to report this instead of trying
             // to walk it.
             for (auto& [name, entry] : fleet.items())
                 entry["components"]["HeliController"]["boundry_val"] = 100000000;
             object_named(d["objects"], "Field")["children"].push_back(
                 {{"prefab", "field_hill"}, {"name", "FarAway"}, {"position", {9000000, 15, 9000000}}});
         },
         {"object \"Aircraft/Aircraft0\"", "component HeliController", "field \"boundry_val\"",
          "too large to check"}},
        {"a landing pad buried in a hill",
         [](json& d) {
             // With the zone untagged, the pad is the only target left, so the report must be
             // about the pad. Its position is copied before the hill is added to the same list.
             auto& field = object_named(d["objects"], "Field")["children"];
             object_named(field, "FinishZone")["tag"] = "Untagged";
             const auto pad = object_named(field, "LandingPad")["position"];
             field.push_back(
                 {{"prefab", "field_hill"}, {"name", "Buried"}, {"position", {pad[0], 15, pad[2]}}});
         },
         {"object \"Field/LandingPad\"", "field \"position\"", "no landing zone can be reached"}},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = read("mission02.json");
        c.edit(doc);
        // Index 3 is mission 2's true place in the list, so the only wrong index among the cases
        // is the one broken on purpose.
        const auto problems = check(doc, "mission02.json", 3);
        ASSERT_FALSE(problems.empty()) << "not reported";
        bool found = false;
        for (const auto& line : problems) {
            // One line has to hold every expected part: the right object in one line and the right
            // field in another do not count. Further problems caused by the same edit are allowed.
            bool all = true;
            for (const auto& part : c.expected) all = all && line.find(part) != std::string::npos;
            found = found || all;
        }
        EXPECT_TRUE(found) << joined(problems);
    }
}

// Whether a ground roll from the start reaches mission 2's finish zone once it is moved onto the
// take-off run, 300 units ahead of the start, with what else each case puts in the field.
struct GroundRollCase {
    const char* what;
    // `field` is the list of the Field object's children inside `doc`. Both are passed because the
    // aircraft are kept outside that list.
    void (*edit)(json& field, json& doc);
    bool reached;
};

TEST(SceneStructure, AGroundRollIsStoppedOnlyByWhatItCrashesOnAndNeedsAGroundStart) {
    const GroundRollCase cases[] = {
        {"nothing in the way", [](json&, json&) {}, true},
        {"a wall across the runway",
         [](json& field, json&) {
             // The wall stands at z 200, between the start and the zone at z 300, and is 103 wide
             // so that the roll cannot go round it on the runway.
             field.push_back(
                 {{"prefab", "field_fence"},
                  {"name", "Wall"},
                  {"position", {0, 2.5, 200}},
                  {"overrides", {{"", {{"components", {{"BoxCollider", {{"size", {103, 5, 3}}}}}}}}}}});
         },
         false},
        {"a pond across the runway, rolled over as long as the aircraft moves",
         [](json& field, json&) {
             field.push_back(
                 {{"prefab", "field_sea"},
                  {"name", "Pond"},
                  {"position", {0, -4.5, 200}},
                  {"overrides", {{"", {{"components", {{"BoxCollider", {{"size", {103, 10, 40}}}}}}}}}}});
         },
         true},
        {"the zone raised over the runway",
         [](json& field, json&) {
             // This replaces the height of 2 that the loop gives the zone before the edit runs; x
             // and z stay on the take-off run, so only the height keeps the roll from reaching it.
             object_named(field, "FinishZone")["position"] = {0, 20, 300};
         },
         false},
        {"every aircraft starting in the air",
         [](json&, json& doc) {
             auto& fleet = object_named(doc["objects"], "aircraft_fleet");
             // The fleet is raised and each aircraft is also marked as flying, so no start is left
             // from which a ground roll could begin.
             fleet["position"] = {0, 38, 0};
             for (auto& [name, entry] : fleet["overrides"].items())
                 entry["components"]["HeliController"]["isFly"] = true;
         },
         false},
    };
    for (const GroundRollCase& c : cases) {
        SCOPED_TRACE(c.what);
        json doc = read("mission02.json");
        auto& field = object_named(doc["objects"], "Field")["children"];
        // The common set-up comes before the case's edit, so that an edit can override it. The pad
        // loses its tag to leave the zone as the only target.
        object_named(field, "FinishZone")["position"] = {0, 2, 300};
        object_named(field, "LandingPad")["tag"] = "Untagged";
        c.edit(field, doc);
        bool reached = false;
        // Only this one message decides the result; other problems that the moved zone may cause
        // are ignored. If its wording changes, the cases that expect a reached zone fail, which
        // keeps the others from passing for nothing.
        for (const auto& line : check(doc, "mission02.json", 3))
            reached =
                reached || line.find(
                               "Field/FinishZone\", field \"position\": the finish zone can be reached on "
                               "the ground") != std::string::npos;
        EXPECT_EQ(reached, c.reached);
    }
}

}  // namespace
