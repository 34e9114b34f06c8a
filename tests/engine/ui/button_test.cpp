// Buttons: bindings resolved from scene data run on the named component with their constant
// arguments, only while the button can act; destroyed targets are skipped; bad bindings are
// reported with the button's path; fingers on the button's rectangle press it.
#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_actions.h"
#include "receiver.h"
#include "tests/support/alloc_counter.h"

namespace td::test {
namespace {

using Calls = std::vector<std::string>;

// The fixture builds a small scene around one button, lets each test fill the button's parallel
// lists, then presses it by direct call, path helper or scripted finger. Receivers record what
// reached them, so a test compares that record with the bindings it set. The engine owns the
// scene; the raw pointers are set by build and go stale when their objects are destroyed or the
// scene is cleared.
class ButtonTest : public ::testing::Test {
  protected:
    // Bindings name component classes by string, so the receiver classes must be registered before
    // a build resolves them.
    void SetUp() override { register_ui_test_classes(); }

    // Canvas/Target (UiReceiver + OtherReceiver) and Canvas/Panel/Btn, built like a scene: the
    // button's lists are set before its load resolves them.
    void build(const std::function<void(Button&)>& setup) {
        World& w = engine.world();
        w.begin_build();
        canvas = &w.create_object("Canvas");
        target_object = &w.create_object("Target", canvas);
        target = &target_object->add_component<UiReceiver>();
        other = &target_object->add_component<OtherReceiver>();
        panel = &w.create_object("Panel", canvas);
        button_object = &w.create_object("Btn", panel);
        button = &button_object->add_component<Button>();
        // The setup runs after the target objects exist and before end_build, so a test can also
        // use it to create further targets or add components to the button's object.
        setup(*button);
        w.end_build();
    }

