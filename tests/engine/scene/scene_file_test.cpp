// The scene file reader: every field kind, forward and prefab references, prefab overrides and
// nesting, the error messages of bad files, and that a failed load leaves the current scene alone.
#include "engine/scene/scene_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/runtime/engine.h"
#include "engine/scene/field_value.h"
#include "engine/scene/tree_dump.h"
#include "tests/support/temp_dir.h"

namespace td::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Builds worlds from scene and prefab JSON and compares the objects, field values and references
// that result. The component classes supply the field kinds the JSON sets, and the fixture
// registers them and gives the test a content folder and an engine. Text takes one of two paths:
// build() parses it straight into the world, while write() and prefab() put files on disk that the
// scene manager loads, which the cases about replacing, keeping and re-reading scenes need. The
// static TestGadget::shared outlives an engine, so tests set it and check it explicitly.
class TestMarker : public GameComponent {
  public:
    int id = 0;
    // A template, so that it accepts the builder of a derived class as well: TestSpecialMarker
    // declares no describe and inherits this one.
    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("id", &TestMarker::id);
    }
};

// Adds nothing to its base. It exists so that a field declared as TestMarker* can be pointed at a
// derived component.
class TestSpecialMarker : public TestMarker {};

// Holds the field kinds a scene file can set. Several defaults differ from zero (count 7, speed
// 1.5, size 1 by 2), so a test can tell a field that kept its code default from one that was
// merely zeroed.
class TestGadget : public GameComponent {
  public:
    // One value shared by all gadgets. It is not part of a world, so removing objects does not
    // restore it; a failed load has to put it back by itself.
    static int shared;

    bool flag = true;
    int count = 7;
    float speed = 1.5f;
    std::string label = "default";
    Vec2 size{1, 2};
    Vec3 offset{0, 0, 0};
    Color tint = Color::white();
    Quat turn = Quat::identity();
    SceneObject* target = nullptr;
    TestGadget* partner = nullptr;
    TestMarker* marker = nullptr;
    std::vector<int> numbers;
    std::vector<float> weights;
    std::vector<std::string> names;
    std::vector<Vec3> points;
    std::vector<SceneObject*> targets;
    std::vector<TestGadget*> partners;

    // The names given here are the keys used under "fields" in the JSON. A member left out of this
    // list would be reported as an unknown field when a scene sets it, and the copy test, which
    // walks the class's field list, would not cover it.
    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("flag", &TestGadget::flag);
        c.field("count", &TestGadget::count);
        c.field("speed", &TestGadget::speed);
        c.field("label", &TestGadget::label);
        c.field("size", &TestGadget::size);
        c.field("offset", &TestGadget::offset);
        c.field("tint", &TestGadget::tint);
        c.field("turn", &TestGadget::turn);
        c.field("target", &TestGadget::target);
        c.field("partner", &TestGadget::partner);
        c.field("marker", &TestGadget::marker);
        c.field("numbers", &TestGadget::numbers);
        c.field("weights", &TestGadget::weights);
        c.field("names", &TestGadget::names);
        c.field("points", &TestGadget::points);
        c.field("targets", &TestGadget::targets);
        c.field("partners", &TestGadget::partners);
        c.static_field("shared", &TestGadget::shared);
    }
};

int TestGadget::shared = 0;

// Runs before each test against the one global registry, so a run of several tests adds the same
// three names again.
void register_test_classes() {
    ClassRegistry::global().add<TestMarker>("TestMarker");
    ClassRegistry::global().add<TestSpecialMarker>("TestSpecialMarker");
    ClassRegistry::global().add<TestGadget>("TestGadget");
}

// A content folder of its own per test: scenes/ and prefabs/.
class SceneFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        register_test_classes();
        // A static keeps its value from one test to the next within a process; without this reset,
        // the 21 left by the bad-file test could leak into whichever test follows.
        TestGadget::shared = 0;
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "prefabs");
    }

    // Creates the parent folder on demand, so a nested path such as scenes/menu/menu.json works.
    // An existing file is replaced, and the temporary stream closes at the end of the statement,
    // so the text is on disk before a load reads it.
    void write(const fs::path& relative, const std::string& text) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    }
    // Takes the name as a scene's "prefab" key spells it, without folder or extension.
    void prefab(const std::string& name, const std::string& text) {
        write("prefabs/" + name + ".json", text);
    }

    // Builds `text` straight into the engine's world, outside any scene.
    void build(const std::string& text) {
        // The JSON is parsed here, outside the scene reader, so malformed text would throw
        // nlohmann's own error. Cases about broken JSON therefore go through files. No inline.json
        // is written; only the name is passed on.
        build_scene_json(engine.world(), json::parse(text), "inline.json", root / "prefabs");
    }
    // Throws instead of returning null, so a wrong path ends the test with a printout of the tree
    // rather than a null dereference. Tests that expect an object to be absent call find_path
    // directly.
    SceneObject& at(const std::string& path) {
        SceneObject* o = engine.world().find_path(path);
        if (!o) throw std::runtime_error("no object " + path + " in\n" + describe_tree(engine.world()));
        return *o;
    }
    // Gives the gadget get_component finds on the object. Where an object carries two gadgets, the
    // test indexes components() instead.
    TestGadget& gadget(const std::string& path) {
        auto* g = at(path).get_component<TestGadget>();
        if (!g) throw std::runtime_error("no gadget on " + path);
        return *g;
    }

    // Declaration order matters: root is initialized from temp, so temp must come first. The
    // engine is declared last and is therefore destroyed before the folder's owner.
    const td::test::TempDir temp{"td-scene"};
    const fs::path root = temp.path();
    Engine engine;
};

