// Sliders, image hit tests through RectTransform scaling, and the registered scene names of the
// widget classes.
#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/render/renderers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "receiver.h"

namespace td::test {
namespace {

using Calls = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so the engine and its world start empty
// every time. The class registry is global and outlives them, which means the registration in
// SetUp runs again before each test and has to bear being repeated.
class Widgets : public ::testing::Test {
  protected:
    void SetUp() override { register_ui_test_classes(); }
    Engine engine;
};

// Scene data refers to classes and fields by these strings, so renaming one breaks the scenes that
// use it even though the C++ code still compiles.
TEST_F(Widgets, ClassesAreRegisteredUnderTheirSceneNames) {
    const char* names[] = {"RectTransform", "Text",   "Image",        "Slider",         "Button",
                           "ScrollView",    "Camera", "MeshRenderer", "SpriteRenderer", "AnimationPlayer"};
    for (const char* n : names) EXPECT_NE(ClassRegistry::global().find(n), nullptr) << n;
    const ClassInfo* slider = ClassRegistry::global().find("Slider");
    // Stops the test here on failure, because the loop below dereferences the pointer.
    ASSERT_NE(slider, nullptr);
    for (const char* f : {"value", "min_value", "max_value", "whole_numbers", "changed_targets"})
        EXPECT_NE(slider->find_field(f), nullptr) << f;
}

struct ClampCase {
    float min, max;
    bool whole;
    float input, expected;
};

// One slider serves all the cases, so each starts from the value the last one left. The final case
// arrives with 10 and must land on 2, the lower limit of 2..4. With whole numbers on, 3.4 rounds
// to 3 and 3.6 to 4, while 12.7 ends at the limit of 10.
TEST_F(Widgets, SliderClampsAndRoundsWholeNumbers) {
    const ClampCase cases[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, -3, 0},      {0, 1, false, 7, 1},
        {-5, 5, false, -5.5f, -5},   {0, 10, true, 3.4f, 3},    {0, 10, true, 3.6f, 4},
        {0, 10, true, 12.7f, 10},    {2, 4, false, 0.0f, 2.0f},
    };
    auto& s = engine.world().create_object("s").add_component<Slider>();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.input);
        // The limits and the rounding switch are plain fields that set_value reads when it is
        // called, so they have to be in place first.
        s.min_value = c.min;
        s.max_value = c.max;
        s.whole_numbers = c.whole;
        s.set_value(c.input);
        EXPECT_FLOAT_EQ(s.value, c.expected);
    }
    s.min_value = 0;
    s.max_value = 1;
    s.whole_numbers = false;
    s.set_value(0.5f);
    // NaN compares false with both limits, so a plain clamp could let it through. The slider has
    // to keep its earlier 0.5 instead.
    s.set_value(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(s.value, 0.5f);
    EXPECT_FLOAT_EQ(s.normalized_value(), 0.5f);
}

// The fields are written directly, as scene loading would, and 40 is stored before the limit of 20
// exists. The clamp therefore has to happen when the build ends, once all fields are known.
TEST_F(Widgets, SliderValueFromSceneDataIsClampedAtLoad) {
    World& w = engine.world();
    w.begin_build();
    auto& s = w.create_object("s").add_component<Slider>();
    s.value = 40;
    s.max_value = 20;
    w.end_build();
    EXPECT_FLOAT_EQ(s.value, 20);
}

