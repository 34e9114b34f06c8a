// Keys and axes bound to widgets by scene data: a button's keys press it as a finger would, where
// it is and whether or not fingers drive it; a slider moves while its keys are held and its axes
// pushed, by real time; names that are no key or axis fail the scene's load naming the widget; and
// a button the platform places itself is worked by the touches that name it.
#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/placed_buttons.h"
#include "engine/ui/slider.h"
#include "receiver.h"

namespace td::test {
namespace {

using Calls = std::vector<std::string>;
constexpr float kDt = 1.0f / 60;

class KeyBindingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        register_ui_test_classes();
        input = &engine.add_system<Input>(std::make_unique<ScriptedInput>());
        script = input->source_as<ScriptedInput>();
        engine.add_system<PlacedButtons>();
    }

    // Target (UiReceiver) and Canvas/Btn, whose click, down and up take_int 1, 2 and 3.
    Button& build_button(const std::vector<std::string>& keys) {
        World& w = engine.world();
        w.begin_build();
        target = &w.create_object("Target").add_component<UiReceiver>();
        SceneObject& canvas = w.create_object("Canvas");
        Button& b = w.create_object("Btn", &canvas).add_component<Button>();
        b.keys = keys;
        b.click_args = {"int:1"};
        b.down_args = {"int:2"};
        b.up_args = {"int:3"};
        b.click_targets = b.down_targets = b.up_targets = {"Target"};
        b.click_classes = b.down_classes = b.up_classes = {"UiReceiver"};
        b.click_ops = b.down_ops = b.up_ops = {"take_int"};
        w.end_build();
        return b;
    }

    Engine engine;
    Input* input = nullptr;
    ScriptedInput* script = nullptr;
    UiReceiver* target = nullptr;
};

TEST_F(KeyBindingTest, AButtonsKeyGoingDownPressesItAtOnceAndGoingUpLetsItGo) {
    Button& b = build_button({"G", "ControllerA"});
    script->press_key(Key::G);
    engine.frame(kDt);
    EXPECT_EQ(target->calls, (Calls{"int:2", "int:1"})) << "down, then the click";
    engine.run_frames(5, kDt);  // held: nothing more
    EXPECT_EQ(target->calls.size(), 2u);
    // The other key while the first is held: the button is down already.
    script->press_key(Key::ControllerA);
    engine.frame(kDt);
    script->release_key(Key::G);
    engine.frame(kDt);
    EXPECT_EQ(target->calls.size(), 2u) << "up only when none of its keys is held";
    script->release_key(Key::ControllerA);
    engine.frame(kDt);
    EXPECT_EQ(target->calls, (Calls{"int:2", "int:1", "int:3"}));

    // Keys it does not name do nothing; fingers off do not stop keys; one that cannot act ignores them.
    target->calls.clear();
    script->press_key(Key::H);
    engine.run_frames(2, kDt);
    EXPECT_TRUE(target->calls.empty());
    b.touch_input = false;
    script->press_key(Key::G);
    engine.frame(kDt);
    EXPECT_EQ(target->calls, (Calls{"int:2", "int:1"}));
    script->release_key(Key::G);
    b.interactable = false;
    engine.frame(kDt);
    script->press_key(Key::G);
    engine.frame(kDt);
    EXPECT_EQ(target->calls, (Calls{"int:2", "int:1"}));
}

TEST_F(KeyBindingTest, AKeyPressedAndLetGoBetweenTwoFramesIsAWholePress) {
    build_button({"Space"});
    script->press_key(Key::Space);
    engine.frame(kDt);
    target->calls.clear();
    // Let go and pressed again before the frames see it, as the platform reports a fast tap: one
    // frame with the key up, the next with it down again.
    script->release_key(Key::Space);
    script->press_key(Key::Space);
    engine.run_frames(2, kDt);
    EXPECT_EQ(target->calls, (Calls{"int:3", "int:2", "int:1"}));
    // Both edges in one frame, from a platform that saw down and up between two frames.
    script->release_key(Key::Space);
    engine.frame(kDt);
    target->calls.clear();
    struct Tap : InputSource {
        void fill(InputState& next, const InputState&, std::uint64_t) override {
            next.keys_down = next.keys_up = key_bit(Key::Space);
        }
    };
    input->set_source(std::make_unique<Tap>());
    engine.frame(kDt);
    EXPECT_EQ(target->calls, (Calls{"int:2", "int:1", "int:3"}));
}