TEST_F(SceneFiles, ReadsEveryFieldKindAndKeepsCodeDefaultsForTheRest) {
    build(R"({"scene": "Kinds", "objects": [
      {"name": "A", "tag": "Player", "layer": 5, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "components": [
         {"class": "TestGadget", "fields": {
            "flag": false, "count": -3, "speed": 2, "label": "hello", "size": [3, 4], "offset": [1.5, -2, 0.25],
            "tint": [0.5, 0.25, 0], "turn": [0, 90, 0], "numbers": [1, 2, 3], "weights": [0.5, 1],
            "names": ["x", "y"], "points": [[1, 2, 3], [4, 5, 6]]}},
         {"class": "TestGadget", "enabled": false}]}]})");
    SceneObject& a = at("A");
    EXPECT_EQ(a.tag(), "Player");
    EXPECT_EQ(a.layer(), 5);
    EXPECT_TRUE(approx_equal(a.transform().local_position(), Vec3{1, 2, 3}));
    EXPECT_TRUE(approx_equal(a.transform().local_rotation(), Quat::from_euler(0, 90, 0)));
    EXPECT_TRUE(approx_equal(a.transform().local_scale(), Vec3{2, 2, 2}));
    // Stops the test here if a component is missing, since the casts below index the list and rely
    // on it following the order in the file.
    ASSERT_EQ(a.components().size(), 2u);

    auto& g = static_cast<TestGadget&>(*a.components()[0]);
    EXPECT_FALSE(g.flag);
    EXPECT_EQ(g.count, -3);
    // The file writes speed as the integer 2, which a float field must accept; the reverse, 1.5
    // for an integer field, is an error in the bad-file test.
    EXPECT_FLOAT_EQ(g.speed, 2.0f);
    EXPECT_EQ(g.label, "hello");
    EXPECT_EQ(g.size, (Vec2{3, 4}));
    EXPECT_EQ(g.offset, (Vec3{1.5f, -2, 0.25f}));
    EXPECT_EQ(g.tint, (Color{0.5f, 0.25f, 0, 1}));  // alpha defaults to 1
    EXPECT_TRUE(approx_equal(g.turn, Quat::from_euler(0, 90, 0)));
    EXPECT_EQ(g.numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(g.weights, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(g.names, (std::vector<std::string>{"x", "y"}));
    ASSERT_EQ(g.points.size(), 2u);
    EXPECT_EQ(g.points[1], (Vec3{4, 5, 6}));
    EXPECT_TRUE(g.enabled());

    // The second gadget has no "fields" at all, only "enabled": false, so its members must still
    // hold the defaults from the class.
    auto& d = static_cast<TestGadget&>(*a.components()[1]);
    EXPECT_FALSE(d.enabled());
    EXPECT_TRUE(d.flag);
    EXPECT_EQ(d.count, 7);
    EXPECT_FLOAT_EQ(d.speed, 1.5f);
    EXPECT_EQ(d.label, "default");
    EXPECT_EQ(d.size, (Vec2{1, 2}));
    EXPECT_TRUE(d.numbers.empty());
}

// The values are spelled the way the reader gives them back: four numbers for a color and
// path:Class for a component. The shorter "B" would load for partner as well, but would not
// compare equal to what is read. 0.1 is a test of its own: widened from float to double it becomes
// about 0.100000001, so the reader has to return the short decimal.
TEST_F(SceneFiles, FieldsReadBackInTheFormTheyWereWritten) {
    const json fields = json::parse(R"({
        "flag": false, "count": 12, "speed": 0.1, "label": "t", "size": [0.5, 3.0], "offset": [1.0, 2.0, 3.0],
        "tint": [0.25, 0.5, 0.75, 0.5], "turn": [30.0, 45.0, 0.0], "target": "B", "partner": "B:TestGadget",
        "marker": "B:TestMarker", "numbers": [4, 5], "weights": [0.1, 0.2], "names": ["n"], "points": [[1.0, 2.0, 3.0]],
        "targets": ["B", null], "partners": ["B:TestGadget"], "shared": 3})");
    // A nlohmann brace list becomes an object when its elements are all pairs that start with a
    // string, and an array otherwise. The extra brace level is what makes "objects" and
    // "components" arrays.
    json doc = {{"objects",
                 {{{"name", "A"}, {"components", {{{"class", "TestGadget"}, {"fields", fields}}}}},
                  {{"name", "B"}, {"components", {{{"class", "TestGadget"}}, {{"class", "TestMarker"}}}}}}}};
    build_scene_json(engine.world(), doc, "inline.json", root / "prefabs");
    GameComponent& g = gadget("A");
    for (auto& [name, value] : fields.items()) {
        const FieldInfo* f = g.class_info().find_field(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(read_field_value(*f, &g), value) << name;
        // Second, separate check of the same value: this compares the live field with the JSON
        // directly and uses the callback to turn reference paths into objects of this world.
        EXPECT_TRUE(field_value_equals(*f, &g, value, [&](std::string_view p) {
            return engine.world().find_path(p);
        })) << name;
    }
}

// First names objects that stand after it in the file, so its references cannot be settled while
// First itself is being read. Both spellings occur: a bare path, where the field's type picks the
// component, and path:Class, which names it.
TEST_F(SceneFiles, ReferencesResolveForwardsToObjectsAndComponents) {
    build(R"({"objects": [
      {"name": "First", "components": [{"class": "TestGadget", "fields": {
         "target": "Later/Deep", "partner": "Later/Deep", "marker": "Later/Deep",
         "targets": ["Later", null, "Later/Deep", "First"],
         "partners": ["Later/Deep:TestGadget", "First"]}}]},
      {"name": "Later", "children": [
         {"name": "Deep", "components": [{"class": "TestSpecialMarker"}, {"class": "TestGadget"}]}]}]})");
    TestGadget& first = gadget("First");
    SceneObject& deep = at("Later/Deep");
    EXPECT_EQ(first.target, &deep);
    EXPECT_EQ(first.partner, deep.get_component<TestGadget>());  // the first component of the field's type
    EXPECT_EQ(first.marker, deep.get_component<TestSpecialMarker>());  // a derived class fits
    // The null entry must keep its place in the list; dropping it would shift the elements after
    // it.
    EXPECT_EQ(first.targets, (std::vector<SceneObject*>{&at("Later"), nullptr, &deep, &at("First")}));
    EXPECT_EQ(first.partners, (std::vector<TestGadget*>{deep.get_component<TestGadget>(), &first}));
}