TEST_F(Widgets, SliderChangesRunBindingsWithTheValueOrTheirConstant) {
    World& w = engine.world();
    w.begin_build();
    auto& target = w.create_object("Target").add_component<UiReceiver>();
    auto& s = w.create_object("Canvas").add_component<Slider>();
    // The four lists run in parallel: index i of each makes up one binding. An empty argument
    // hands the operation the slider's value, while "int:5" passes the constant 5 whatever the
    // value is.
    s.changed_targets = {"Target", "Target", "Target"};
    s.changed_classes = {"UiReceiver", "UiReceiver", "UiReceiver"};
    s.changed_ops = {"take_float", "hit", "take_int"};
    s.changed_args = {"", "", "int:5"};
    w.end_build();

    s.set_value(0.25f);
    // Bindings run in list order, and hit is recorded without a value.
    EXPECT_EQ(target.calls, (Calls{"float:0.250000", "hit", "int:5"}));
    target.calls.clear();
    s.set_value(0.25f);  // unchanged: no call
    s.set_value(9.0f);   // clamps to 1: a change
    s.set_value(2.0f);   // still 1
    // Whether the value changed is judged after clamping, so the three calls above leave just one
    // set of entries.
    EXPECT_EQ(target.calls, (Calls{"float:1.000000", "hit", "int:5"}));
    target.calls.clear();
    s.set_value_without_notify(0.5f);
    EXPECT_TRUE(target.calls.empty());
    EXPECT_FLOAT_EQ(s.value, 0.5f);

    // set_slider looks the object up by name and takes the notifying path: the call list was empty
    // before it and holds one entry per binding afterwards.
    EXPECT_TRUE(set_slider(w, "Canvas", 0.75f));
    EXPECT_FLOAT_EQ(s.value, 0.75f);
    EXPECT_EQ(target.calls.size(), 3u);
    // An inactive object and an unknown name are both refused with false, and the slider keeps its
    // 0.75.
    s.object().set_active(false);
    EXPECT_FALSE(set_slider(w, "Canvas", 0.1f));
    EXPECT_FALSE(set_slider(w, "Nowhere", 0.1f));
    EXPECT_FLOAT_EQ(s.value, 0.75f);
}