TEST_F(KeyBindingTest, ASliderMovesWhileItsKeysAreHeldAndItsAxesPushedByRealTime) {
    World& w = engine.world();
    w.begin_build();
    Slider& s = w.create_object("Throttle").add_component<Slider>();
    s.max_value = 2.0f;
    s.increase_keys = {"R", "PageUp"};
    s.decrease_keys = {"F"};
    s.increase_axis = "Right Trigger";
    s.decrease_axis = "Left Trigger";
    s.input_speed = 0.6f;
    w.end_build();

    struct Case {
        const char* what;
        std::vector<Key> keys;
        float right, left;
        float per_second;  // of the range
    };
    const Case cases[] = {
        {"one key", {Key::R}, 0, 0, 0.6f},
        {"both increase keys count once", {Key::R, Key::PageUp}, 0, 0, 0.6f},
        {"up and down cancel", {Key::R, Key::F}, 0, 0, 0.0f},
        {"down", {Key::F}, 0, 0, -0.6f},
        {"a trigger pulled half way", {}, 0.5f, 0, 0.3f},
        {"key and trigger hold at full speed", {Key::R}, 1.0f, 0, 0.6f},
        {"the left trigger lowers", {}, 0, 0.25f, -0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.set_value_without_notify(1.0f);
        for (Key k : c.keys) script->press_key(k);
        script->set_axis("Right Trigger", c.right);
        script->set_axis("Left Trigger", c.left);
        engine.frame(kDt);
        const float first = s.value;
        engine.run_frames(30, kDt);
        EXPECT_NEAR(s.value - first, c.per_second * 2.0f * 30 * kDt, 1e-4f);
        for (Key k : c.keys) script->release_key(k);
        script->set_axis("Right Trigger", 0);
        script->set_axis("Left Trigger", 0);
        engine.frame(kDt);
    }
    // Paused game time does not stop it, and its ends hold it.
    engine.time().time_scale = 0.0f;
    script->press_key(Key::R);
    engine.run_frames(400, kDt);
    EXPECT_EQ(s.value, 2.0f);
}

TEST_F(KeyBindingTest, NamesThatAreNoKeyOrAxisFailTheLoadNamingTheWidget) {
    struct Case {
        const char* what;
        std::function<void(SceneObject&)> add;
        const char* says;
    };
    const Case cases[] = {
        {"button key",
         [](SceneObject& o) {
             o.add_component<Button>().keys = {"G", "Gee"};
         },
         "Canvas/Widget: Button keys: 'Gee' is no key"},
        {"key in the wrong case", [](SceneObject& o) { o.add_component<Button>().keys = {"space"}; },
         "Canvas/Widget: Button keys: 'space' is no key"},
        {"slider key", [](SceneObject& o) { o.add_component<Slider>().decrease_keys = {"PgDn"}; },
         "Canvas/Widget: Slider decrease_keys: 'PgDn' is no key"},
        {"slider axis", [](SceneObject& o) { o.add_component<Slider>().increase_axis = "Throttle"; },
         "Canvas/Widget: Slider increase_axis: 'Throttle' is no input axis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine scene_engine;
        const int scene = scene_engine.scenes().add({"s", "", [&](World& w) {
                                                         SceneObject& canvas = w.create_object("Canvas");
                                                         c.add(w.create_object("Widget", &canvas));
                                                     }});
        try {
            scene_engine.scenes().load_now(scene);
            ADD_FAILURE() << "the scene loaded";
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST_F(KeyBindingTest, AButtonThePlatformPlacedIsWorkedByTheTouchesThatNameIt) {
    Button& b = build_button({});
    const World& w = engine.world();
    const int index = placed_object_index(w, b.object());
    ASSERT_EQ(index, 2) << "Target, Canvas, Canvas/Btn";
    EXPECT_EQ(placed_object(w, index), &b.object());
    EXPECT_EQ(placed_object(w, 3), nullptr);
    EXPECT_EQ(placed_object(w, -1), nullptr);

    // A source whose touches the test writes frame by frame.
    struct Frames : InputSource {
        std::vector<Touch> next;
        void fill(InputState& s, const InputState&, std::uint64_t) override {
            for (const Touch& t : next) s.add_touch(t);
            next.clear();
        }
    };
    auto owned = std::make_unique<Frames>();
    Frames& frames = *owned;
    input->set_source(std::move(owned));
    const auto touch = [](int finger, TouchPhase phase, int placed) {
        Touch t{finger, {10, 10}, {}, phase, 1};
        t.placed_button = placed;
        return t;
    };
    const auto* placed = engine.system<PlacedButtons>();

    frames.next = {touch(4, TouchPhase::Began, index)};
    engine.frame(kDt);
    EXPECT_EQ(target->calls, Calls{"int:2"});
    EXPECT_EQ(placed->held(w), &b.object());
    frames.next = {touch(5, TouchPhase::Began, index), touch(4, TouchPhase::Stationary, -1)};
    engine.frame(kDt);
    EXPECT_EQ(target->calls, Calls{"int:2"}) << "one finger at a time";
    frames.next = {touch(4, TouchPhase::Ended, index)};
    engine.frame(kDt);
    EXPECT_EQ(target->calls, (Calls{"int:2", "int:3", "int:1"}));
    EXPECT_EQ(placed->held(w), nullptr);

    // Lifted somewhere else, or cancelled: up without a click.
    for (auto [phase, at] : {std::pair{TouchPhase::Ended, -1}, std::pair{TouchPhase::Cancelled, index}}) {
        target->calls.clear();
        frames.next = {touch(1, TouchPhase::Began, index)};
        engine.frame(kDt);
        frames.next = {touch(1, phase, at)};
        engine.frame(kDt);
        EXPECT_EQ(target->calls, (Calls{"int:2", "int:3"}));
    }
    // Named where it cannot act, or on an object without a button: nothing.
    target->calls.clear();
    b.interactable = false;
    frames.next = {touch(1, TouchPhase::Began, index)};
    engine.frame(kDt);
    frames.next = {touch(2, TouchPhase::Began, 0)};
    engine.frame(kDt);
    EXPECT_TRUE(target->calls.empty());
    EXPECT_EQ(placed->held(w), nullptr);
}

}  // namespace
}  // namespace td::test