// A copy takes every field kind as it is, except that references into the copied tree point into
// the copy; references out of it stay.
TEST_F(SceneFiles, SpawnCopiesEveryFieldKindAndPointsInnerReferencesIntoTheCopy) {
    build(R"({"objects": [
      {"name": "Out", "components": [{"class": "TestGadget"}, {"class": "TestMarker"}]},
      {"name": "Tmpl", "components": [{"class": "TestGadget", "fields": {
         "flag": false, "count": -3, "speed": 0.1, "label": "copied", "size": [3, 4], "offset": [1.5, -2, 0.25],
         "tint": [0.5, 0.25, 0, 0.5], "turn": [30, 45, 0], "numbers": [1, 2], "weights": [0.5],
         "names": ["x", "y"], "points": [[1, 2, 3]],
         "target": "Tmpl/Inner", "partner": "Tmpl/Inner", "marker": "Out",
         "targets": ["Tmpl/Inner", "Out", null, "Tmpl"], "partners": ["Tmpl", "Out"]}}],
       "children": [{"name": "Inner", "components": [{"class": "TestGadget", "fields": {"target": "Out"}}]}]}]})");
    TestGadget& src = gadget("Tmpl");
    // The template stays in the world beside its copy, so a reference wrongly left on the template
    // still points at a live object. Only comparing addresses, as below, can show the difference.
    SceneObject& copy = engine.world().spawn(at("Tmpl"));
    auto& dst = *copy.get_component<TestGadget>();
    // Looked up from the copy, not by a path from the world, because the template has an Inner of
    // its own.
    SceneObject& inner = *copy.find("Inner");
    ASSERT_NE(&dst, &src);
    for (const FieldInfo& f : src.class_info().fields) {
        // References are skipped because those into the tree are meant to differ between template
        // and copy; the pointer checks after the loop cover them.
        if (f.kind == ValueKind::Object || f.kind == ValueKind::Component) continue;
        EXPECT_EQ(read_field_value(f, &dst), read_field_value(f, &src)) << f.name;
    }
    EXPECT_EQ(dst.target, &inner);
    EXPECT_EQ(dst.partner, inner.get_component<TestGadget>());
    EXPECT_EQ(dst.marker, at("Out").get_component<TestMarker>());
    // The list mixes both rules: Inner and the root move over to the copy, while Out and the null
    // stay as they were.
    EXPECT_EQ(dst.targets, (std::vector<SceneObject*>{&inner, &at("Out"), nullptr, &copy}));
    EXPECT_EQ(dst.partners, (std::vector<TestGadget*>{&dst, &gadget("Out")}));
    EXPECT_EQ(inner.get_component<TestGadget>()->target, &at("Out"));
}