// A binding whose operation takes the wrong kind of argument fails when bindings are resolved,
// before any value changes. The message must name the object and the index of the binding, so that
// a scene author can find the entry.
TEST_F(Widgets, SliderBindingToAnOperationTakingAnotherKindIsAnError) {
    auto& o = engine.world().create_object("Target");
    o.add_component<UiReceiver>();
    auto& s = o.add_component<Slider>();
    s.add_changed_binding("Target", "UiReceiver", "take_string");
    try {
        s.resolve_bindings();
        ADD_FAILURE() << "no error";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("Target: Slider on_value_changed binding 0: "),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(Widgets, SliderFollowsAFingerAcrossItsRectangle) {
    auto& input = engine.add_system<Input>(std::make_unique<ScriptedInput>());
    engine.add_system<Canvas>();
    // The engine took ownership of the scripted source through the unique_ptr, so the test fetches
    // it back to feed in touches.
    auto& script = *input.source_as<ScriptedInput>();
    auto& o = engine.world().create_object("Volume");
    o.add_component<RectTransform>().set_rect({100, 0, 200, 40});
    auto& s = o.add_component<Slider>();
    s.max_value = 10;
    script.touch_begin(0, {150, 20});
    engine.frame(1.0f / 60);
    // The rectangle spans x 100 to 300, so a finger at 150 is at (150 - 100) / 200 = 0.25 of the
    // way, which is 2.5 out of 10.
    EXPECT_FLOAT_EQ(s.value, 2.5f);
    EXPECT_TRUE(s.dragging());
    // The finger is also far above the 40 px high rectangle. Once a drag has begun, leaving the
    // rectangle does not end it, and only x counts.
    script.touch_move(0, {500, 300});  // past the end: clamps
    engine.frame(1.0f / 60);
    EXPECT_FLOAT_EQ(s.value, 10);
    // The move and the release are both scripted before the next frame runs. The last position
    // must still be applied: (250 - 100) / 200 * 10 = 7.5.
    script.touch_move(0, {250, 300});
    script.touch_end(0);
    engine.run_frames(3, 1.0f / 60);
    EXPECT_FLOAT_EQ(s.value, 7.5f);
    EXPECT_FALSE(s.dragging());
    // If this tap were taken, x = 50 would clamp the value to 0.
    script.tap({50, 20});  // outside
    engine.run_frames(3, 1.0f / 60);
    EXPECT_FLOAT_EQ(s.value, 7.5f);
}

struct HitCase {
    Vec2 point;
    bool inside;
};

// The area is half open: x from 10 up to but not including 110, y from 20 up to but not including
// 70. Rectangles that share an edge therefore never both claim a point on it.
TEST_F(Widgets, ImageHitTestIncludesMinEdgesAndExcludesMaxEdges) {
    auto& img = engine.world().create_object("Stick").add_component<Image>();
    EXPECT_FALSE(img.hit_test({0, 0}));  // no RectTransform: covers nothing
    // This also gives the object a RectTransform if it has none, which is why hits work from here
    // on.
    img.set_pixel_rect({10, 20, 100, 50});
    const HitCase cases[] = {
        {{10, 20}, true},     {{60, 45}, true},     {{109.99f, 69.99f}, true}, {{110, 45}, false},
        {{60, 70}, false},    {{9.99f, 45}, false}, {{60, 19.99f}, false},     {{110, 70}, false},
        {{10, 69.99f}, true}, {{-60, -45}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(img.hit_test(c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST_F(Widgets, ScalesOfTheRectAndItsAncestorsShrinkWhatIsHit) {
    World& w = engine.world();
    auto& panel = w.create_object("Panel");
    auto& panel_rect = panel.add_component<RectTransform>();
    panel_rect.set_rect({0, 0, 400, 400});  // pivot at (200, 200)
    auto& child = w.create_object("Icon", &panel);
    auto& img = child.add_component<Image>();
    img.set_pixel_rect({100, 100, 100, 100});
    auto* rect = child.get_component<RectTransform>();
    ASSERT_NE(rect, nullptr);

    // Half of 100 px is 50 px, centred on 150, so the area starts at 125.
    rect->scale = {0.5f, 0.5f, 1};  // about its centre (150, 150)
    EXPECT_EQ(img.pixel_rect(), (Rect{125, 125, 50, 50}));
    // With the pivot at the min corner, (100, 100) stays fixed and the area shrinks towards it.
    rect->pivot = {0, 0};
    EXPECT_EQ(img.pixel_rect(), (Rect{100, 100, 50, 50}));
    rect->scale = {1, 1, 1};
    // The child's corner moves to 200 + (100 - 200) * 0.5 = 150 on both axes, and its size halves
    // to 50.
    panel_rect.scale = {0.5f, 0.5f, 1};  // the panel pulls its children towards (200, 200)
    EXPECT_EQ(img.pixel_rect(), (Rect{150, 150, 50, 50}));
    // This point lies in the unscaled rectangle but outside the scaled one, so the hit test has to
    // use the scaled area.
    EXPECT_FALSE(img.hit_test({120, 120}));
    EXPECT_TRUE(img.hit_test({160, 160}));
    // Everything collapses onto the pivot, and an area of zero size does not even contain that
    // point.
    panel_rect.scale = {0, 0, 1};
    EXPECT_FALSE(img.hit_test({200, 200}));
    // Mirroring about x = 200 turns 100..200 into 200..300. The result is given with a positive
    // width, so the hit test's comparisons still hold.
    panel_rect.scale = {-1, 1, 1};  // mirrored: still an area
    EXPECT_EQ(img.pixel_rect(), (Rect{200, 100, 100, 100}));
}

// Two switches have to agree: each component's own enabled flag, which leaves its siblings alone,
// and the object's active flag, which hides even the sprite that is still enabled.
TEST_F(Widgets, VisibilityIsTheEnabledSwitchOnAnActiveObject) {
    auto& o = engine.world().create_object("Label");
    auto& text = o.add_component<Text>();
    auto& mesh = o.add_component<MeshRenderer>();
    auto& sprite = o.add_component<SpriteRenderer>();
    EXPECT_TRUE(text.visible() && mesh.visible() && sprite.visible());
    text.set_enabled(false);
    mesh.set_enabled(false);
    EXPECT_FALSE(text.visible());
    EXPECT_FALSE(mesh.visible());
    EXPECT_TRUE(sprite.visible());
    o.set_active(false);
    EXPECT_FALSE(sprite.visible());

    // Operations by name, as bindings and scripts reach them.
    const OpInfo* set_text = text.class_info().find_op("set_text");
    ASSERT_NE(set_text, nullptr);
    set_text->invoke(text, Arg::of(std::string_view("Score 10")));
    EXPECT_EQ(text.text, "Score 10");
}

}  // namespace
}  // namespace td::test