    // Owns the world that the pointers below refer to. They stay null in a test that does not call
    // build, such as the one that loads its own scene.
    Engine engine;
    SceneObject* canvas = nullptr;
    SceneObject* target_object = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* button_object = nullptr;
    UiReceiver* target = nullptr;
    OtherReceiver* other = nullptr;
    Button* button = nullptr;
};

// One press: the operation bound, the constant's text and the single entry the receiver should
// log. The text is a kind, a colon and a value; just the first colon separates them, so
// "string:Level 2: the bay" keeps its second colon.
struct ArgCase {
    const char* op;
    const char* arg;
    const char* expected;
};

TEST_F(ButtonTest, PressCallsTheNamedComponentWithTheConstantArgument) {
    // Both an empty text and "none" mean no argument, while "string:" is a real argument with an
    // empty value. The receiver logs a float with six decimals, so 0.5 comes back as 0.500000.
    const ArgCase cases[] = {
        {"hit", "", "hit"},
        {"hit", "none", "hit"},
        {"hit", "int:7", "hit"},  // an operation without an argument ignores the constant
        {"take_int", "int:3", "int:3"},
        {"take_int", "int:-12", "int:-12"},
        {"take_float", "float:0.5", "float:0.500000"},
        {"take_bool", "bool:true", "bool:true"},
        {"take_bool", "bool:false", "bool:false"},
        {"take_string", "string:Level 2: the bay", "string:Level 2: the bay"},
        {"take_string", "string:", "string:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.arg);
        // Each row starts from an empty scene, which keeps Canvas/Target unambiguous and gives the
        // new receiver an empty log.
        engine.world().clear_scene();
        build([&](Button& b) {
            b.click_targets = {"Canvas/Target"};
            b.click_classes = {"UiReceiver"};
            b.click_ops = {c.op};
            b.click_args = {c.arg};
        });
        EXPECT_TRUE(button->press());
        EXPECT_EQ(target->calls, Calls{c.expected});
        // OtherReceiver sits on the same object and also has a "hit" operation, so a zero count
        // shows that the class name decided which component ran.
        EXPECT_EQ(other->hits, 0);
    }
}

TEST_F(ButtonTest, ClassNamePicksTheComponentAndEmptyPartsMeanOwnObjectOrFirstWithTheOperation) {
    build([&](Button& b) {
        // Both bindings aim at one object. The first names OtherReceiver; the second leaves the
        // class empty, and take_int is found on UiReceiver.
        b.click_targets = {"Canvas/Target", "Canvas/Target"};
        b.click_classes = {"OtherReceiver", ""};
        b.click_ops = {"hit", "take_int"};
        b.click_args = {"", "int:1"};  // "" class: the first component that has take_int
    });
    // This receiver joins after the load, so its binding goes through add_binding and is resolved
    // by the press below. The empty target path stands for the button's own object.
    auto& own = button_object->add_component<UiReceiver>();
    button->add_binding(ButtonEvent::Click, "", "UiReceiver", "take_string", "string:own");
    EXPECT_TRUE(button->press());
    EXPECT_EQ(other->hits, 1);
    EXPECT_EQ(target->calls, Calls{"int:1"});
    EXPECT_EQ(own.calls, Calls{"string:own"});
}

TEST_F(ButtonTest, EachEventRunsItsOwnListAndPathHelpersReachThem) {
    build([&](Button& b) {
        // Each event passes a different constant, 1 for click, 2 for down and 3 for up, so the log
        // shows which list ran and in what order.
        b.click_targets = {"Canvas/Target"};
        b.click_classes = {"UiReceiver"};
        b.click_ops = {"take_int"};
        b.click_args = {"int:1"};
        b.down_targets = {"Canvas/Target"};
        b.down_classes = {"UiReceiver"};
        b.down_ops = {"take_int"};
        b.down_args = {"int:2"};
        b.up_targets = {"Canvas/Target"};
        b.up_classes = {"UiReceiver"};
        b.up_ops = {"take_int"};
        b.up_args = {"int:3"};
    });
    World& w = engine.world();
    EXPECT_TRUE(pointer_down(w, "Canvas/Panel/Btn"));
    EXPECT_TRUE(pointer_up(w, "Canvas/Panel/Btn"));
    EXPECT_TRUE(press_button(w, "Canvas/Panel/Btn"));
    // The direct pointer_down and pointer_up calls add 2 and 3 without a click; the 1 comes from
    // press_button alone.
    EXPECT_EQ(target->calls, (Calls{"int:2", "int:3", "int:1"}));
    // A path that leads nowhere gives false instead of an error, as does an object that has no
    // button. The size check afterwards shows that neither call ran a binding.
    EXPECT_FALSE(press_button(w, "Canvas/Panel/Nope"));
    EXPECT_FALSE(press_button(w, "Canvas/Target"));  // an object without a button
    EXPECT_EQ(target->calls.size(), 3u);
}

TEST_F(ButtonTest, NothingRunsUnlessActiveEnabledAndInteractable) {
    build([&](Button& b) {
        // The argument list is left empty here, which is accepted: a binding without an entry
        // there has no argument, and "hit" needs none.
        b.click_targets = {"Canvas/Target"};
        b.click_classes = {"UiReceiver"};
        b.click_ops = {"hit"};
    });
    World& w = engine.world();
    struct Case {
        const char* what;
        std::function<void()> block;
        std::function<void()> unblock;
    };
    // Each row pairs a block with the step that undoes it, because all rows share one scene and
    // the next must start from a button that can act.
    const Case cases[] = {
        {"inactive parent", [&] { panel->set_active(false); }, [&] { panel->set_active(true); }},
        {"inactive object", [&] { button_object->set_active(false); },
         [&] { button_object->set_active(true); }},
        {"disabled", [&] { button->set_enabled(false); }, [&] { button->set_enabled(true); }},
        {"not interactable", [&] { button->interactable = false; }, [&] { button->interactable = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous row ended with a successful press, so its "hit" has to go before this row
        // can expect an empty log.
        target->calls.clear();
        c.block();
        EXPECT_FALSE(button->press());
        // The down and up lists are empty in this test, so for these two calls the false result is
        // what shows the refusal.
        EXPECT_FALSE(button->pointer_down());
        EXPECT_FALSE(button->pointer_up());
        EXPECT_FALSE(press_button(w, "Canvas/Panel/Btn"));
        EXPECT_TRUE(target->calls.empty());
        c.unblock();
        // Pressing again after the undo shows that the block was what stopped the button, and that
        // lifting it needs no new load or resolve.
        EXPECT_TRUE(button->press());
        EXPECT_EQ(target->calls, Calls{"hit"});
    }
}

TEST_F(ButtonTest, ATargetDestroyedSinceLoadingIsSkipped) {
    SceneObject* second = nullptr;
    UiReceiver* second_receiver = nullptr;
    build([&](Button& b) {
        second = &engine.world().create_object("Second", canvas);
        second_receiver = &second->add_component<UiReceiver>();
        // The surviving target sits between two bindings to the one that will be destroyed, so the
        // press must skip an entry, run the next and skip again.
        b.click_targets = {"Canvas/Target", "Canvas/Second", "Canvas/Target"};
        b.click_classes = {"UiReceiver", "UiReceiver", "OtherReceiver"};
        b.click_ops = {"take_int", "hit", "hit"};
        // One argument serves three bindings: it belongs to index 0, and the two later ones count
        // as having none.
        b.click_args = {"int:1"};
    });
    // From here on target and other point at destroyed components, so the checks read just
    // second_receiver.
    engine.world().destroy_immediate(*target_object);
    EXPECT_TRUE(button->press());
    EXPECT_EQ(second_receiver->calls, Calls{"hit"});

    // A deferred destroy counts once the frame has swept it.
    engine.world().destroy(*second);
    engine.frame(1.0f / 60);
    // Now all three bindings have lost their targets and the press still returns true: the result
    // tells that the button could act, not that a binding ran.
    EXPECT_TRUE(button->press());
}

TEST_F(ButtonTest, ABindingThatDestroysTheButtonEndsThePress) {
    build([&](Button& b) {
        // The middle binding has an empty path, so destroy_self runs on this receiver and takes
        // away the button's object while its list is still being walked.
        button_object->add_component<UiReceiver>();
        b.click_targets = {"Canvas/Target", "", "Canvas/Target"};
        b.click_classes = {"UiReceiver", "UiReceiver", "UiReceiver"};
        b.click_ops = {"hit", "destroy_self", "take_int"};
        b.click_args = {"", "", "int:9"};
    });
    // The press reports true although the button is gone when it returns. The button pointer must
    // not be used after this line.
    EXPECT_TRUE(button->press());
    EXPECT_EQ(target->calls, Calls{"hit"});  // the binding after the destroy did not run
    // No frame has run since the press, so the object was removed during the press itself.
    EXPECT_EQ(engine.world().find_path("Canvas/Panel/Btn"), nullptr);
}

// The four lists are parallel: entry i of each makes up binding i. In each row binding 0 is good
// and binding 1 is bad, so the reported index has to be 1.
struct BadCase {
    const char* what;
    std::vector<std::string> targets, classes, ops, args;
    const char* expected;  // a part of the message
};

TEST_F(ButtonTest, BadBindingsAreReportedWithPathEventIndexAndWhatIsMissing) {
    // The rows follow a binding's parts: object, class, component, operation, argument. Kinds must
    // match exactly, so "int:2" is refused for a float instead of being converted.
    const BadCase cases[] = {
        {"no object",
         {"Canvas/Target", "Canvas/Nowhere"},
         {"UiReceiver", "UiReceiver"},
         {"hit", "hit"},
         {},
         "no object at path 'Canvas/Nowhere'"},
        {"unknown class",
         {"Canvas/Target", "Canvas/Target"},
         {"UiReceiver", "Ghost"},
         {"hit", "hit"},
         {},
         "no component class named 'Ghost'"},
        {"class not on object",
         {"Canvas/Target", "Canvas/Panel"},
         {"UiReceiver", "UiReceiver"},
         {"hit", "hit"},
         {},
         "object 'Canvas/Panel' has no UiReceiver component"},
        {"unknown op",
         {"Canvas/Target", "Canvas/Target"},
         {"UiReceiver", "UiReceiver"},
         {"hit", "jump"},
         {},
         "UiReceiver has no operation 'jump'"},
        {"no component has op",
         {"Canvas/Target", "Canvas/Target"},
         {"UiReceiver", ""},
         {"hit", "jump"},
         {},
         "no component on 'Canvas/Target' has an operation 'jump'"},
        {"missing argument",
         {"Canvas/Target", "Canvas/Target"},
         {"UiReceiver", "UiReceiver"},
         {"hit", "take_int"},
         {},
         "UiReceiver.take_int takes an int, but the binding gives no argument"},
        {"wrong argument kind",
         {"Canvas/Target", "Canvas/Target"},
         {"UiReceiver", "UiReceiver"},
         {"hit", "take_float"},
         {"", "int:2"},
         "takes a float, but the binding gives an int"},
        {"bad argument text",
         {"Canvas/Target", "Canvas/Target"},
         {"UiReceiver", "UiReceiver"},
         {"hit", "take_int"},
         {"", "int:two"},
         "argument 'int:two': not an int"},
        {"argument without kind",
         {"Canvas/Target", "Canvas/Target"},
         {"UiReceiver", "UiReceiver"},
         {"hit", "take_int"},
         {"", "3"},
         "has no kind"},
    };
    // The button loads with empty lists; the rows then fill them and call resolve_bindings
    // themselves, which spares a scene per row.
    build([](Button&) {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        button->click_targets = c.targets;
        button->click_classes = c.classes;
        button->click_ops = c.ops;
        button->click_args = c.args;
        try {
            button->resolve_bindings();
            // ADD_FAILURE records the failure and lets the loop go on to the remaining rows, where
            // FAIL would leave the test.
            ADD_FAILURE() << "no error";
        } catch (const SceneError& e) {
            const std::string m = e.what();
            // The fixed part names the button's path, the event and the zero-based index; the
            // row's own text is looked for separately.
            EXPECT_NE(m.find("Canvas/Panel/Btn: Button on_click binding 1: "), std::string::npos) << m;
            EXPECT_NE(m.find(c.expected), std::string::npos) << m;
        }
    }
    // The lists must agree in length: two classes against one target and one operation are an
    // error even though each entry is valid.
    button->click_targets = {"Canvas/Target"};
    button->click_classes = {"UiReceiver", "UiReceiver"};
    button->click_ops = {"hit"};
    EXPECT_THROW(button->resolve_bindings(), SceneError);
}

TEST_F(ButtonTest, ABadBindingInASceneFailsItsLoad) {
    SceneManager& scenes = engine.scenes();
    // The builder function runs when load_now loads the scene, so adding the scene raises no error
    // yet.
    const int bad = scenes.add({"Bad", "", [](World& w) {
                                    auto& canvas = w.create_object("Canvas");
                                    auto& b = w.create_object("Quit", &canvas).add_component<Button>();
                                    b.up_targets = {"Canvas/Missing"};
                                    b.up_classes = {"UiReceiver"};
                                    b.up_ops = {"hit"};
                                }});
    try {
        scenes.load_now(bad);
        ADD_FAILURE() << "no error";
    } catch (const SceneError& e) {
        // The whole message is compared here, with the up list reported as on_pointer_up and its
        // sole binding as index 0.
        EXPECT_STREQ(e.what(),
                     "Canvas/Quit: Button on_pointer_up binding 0: no object at path 'Canvas/Missing'");
    }
}

TEST_F(ButtonTest, AddedBindingsResolveAtTheNextPress) {
    build([](Button&) {});
    button->add_binding(ButtonEvent::Click, "Canvas/Target", "UiReceiver", "take_int", "int:4");
    EXPECT_TRUE(button->press());
    EXPECT_EQ(target->calls, Calls{"int:4"});
    // Adding a binding with a bad path does not throw. The error comes out of the next press,
    // which resolves the list again.
    button->add_binding(ButtonEvent::Click, "Canvas/Nowhere", "UiReceiver", "hit");
    EXPECT_THROW(button->press(), SceneError);
}

TEST_F(ButtonTest, PressingAllocatesNothing) {
    build([&](Button& b) {
        b.click_targets = {"Canvas/Target", "Canvas/Target"};
        b.click_classes = {"OtherReceiver", "OtherReceiver"};
        b.click_ops = {"hit", "hit"};
    });
    // The first press does any one-time work before the counter starts.
    button->press();
    AllocationCounter counter;
    for (int i = 0; i < 100; ++i) button->press();
    EXPECT_EQ(counter.allocations(), 0);
    // 101 presses, one before counting and 100 counted, times two bindings make 202 hits.
    EXPECT_EQ(other->hits, 202);
}

TEST_F(ButtonTest, FingersOnTheRectanglePressIt) {
    // Input owns the scripted source, and script below is a borrowed pointer into it. Together
    // with the Canvas system this lets touches reach the button during engine frames.
    auto& input = engine.add_system<Input>(std::make_unique<ScriptedInput>());
    engine.add_system<Canvas>();
    auto& script = *input.source_as<ScriptedInput>();
    build([&](Button& b) {
        b.click_args = {"int:1"};
        b.down_args = {"int:2"};
        b.up_args = {"int:3"};
        b.click_targets = b.down_targets = b.up_targets = {"Canvas/Target"};
        b.click_classes = b.down_classes = b.up_classes = {"UiReceiver"};
        b.click_ops = b.down_ops = b.up_ops = {"take_int"};
        // The rectangle spans x from 100 up to 300 and y from 100 up to 180, with the far edges
        // excluded. The touch points below are chosen against these bounds.
        button_object->add_component<RectTransform>().set_rect({100, 100, 200, 80});
    });
    const float dt = 1.0f / 60;

    script.touch_begin(0, {150, 120});
    engine.frame(dt);
    EXPECT_EQ(target->calls, Calls{"int:2"});
    EXPECT_TRUE(button->held());
    script.touch_move(0, {160, 130});
    engine.run_frames(3, dt);
    script.touch_end(0);
    engine.frame(dt);
    // The frames spent holding and moving inside added nothing. On release the up event comes
    // before the click.
    EXPECT_EQ(target->calls, (Calls{"int:2", "int:3", "int:1"}));
    EXPECT_FALSE(button->held());

    // Released outside: up but no click.
    target->calls.clear();
    // (299, 179) is just inside the far corner and (400, 120) is well outside, so the press starts
    // on the button and ends off it.
    script.touch_begin(1, {299, 179});
    script.touch_move(1, {400, 120});
    script.touch_end(1);
    engine.run_frames(4, dt);
    EXPECT_EQ(target->calls, (Calls{"int:2", "int:3"}));

    // Begun outside, or on a button that cannot act: nothing.
    target->calls.clear();
    script.tap({300, 120});  // the max edge is outside
    engine.run_frames(3, dt);
    button->interactable = false;
    script.tap({150, 120});
    engine.run_frames(3, dt);
    EXPECT_TRUE(target->calls.empty());

    // A cancelled touch lifts the pointer without a click.
    button->interactable = true;
    script.touch_begin(0, {150, 120});
    script.touch_cancel(0);
    engine.run_frames(3, dt);
    EXPECT_EQ(target->calls, (Calls{"int:2", "int:3"}));
}

TEST_F(ButtonTest, ARectangleAddedLaterIsFoundAndOneTakenAwayIsForgotten) {
    // The button remembers that its object had no rectangle; adding one must still be seen.
    auto& input = engine.add_system<Input>(std::make_unique<ScriptedInput>());
    engine.add_system<Canvas>();
    auto& script = *input.source_as<ScriptedInput>();
    build([&](Button& b) {
        b.click_targets = {"Canvas/Target"};
        b.click_classes = {"UiReceiver"};
        b.click_ops = {"take_int"};
        b.click_args = {"int:1"};
    });
    const float dt = 1.0f / 60;
    // This tap finds no rectangle to hit, and it gives the button the chance to remember that
    // there is none.
    script.tap({150, 120});
    engine.run_frames(3, dt);
    EXPECT_TRUE(target->calls.empty());
    auto& rect = button_object->add_component<RectTransform>();
    rect.set_rect({100, 100, 200, 80});
    // A frame runs before the tap so that the new component has joined the world's walks.
    engine.frame(dt);
    script.tap({150, 120});
    engine.run_frames(3, dt);
    EXPECT_EQ(target->calls, Calls{"int:1"});
    // This destroys the rectangle component and leaves its object and button alive. The destroy is
    // deferred, so the next frame must sweep it before the tap.
    engine.world().destroy(rect);
    engine.frame(dt);
    script.tap({150, 120});
    engine.run_frames(3, dt);
    // The log was not cleared, so the same single entry means that the last tap added nothing.
    EXPECT_EQ(target->calls, Calls{"int:1"});
}

}  // namespace
}  // namespace td::test