// Places one prefab twice, UI with overrides and Two without, so an override that changed the
// prefab itself would show up in Two. Paths written in the prefab start at the instance root: "."
// is that root, and a leading slash, as in "/Other", starts at the scene instead.
TEST_F(SceneFiles, PrefabInstancesTakeOverridesAndKeepTheirOwnReferences) {
    prefab("panel", R"({"name": "Panel", "layer": 5, "components": [
        {"class": "TestGadget", "fields": {"label": "panel", "target": "Pause/Resume", "partner": ".",
                                           "targets": ["Pause", "/Other"]}}],
      "children": [{"name": "Pause", "children": [
        {"name": "Resume", "components": [{"class": "TestGadget", "fields": {"label": "resume", "count": 1}}]}]}]})");
    // Keys next to "prefab" set the instance's root, here its name, position and tag. Keys under
    // "overrides" are paths from that root, with "." for the root itself. References given inside
    // an override, such as "Other" or "UI/Pause", start at the scene like those of ordinary scene
    // objects.
    build(R"({"objects": [
      {"name": "Other", "components": [{"class": "TestGadget", "fields": {"target": "UI/Pause/Resume",
                                                                        "partner": "Two/Pause/Resume"}}]},
      {"prefab": "panel", "name": "UI", "position": [1, 0, 0], "tag": "Hud",
       "overrides": {
         "Pause/Resume": {"active": false, "components": {"TestGadget": {"label": "x", "enabled": false,
                                                                       "target": "Other"}}},
         "Pause": {"add_components": [{"class": "TestMarker", "fields": {"id": 9}}],
                   "children": [{"name": "Extra", "components": [
                     {"class": "TestGadget", "fields": {"target": "UI/Pause"}}]}]},
         ".": {"layer": 3}}},
      {"prefab": "panel", "name": "Two"}]})");
    SceneObject& ui = at("UI");
    EXPECT_EQ(ui.tag(), "Hud");
    // The prefab says layer 5; the "." override wins with 3.
    EXPECT_EQ(ui.layer(), 3);
    EXPECT_TRUE(approx_equal(ui.transform().local_position(), Vec3{1, 0, 0}));
    SceneObject& resume = at("UI/Pause/Resume");
    EXPECT_FALSE(resume.active_self());
    EXPECT_EQ(gadget("UI/Pause/Resume").label, "x");
    EXPECT_EQ(gadget("UI/Pause/Resume").count, 1);  // not overridden: the prefab's value
    EXPECT_FALSE(gadget("UI/Pause/Resume").enabled());
    EXPECT_EQ(gadget("UI/Pause/Resume").target, &at("Other"));  // scene-file path in an override
    EXPECT_EQ(at("UI/Pause").get_component<TestMarker>()->id, 9);
    EXPECT_EQ(gadget("UI/Pause/Extra").target, &at("UI/Pause"));

    // Paths inside the prefab start at each instance.
    EXPECT_EQ(gadget("UI").target, &resume);
    EXPECT_EQ(gadget("UI").partner, &gadget("UI"));
    EXPECT_EQ(gadget("Two").target, &at("Two/Pause/Resume"));
    // "Pause" resolves within Two although UI has a Pause too, while "/Other" leaves the instance
    // and finds the scene's object.
    EXPECT_EQ(gadget("Two").targets, (std::vector<SceneObject*>{&at("Two/Pause"), &at("Other")}));
    EXPECT_EQ(gadget("Two/Pause/Resume").label, "resume");
    EXPECT_TRUE(at("Two/Pause/Resume").active_self());
    // The Hud tag was given to UI alone, so this instance keeps the default.
    EXPECT_EQ(at("Two").tag(), "Untagged");

    // References from the scene into instances.
    EXPECT_EQ(gadget("Other").target, &resume);
    EXPECT_EQ(gadget("Other").partner, &gadget("Two/Pause/Resume"));
}

// A prefab may hold a list of objects instead of one root. Its members are then placed under a
// holding object, and paths inside the prefab, such as Switch's "Left/Bulb", start at that holder.
// Row also includes lamp twice, so paths have to resolve through two levels: lamp's own "Bulb"
// starts at Left or Right.
TEST_F(SceneFiles, PrefabListsAndNestedPrefabs) {
    prefab("lamp", R"({"name": "Lamp", "components": [{"class": "TestGadget", "fields": {"target": "Bulb"}}],
                       "children": [{"name": "Bulb"}]})");
    prefab("row", R"({"objects": [
        {"prefab": "lamp", "name": "Left", "overrides": {"Bulb": {"active": false}}},
        {"prefab": "lamp", "name": "Right", "position": [2, 0, 0]},
        {"name": "Switch", "components": [{"class": "TestGadget", "fields": {"targets": ["Left/Bulb", "Right/Bulb"]}}]}]})");
    // The override key "Right" reaches the root of a lamp nested inside row, under the name that
    // row gave it. The second entry has no name, to check what the holder is called then.
    build(R"({"objects": [{"prefab": "row", "name": "Street",
        "overrides": {"Right": {"components": {"TestGadget": {"label": "right"}}}}}, {"prefab": "row"}]})");
    // This override comes from row itself, not from the scene, and must touch one of the two lamps
    // only.
    EXPECT_FALSE(at("Street/Left/Bulb").active_self());
    EXPECT_TRUE(at("Street/Right/Bulb").active_self());
    EXPECT_EQ(gadget("Street/Left").target, &at("Street/Left/Bulb"));
    EXPECT_EQ(gadget("Street/Right").label, "right");
    EXPECT_TRUE(approx_equal(at("Street/Right").transform().local_position(), Vec3{2, 0, 0}));
    EXPECT_EQ(gadget("Street/Switch").targets,
              (std::vector<SceneObject*>{&at("Street/Left/Bulb"), &at("Street/Right/Bulb")}));
    // A list prefab without a name is placed under an object named after the prefab.
    EXPECT_EQ(gadget("row/Switch").targets,
              (std::vector<SceneObject*>{&at("row/Left/Bulb"), &at("row/Right/Bulb")}));
}

TEST_F(SceneFiles, StaticFieldsAreSetAndPutBackWhenTheBuildFails) {
    // A start value that differs from the 0 of SetUp, the 11 of the good build and the 12 of the
    // failing one, so the checks can tell which value was put back.
    TestGadget::shared = 5;
    build(
        R"({"objects": [{"name": "A", "components": [{"class": "TestGadget", "fields": {"shared": 11}}]}]})");
    EXPECT_EQ(TestGadget::shared, 11);
    // B is valid and asks for 12; the build fails on C, whose target does not exist. The static
    // must return to 11, the value before this build, and B must go as well even though nothing
    // was wrong with it.
    EXPECT_THROW(build(R"({"objects": [
        {"name": "B", "components": [{"class": "TestGadget", "fields": {"shared": 12}}]},
        {"name": "C", "components": [{"class": "TestGadget", "fields": {"target": "Nowhere"}}]}]})"),
                 SceneError);
    EXPECT_EQ(TestGadget::shared, 11);
    EXPECT_EQ(engine.world().find_path("B"), nullptr);
    EXPECT_EQ(engine.world().find_path("C"), nullptr);
}

// Music is marked to be kept and Level1 is not, so loading the second scene must remove one and
// leave the other. Scenes are loaded by index, in the order they were added.
TEST_F(SceneFiles, ObjectsKeptAcrossScenesSurviveTheNextLoad) {
    write("scenes/one.json",
          R"({"objects": [{"name": "Music", "keep_across_scenes": true}, {"name": "Level1"}]})");
    write("scenes/two.json", R"({"objects": [{"name": "Level2"}]})");
    auto& scenes = engine.scenes();
    scenes.add(scene_from_file(root / "scenes/one.json", root / "prefabs"));
    scenes.add(scene_from_file(root / "scenes/two.json", root / "prefabs"));
    scenes.load_now(0);
    scenes.load_now(1);
    EXPECT_NE(engine.world().find_path("Music"), nullptr);
    EXPECT_EQ(engine.world().find_path("Level1"), nullptr);
    EXPECT_NE(engine.world().find_path("Level2"), nullptr);
}

// The second load builds objects with the same names as those it replaces, so a lookup by path
// could find the old B. The count of 2 shows that the old pair is gone, and the address checks
// show that A refers to the B now in the world.
TEST_F(SceneFiles, ReloadingASceneRefersToItsNewObjectsNotTheOldOnes) {
    write("scenes/one.json", R"({"objects": [
        {"name": "A", "components": [{"class": "TestGadget", "fields": {"target": "B", "partner": "B"}}]},
        {"name": "B", "components": [{"class": "TestGadget"}]}]})");
    engine.scenes().add(scene_from_file(root / "scenes/one.json", root / "prefabs"));
    engine.scenes().load_now(0);
    engine.scenes().load_now(0);
    EXPECT_EQ(engine.world().object_count(), 2u);
    EXPECT_EQ(gadget("A").target, &at("B"));
    EXPECT_EQ(gadget("A").partner, &gadget("B"));
    EXPECT_EQ(engine.scenes().active_name(), "one");  // no "scene" key: named after the file
}

// Loads reuse what earlier loads parsed only while the files are unchanged: every edit shows on
// the next load, even one that keeps the file's size, and a file broken since is reported.
TEST_F(SceneFiles, EditedScenesAndPrefabsAreReadAfreshOnTheNextLoad) {
    write("scenes/one.json", R"({"objects": [{"prefab": "part", "name": "P"}]})");
    prefab("part", R"({"components": [{"class": "TestGadget", "fields": {"count": 1}}]})");
    engine.scenes().add(scene_from_file(root / "scenes/one.json", root / "prefabs"));
    engine.scenes().load_now(0);
    EXPECT_EQ(gadget("P").count, 1);

    // Changing 1 to 2 leaves the length of the file the same, so a check that compared sizes alone
    // would miss the edit. The scene file is untouched here: a changed prefab is enough to need a
    // fresh read.
    prefab("part", R"({"components": [{"class": "TestGadget", "fields": {"count": 2}}]})");
    engine.scenes().load_now(0);
    EXPECT_EQ(gadget("P").count, 2);

    // The opposite edit: the scene changes and the prefab does not. The object's new name shows
    // that the scene text was read again.
    write("scenes/one.json", R"({"objects": [{"prefab": "part", "name": "Q"}]})");
    engine.scenes().load_now(0);
    EXPECT_EQ(gadget("Q").count, 2);
    EXPECT_EQ(engine.world().find_path("P"), nullptr);

    // The extra closing bracket makes this invalid JSON. The version parsed earlier was good, so a
    // load that still used it would succeed and hit the FAIL below.
    prefab("part", R"({"components": [{"class": "TestGadget", "fields": {"count": 2}}]]})");
    try {
        engine.scenes().load_now(0);
        FAIL() << "a broken prefab loaded";
    } catch (const SceneError& e) {
        // The message must name the broken prefab and also the file that included it, since the
        // user asked for the scene and not the prefab.
        EXPECT_NE(std::string(e.what()).find("part.json (included from"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("bad JSON"), std::string::npos) << e.what();
    }
    EXPECT_EQ(gadget("Q").count, 2);  // the failed load kept the scene
}

// One failing load: the text for scenes/bad.json, prefab texts keyed by name, and fragments that
// must all occur in the error message, in whatever order. The title labels the case in test
// output.
struct BadCase {
    const char* title;
    std::string scene;
    std::map<std::string, std::string> prefabs;
    std::vector<std::string> message_has;
};

// Each bad scene fails as a whole: the message says where and what, and the scene loaded before
// is still there, unchanged, with no object of the bad one left behind.
TEST_F(SceneFiles, BadFilesFailWithMessagesThatSayWhereAndWhatAndLoadNothing) {
    const std::string gadget_at_pause = R"({"objects": [{"name": "Canvas", "children": [{"name": "Pause",
        "components": [{"class": "TestGadget", "fields": {FIELDS}}]}]}]})";
    // Puts JSON members into the template in place of the word FIELDS; 6 is that word's length.
    // The search is case-sensitive, so the "fields" key before it does not match. The braces are
    // already in the template, so callers pass members without them, and the replacement works on
    // a copy.
    auto with_fields = [&](const std::string& fields) {
        std::string s = gadget_at_pause;
        return s.replace(s.find("FIELDS"), 6, fields);
    };
    // The fragments check location as well as cause: file, object path in quotes, component, field
    // and, for lists, the element counted from 0. An object without a name is located by its
    // position, as in "A/#0". For the range case, 3000000000 lies above the largest 32-bit int,
    // 2147483647. A fault in a prefab is reported at the path it has in the scene, such as
    // "UI/Pause".
    std::vector<BadCase> cases = {
        {"unknown class",
         R"({"objects": [{"name": "Canvas", "children": [{"name": "Pause", "components": [{"class": "Nope"}]}]}]})",
         {},
         {"bad.json", "\"Canvas/Pause\"", "component Nope", "unknown component class"}},
        {"unknown field",
         with_fields(R"("colour": 1)"),
         {},
         {"\"Canvas/Pause\"", "TestGadget", "\"colour\"", "unknown field"}},
        {"wrong type",
         with_fields(R"("count": "seven")"),
         {},
         {"\"Canvas/Pause\"", "TestGadget", "\"count\"", "an integer"}},
        {"int given 1.5",
         with_fields(R"("count": 1.5)"),
         {},
         {"\"Canvas/Pause\"", "TestGadget", "\"count\"", "1.5"}},
        {"int out of range", with_fields(R"("count": 3000000000)"), {}, {"\"count\"", "out of range"}},
        {"vector too short", with_fields(R"("offset": [1, 2])"), {}, {"\"offset\"", "[x, y, z]"}},
        {"color too long", with_fields(R"("tint": [1, 1, 1, 1, 1])"), {}, {"\"tint\"", "[r, g, b]"}},
        {"bad array element", with_fields(R"("numbers": [1, 2.5])"), {}, {"\"numbers\"", "element 1"}},
        {"bad reference",
         with_fields(R"("target": "Canvas/Nope")"),
         {},
         {"\"Canvas/Pause\"", "TestGadget", "\"target\"", "no object at path \"Canvas/Nope\""}},
        {"bad reference in a list",
         with_fields(R"("targets": ["Canvas", "Gone"])"),
         {},
         {"\"targets\"", "element 1", "\"Gone\""}},
        {"component reference without a fitting component",
         with_fields(R"("partner": "Canvas")"),
         {},
         {"\"partner\"", "no component that fits"}},
        {"component reference of the wrong class",
         with_fields(R"("marker": "Canvas/Pause:TestGadget")"),
         {},
         {"\"marker\"", "does not fit"}},
        {"component reference to an unknown class",
         with_fields(R"("marker": "Canvas:Nope")"),
         {},
         {"\"marker\"", "unknown component class \"Nope\""}},
        {"reference of the wrong shape", with_fields(R"("target": 4)"), {}, {"\"target\"", "object path"}},
        {"missing prefab",
         R"({"objects": [{"name": "Canvas", "children": [{"prefab": "ghost", "name": "UI"}]}]})",
         {},
         {"bad.json", "\"Canvas/UI\"", "missing prefab \"ghost\""}},
        {"prefab cycle",
         R"({"objects": [{"prefab": "a", "name": "UI"}]})",
         {{"a", R"({"name": "A", "children": [{"prefab": "b"}]})"},
          {"b", R"({"name": "B", "children": [{"prefab": "a"}]})"}},
         {"prefab cycle: a -> b -> a"}},
        {"bad JSON",
         "{\"objects\": [\n  {\"name\": \"A\"},\n  {\"name\": \"B\",, }\n]}",
         {},
         {"bad.json", "bad JSON", "line 3", "column"}},
        {"bad JSON in a prefab",
         R"({"objects": [{"prefab": "broken", "name": "UI"}]})",
         {{"broken", "{\"name\": }"}},
         {"broken.json", "included from", "bad.json", "bad JSON", "line 1"}},
        {"bad field in a prefab",
         R"({"objects": [{"prefab": "p", "name": "UI"}]})",
         {{"p", R"({"name": "P", "children": [{"name": "Pause", "components": [{"class": "TestGadget",
                   "fields": {"speed": "fast"}}]}]})"}},
         {"p.json (included from", "bad.json", "\"UI/Pause\"", "TestGadget", "\"speed\"", "a number"}},
        {"bad reference in a prefab",
         R"({"objects": [{"prefab": "p", "name": "UI"}]})",
         {{"p",
           R"({"name": "P", "components": [{"class": "TestGadget", "fields": {"target": "Missing"}}]})"}},
         {"p.json", "\"UI\"", "\"target\"", "no object at path \"Missing\""}},
        {"override of a missing path",
         R"({"objects": [{"prefab": "p", "name": "UI", "overrides": {"Nope": {}}}]})",
         {{"p", R"({"name": "P"})"}},
         {"bad.json", "\"UI\"", "override \"Nope\"", "prefab \"p\""}},
        {"override of a missing component",
         R"({"objects": [{"prefab": "p", "name": "UI",
             "overrides": {"Pause": {"components": {"TestMarker": {"id": 1}}}}}]})",
         {{"p", R"({"name": "P", "children": [{"name": "Pause"}]})"}},
         {"\"UI/Pause\"", "TestMarker", "no TestMarker component"}},
        {"override with a bad field value",
         R"({"objects": [{"prefab": "p", "name": "UI",
             "overrides": {"Pause": {"components": {"TestGadget": {"flag": 1}}}}}]})",
         {{"p",
           R"({"name": "P", "children": [{"name": "Pause", "components": [{"class": "TestGadget"}]}]})"}},
         {"bad.json", "\"UI/Pause\"", "TestGadget", "\"flag\"", "true or false"}},
        {"unknown object key",
         R"({"objects": [{"name": "A", "colour": "red"}]})",
         {},
         {"\"A\"", "unknown key \"colour\""}},
        {"unknown scene key", R"({"objects": [], "lights": []})", {}, {"bad.json", "unknown key \"lights\""}},
        {"object without a name",
         R"({"objects": [{"name": "A", "children": [{"tag": "x"}]}]})",
         {},
         {"\"A/#0\"", "needs a \"name\""}},
        {"layer out of range", R"({"objects": [{"name": "A", "layer": 40}]})", {}, {"\"A\"", "\"layer\""}},
        {"kept child",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "keep_across_scenes": true}]}]})",
         {},
         {"\"A/B\"", "only root objects"}},
        {"bad transform",
         R"({"objects": [{"name": "A", "position": [0, "up", 0]}]})",
         {},
         {"\"A\"", "\"position\""}},
    };

    // Deep input: one file nesting objects past the file limit, a value nesting lists past it, and
    // a chain of prefabs each shallow on its own but together deeper than a scene may go.
    std::string deep_objects = R"({"name": "N"})";
    // Each pass adds two JSON levels, an object and its children array. With the innermost object
    // and the enclosing "objects" list that makes 80 * 2 + 3 = 163, past the limit of 100, though
    // the objects alone would stay below it.
    for (int i = 0; i < 80; ++i) deep_objects = R"({"name": "N", "children": [)" + deep_objects + "]}";
    cases.push_back({"objects nested past the file's depth limit",
                     R"({"objects": [)" + deep_objects + "]}",
                     {},
                     {"bad.json", "nested deeper than 100 levels"}});
    // The 200 brackets are balanced, so the text is valid JSON and depth is what the load must
    // stop on, before the type of the value matters.
    cases.push_back({"a value nested past the depth limit",
                     with_fields(R"("numbers": )" + std::string(200, '[') + std::string(200, ']')),
                     {},
                     {"bad.json", "nested deeper than 100 levels"}});
    // No single file here comes near the limit, so the depth has to be carried across includes.
    // The expected message names p49.json, the fiftieth prefab of the chain, which fits two levels
    // per prefab: the include and the object it holds.
    BadCase chain{"prefabs nesting past the scene's depth limit",
                  R"({"objects": [{"prefab": "p0", "name": "UI"}]})",
                  {},
                  {"p49.json", "included from", "objects and prefab includes nest deeper than 100 levels"}};
    for (int i = 0; i < 120; ++i)
        chain.prefabs["p" + std::to_string(i)] =
            R"({"name": "P", "children": [{"prefab": "p)" + std::to_string(i + 1) + R"("}]})";
    // Ends the chain that p119 points into. Without it, a reader with no depth limit would still
    // fail, on a missing prefab, and no cycle or missing file should be able to stand in for the
    // depth error.
    chain.prefabs["p120"] = R"({"name": "End"})";
    cases.push_back(chain);
    // 1e999 is well-formed JSON but exceeds the largest double, about 1.8e308. The line break puts
    // the number on the second line, where its first digit is the 23rd character.
    cases.push_back({"a number too large for a double",
                     "{\"objects\": [{\"name\": \"A\", \"components\": [{\"class\": \"TestGadget\",\n"
                     "  \"fields\": {\"speed\": 1e999}}]}]}",
                     {},
                     {"bad.json", "bad JSON", "1e999", "line 2, column 23"}});

    write("scenes/good.json", R"({"scene": "Good", "objects": [{"name": "Keep", "components": [
        {"class": "TestGadget", "fields": {"label": "kept", "shared": 21, "target": "Keep"}}]}]})");
    auto& scenes = engine.scenes();
    scenes.add(scene_from_file(root / "scenes/good.json", root / "prefabs"));
    // The file does not exist yet. Adding the scene works regardless, and the loop below writes
    // the file before each load, so one index serves all the cases.
    const int bad_index = scenes.add(scene_from_file(root / "scenes/bad.json", root / "prefabs"));
    scenes.load_now(0);
    // Runs a frame so that the scene to be preserved is a running one, not just built.
    engine.frame(1.0f / 60);
    // The address is kept so that the loop can tell the same object from an equal one rebuilt
    // after a failure.
    SceneObject* keep = engine.world().find_path("Keep");
    ASSERT_NE(keep, nullptr);
    const std::size_t objects = engine.world().object_count();

    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Empties the folder between cases, because several reuse the prefab name "p" and the
        // missing-prefab case depends on finding nothing left over.
        fs::remove_all(root / "prefabs");
        fs::create_directories(root / "prefabs");
        for (auto& [name, text] : c.prefabs) prefab(name, text);
        write("scenes/bad.json", c.scene);
        try {
            scenes.load_now(bad_index);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "loaded without an error";
        } catch (const SceneError& e) {
            const std::string message = e.what();
            for (auto& part : c.message_has) EXPECT_NE(message.find(part), std::string::npos) << message;
        }
        // Index 0 is the good scene. Together with the object count, the address, the label and
        // the static value, this shows the failed load changed nothing, not even for a case that
        // broke late in the build.
        EXPECT_EQ(scenes.active_index(), 0);
        EXPECT_EQ(engine.world().object_count(), objects);
        EXPECT_EQ(engine.world().find_path("Keep"), keep);
        EXPECT_EQ(gadget("Keep").label, "kept");
        EXPECT_EQ(TestGadget::shared, 21);
    }

    // An asynchronous load reports the same way and keeps the scene too.
    write("scenes/bad.json", with_fields(R"("count": 1.5)"));
    auto op = scenes.load_async(bad_index);
    // One frame more than kLoadFrames, after which the operation must be done. The error arrives
    // as text in op->error, so nothing is thrown out of the frame loop.
    engine.run_frames(SceneManager::kLoadFrames + 1, 1.0f / 60);
    EXPECT_TRUE(op->done);
    EXPECT_NE(op->error.find("\"count\""), std::string::npos) << op->error;
    EXPECT_EQ(engine.world().find_path("Keep"), keep);
    EXPECT_EQ(engine.world().object_count(), objects);
}

// File paths in the index start at the scenes folder. Menu's file calls itself "Elsewhere", yet
// the list still loads with both entries; the mismatch is reported when that scene is loaded.
TEST_F(SceneFiles, SceneListNamesScenesAndChecksThem) {
    write("scenes/index.json", R"({"scenes": [{"name": "Start", "file": "start.json"},
                                             {"name": "Menu", "file": "menu/menu.json"}]})");
    write("scenes/start.json", R"({"scene": "Start", "objects": [{"name": "S"}]})");
    write("scenes/menu/menu.json", R"({"scene": "Elsewhere", "objects": [{"name": "M"}]})");
    auto list = load_scene_list(root);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Start");
    EXPECT_EQ(list[1].name, "Menu");
    // Moves the definitions out, so the list is not read again after this loop.
    for (auto& def : list) engine.scenes().add(std::move(def));
    engine.scenes().load_now(0);
    EXPECT_NE(engine.world().find_path("S"), nullptr);
    try {
        engine.scenes().load_now(1);
        ADD_FAILURE() << "a scene whose file names another scene loaded";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Elsewhere\""), std::string::npos) << e.what();
    }

    // Pairs of an index text and a fragment its error must contain: an entry without a file, a
    // name used twice, a missing "scenes" key, and broken JSON.
    const std::vector<std::pair<std::string, std::string>> bad_lists = {
        {R"({"scenes": [{"name": "A"}]})", "\"file\""},
        {R"({"scenes": [{"name": "A", "file": "a.json"}, {"name": "A", "file": "b.json"}]})", "taken"},
        {R"({"levels": []})", "index.json"},
        {R"({"scenes": [}})", "bad JSON"},
    };
    for (auto& [text, part] : bad_lists) {
        write("scenes/index.json", text);
        try {
            load_scene_list(root);
            ADD_FAILURE() << text;
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
}

TEST_F(SceneFiles, TreePrintoutShowsTheTreeFieldsAndReferences) {
    build(R"({"objects": [
      {"name": "Canvas", "layer": 5, "components": [{"class": "TestGadget", "fields": {
         "label": "CASH: ", "target": "Canvas/Pause", "partner": "Canvas", "numbers": [1, 2],
         "targets": ["Canvas/Pause", null], "shared": 4}}],
       "children": [{"name": "Pause", "active": false, "tag": "Menu", "components": [{"class": "TestMarker", "enabled": false}]}]},
      {"name": "Music", "keep_across_scenes": true, "rotation": [0, 90, 0]}]})");
    // Set in code rather than in the JSON, so the printout has to reflect the live field. The next
    // line clears target for the same reason: the file pointed it at Pause, and the dump must say
    // null.
    gadget("Canvas").partners = {&gadget("Canvas")};
    gadget("Canvas").target = nullptr;
    std::string text = describe_tree(engine.world());
    // The lines are searched for one by one, so their order and the fields not listed here are
    // left unchecked. The newline at the end of an entry makes sure nothing more follows on that
    // line, such as a "(disabled)" after TestGadget.
    const std::vector<std::string> lines = {
        "Canvas [tag Untagged, layer 5, active]\n",
        "  transform position [0.0, 0.0, 0.0] rotation [0.0, 0.0, 0.0] scale [1.0, 1.0, 1.0]\n",
        "  TestGadget\n",
        "    label = \"CASH: \"\n",
        "    target = null\n",
        "    partner = \"Canvas:TestGadget\"\n",
        "    numbers = [1, 2]\n",
        "    targets = [\"Canvas/Pause\", null]\n",
        "    partners = [\"Canvas:TestGadget\"]\n",
        "    shared = 4  (static)\n",
        "  Pause [tag Menu, layer 0, inactive]\n",
        "    TestMarker (disabled)\n",
        "      id = 0\n",
        "Music [tag Untagged, layer 0, active, kept]\n",
        "  transform position [0.0, 0.0, 0.0] rotation [0.0, 90.0, 0.0] scale [1.0, 1.0, 1.0]\n",
    };
    for (auto& line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;

    // A reference left pointing at a removed object is shown, not followed.
    gadget("Canvas").target = &at("Music");
    // Removes the object at once, with no frame in between, so target still holds the old address
    // when the tree is printed. The reference had to be set first, since at() throws once Music is
    // gone.
    engine.world().destroy_immediate(at("Music"));
    text = describe_tree(engine.world());
    EXPECT_NE(text.find("    target = \"<destroyed>\"\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace td::test
