// Scripted input: queued actions become touches with correct phases and deltas across frames, the
// back key and a lost focus last one frame, keys go down and up one change a frame, repeated taps
// count up, and the Input system serves it all to the frame.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/runtime/engine.h"
#include "tests/support/alloc_counter.h"

namespace td::test {
namespace {

// One touch as a frame should show it. run_steps compares it with the touch at the same index, so
// the order of a step's list is checked along with the values. delta is the way moved since the
// frame before: from {100, 100} to {110, 95} it is {10, -5}.
struct Expect {
    int id;
    TouchPhase phase;
    Vec2 position;
    Vec2 delta;
};

// One frame of a scenario. A null act queues nothing, so the frame shows what earlier steps left
// behind; an empty touches list demands a frame without touches.
struct Step {
    std::function<void(ScriptedInput&)> act;  // queued before the frame
    std::vector<Expect> touches;              // what the frame shows
};

// Plays the steps on one ScriptedInput, so fingers that are down and actions still waiting carry
// over from step to step.
void run_steps(const std::vector<Step>& steps) {
    ScriptedInput script;
    std::uint64_t frame = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        if (steps[i].act) steps[i].act(script);
        // Both states are new in each frame, so a correct delta has to come from what the script
        // itself remembers.
        InputState next;
        InputState previous;
        script.fill(next, previous, ++frame);
        // Has to stop here on a mismatch, because the loop below uses the frame's touch count to
        // index the expected list.
        ASSERT_EQ(next.touch_count, static_cast<int>(steps[i].touches.size()));
        for (int t = 0; t < next.touch_count; ++t) {
            const Touch& got = next.touch(t);
            const Expect& want = steps[i].touches[static_cast<std::size_t>(t)];
            EXPECT_EQ(got.finger_id, want.id);
            EXPECT_EQ(got.phase, want.phase) << to_string(got.phase);
            EXPECT_EQ(got.position, want.position);
            EXPECT_EQ(got.delta, want.delta);
        }
    }
}

using P = TouchPhase;

TEST(ScriptedInput, OneFingerGoesThroughBeganStationaryMovedEndedThenVanishes) {
    run_steps({
        {[](auto& s) {
             s.touch_begin(0, {100, 100});
         },
         {{0, P::Began, {100, 100}, {0, 0}}}},
        {nullptr, {{0, P::Stationary, {100, 100}, {0, 0}}}},
        {[](auto& s) {
             s.touch_move(0, {110, 95});
         },
         {{0, P::Moved, {110, 95}, {10, -5}}}},
        {[](auto& s) {
             // A move to the place where the finger already is leaves a delta of {0, 0}, and the
             // phase is Stationary, not Moved.
             s.touch_move(0, {110, 95});
         },
         {{0, P::Stationary, {110, 95}, {0, 0}}}},
        {[](auto& s) { s.touch_end(0); }, {{0, P::Ended, {110, 95}, {0, 0}}}},
        {nullptr, {}},
    });
}

TEST(ScriptedInput, EachFingerTakesOneActionPerFrameInQueueOrder) {
    run_steps({
        // Both fingers begin together; the moves queued now wait for their own frames.
        {[](auto& s) {
             // Finger 1 is given three actions at once and spends them over three frames: the
             // begin now, {520, 300} in the second frame and {540, 310} in the third.
             s.touch_begin(0, {10, 10});
             s.touch_begin(1, {500, 300});
             s.touch_move(1, {520, 300});
             s.touch_move(1, {540, 310});
         },
         {{0, P::Began, {10, 10}, {0, 0}}, {1, P::Began, {500, 300}, {0, 0}}}},
        {nullptr, {{0, P::Stationary, {10, 10}, {0, 0}}, {1, P::Moved, {520, 300}, {20, 0}}}},
        {[](auto& s) { s.touch_end(0); },
         {{0, P::Ended, {10, 10}, {0, 0}}, {1, P::Moved, {540, 310}, {20, 10}}}},
        // A finger that ended can begin again once its end has shown.
        {[](auto& s) {
             // Finger 0 is queued first but shown second: it vanished after its end and comes back
             // behind finger 1, which kept its place. The list is thus not sorted by finger id.
             s.touch_begin(0, {30, 30});
             s.touch_cancel(1);
         },
         {{1, P::Cancelled, {540, 310}, {0, 0}}, {0, P::Began, {30, 30}, {0, 0}}}},
        {[](auto& s) {
             // The end takes this frame, so the begin queued with it shows in the next one.
             s.touch_end(0);
             s.touch_begin(0, {40, 40});
         },
         {{0, P::Ended, {30, 30}, {0, 0}}}},
        {nullptr, {{0, P::Began, {40, 40}, {0, 0}}}},
        {[](auto& s) {
             // On a finger that is down, hold acts as a move.
             s.hold(0, {45, 40});
         },
         {{0, P::Moved, {45, 40}, {5, 0}}}},
        {[](auto& s) {
             // On a finger that is not down, hold begins the touch.
             s.hold(2, {1, 2});
         },
         {{0, P::Stationary, {45, 40}, {0, 0}}, {2, P::Began, {1, 2}, {0, 0}}}},
    });
}

TEST(ScriptedInput, TapIsBeganThenEndedOnTheLowestFreeFinger) {
    ScriptedInput script;
    // No frame has run yet, but the queued begin already makes finger 0 taken, so the taps below
    // get finger 1.
    script.touch_begin(0, {1, 1});
    EXPECT_EQ(script.tap({200, 200}), 1);
    EXPECT_EQ(script.tap({300, 300}), 1);  // finger 1 is free again once the first tap is queued
    // run_steps has a script of its own with no finger down, so here the tap lands on finger 0.
    run_steps({
        {[](auto& s) {
             s.tap({200, 200});
         },
         {{0, P::Began, {200, 200}, {0, 0}}}},
        {nullptr, {{0, P::Ended, {200, 200}, {0, 0}}}},
        {nullptr, {}},
    });
}

// No frame is filled in this test: each call is judged by the state that the actions queued so far
// lead to.
TEST(ScriptedInput, ScriptMistakesAreCaughtWhenQueued) {
    ScriptedInput s;
    EXPECT_THROW(s.touch_move(0, {}), std::logic_error);
    EXPECT_THROW(s.touch_end(0), std::logic_error);
    s.touch_begin(0, {});
    EXPECT_THROW(s.touch_begin(0, {}), std::logic_error);
    // Starts at 1 because finger 0 is already down. After the loop kMaxTouches fingers are down
    // and one more begin throws.
    for (int i = 1; i < InputState::kMaxTouches; ++i) s.touch_begin(i, {});
    EXPECT_THROW(s.touch_begin(99, {}), std::logic_error);
    EXPECT_THROW(s.mouse_release(), std::logic_error);
    // std::invalid_argument derives from std::logic_error, so the checks for logic_error would
    // accept either type, while these insist on the narrower one.
    EXPECT_THROW(s.set_axis("Throttle", 1), std::invalid_argument);
    // kAxisCount is one past the last valid index.
    EXPECT_THROW(s.set_axis(kAxisCount, 1), std::invalid_argument);
    EXPECT_THROW(s.set_screen(0, 10), std::invalid_argument);
    EXPECT_THROW(s.release_key(Key::G), std::logic_error);
    s.press_key(Key::G);
    EXPECT_THROW(s.press_key(Key::G), std::logic_error);
    s.release_key(Key::G);
    EXPECT_THROW(s.release_key(Key::G), std::logic_error);
}

struct TapCase {
    const char* what;
    int gap_frames;  // from the frame the previous tap ended to the next tap's begin
    Vec2 offset;
    int expected;
};

// Both limits are tried on either side. A gap of 18 frames still counts and 19 does not. {12, 16}
// is exactly 20 px away, since 144 + 256 = 400, and still counts, while {21, 0} does not.
TEST(ScriptedInput, ATapSoonAndNearThePreviousOneCountsUp) {
    // At 60 frames per second 0.3 s is 18 frames.
    const TapCase cases[] = {
        {"next frame, same place", 1, {0, 0}, 2},
        {"18 frames later", 18, {0, 0}, 2},
        {"19 frames later", 19, {0, 0}, 1},
        {"20 px away", 1, {12, 16}, 2},
        {"21 px away", 1, {21, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // fill is given a frame number and no time, so the frame length passed here is what makes
        // 18 frames 0.3 s.
        ScriptedInput script(1.0f / 60);
        std::uint64_t frame = 0;
        InputState s, prev;
        auto next = [&] {
            s = InputState{};
            script.fill(s, prev, ++frame);
        };
        script.tap({400, 400});
        next();
        EXPECT_EQ(s.touch(0).tap_count, 1);
        next();  // ended here
        // Starts at 1 because the next() after the second tap is itself one frame of the gap. A
        // gap of 1 skips the loop; a gap of 18 runs it 17 times.
        for (int i = 1; i < c.gap_frames; ++i) next();
        script.tap(Vec2{400, 400} + c.offset);
        next();
        ASSERT_EQ(s.touch_count, 1);
        EXPECT_EQ(s.touch(0).phase, TouchPhase::Began);
        EXPECT_EQ(s.touch(0).tap_count, c.expected);
        next();
        EXPECT_EQ(s.touch(0).tap_count, c.expected);  // the end carries the count
    }
}

TEST(ScriptedInput, TapCountsKeepClimbingAndACancelledTouchIsNoTap) {
    ScriptedInput script;
    InputState s, prev;
    std::uint64_t frame = 0;
    std::vector<int> counts;
    // Each round is two frames, the begin and the end, so every tap begins in the frame right
    // after the last one ended.
    for (int i = 0; i < 4; ++i) {
        script.tap({50, 50});
        s = {};
        script.fill(s, prev, ++frame);
        counts.push_back(s.touch(0).tap_count);
        s = {};
        script.fill(s, prev, ++frame);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4}));
    // Three actions on one finger fill three frames. The first begin follows tap four and shows 5,
    // and the cancel frame still carries it.
    script.touch_begin(0, {50, 50});
    script.touch_cancel(0);
    script.touch_begin(0, {50, 50});
    std::vector<int> after;
    for (int i = 0; i < 3; ++i) {
        s = {};
        script.fill(s, prev, ++frame);
        after.push_back(s.touch_count ? s.touch(0).tap_count : 0);
    }
    // The cancelled touch is no tap: the touch after it still follows the fourth tap.
    EXPECT_EQ(after, (std::vector<int>{5, 5, 5}));
}

// Lets a test queue actions on script, step the engine and read the outcome from input. The script
// is handed over as a unique_ptr, so the raw pointer fetched back from input does not own it.
class InputSystem : public ::testing::Test {
  protected:
    InputSystem() : input(engine.add_system<Input>(std::make_unique<ScriptedInput>())) {
        script = input.source_as<ScriptedInput>();
    }
    // Must stay declared before input: members are built in this order, and input is bound to a
    // system that engine creates.
    Engine engine;
    Input& input;
    ScriptedInput* script = nullptr;
    static constexpr float kDt = 1.0f / 60;
};

TEST_F(InputSystem, BackKeyIsDownForExactlyOneFramePerPress) {
    std::vector<bool> seen;
    script->press_back();
    for (int i = 0; i < 3; ++i) {
        engine.frame(kDt);
        seen.push_back(input.back_key_down());
    }
    // Two presses queued together take a frame each, so the key reads down twice in a row and is
    // up in the third frame.
    script->press_back();
    script->press_back();
    for (int i = 0; i < 3; ++i) {
        engine.frame(kDt);
        seen.push_back(input.back_key_down());
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false, true, true, false}));
}

TEST_F(InputSystem, KeysChangeOnceAFrameInQueueOrderAndAFocusLossLastsOneFrame) {
    struct Seen {
        // Sets of keys as bits: down and up hold the keys that changed in this frame, held those
        // that are down after the change.
        KeyBits held, down, up;
        bool focus_lost;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    const auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            engine.frame(kDt);
            const InputState& s = input.state();
            seen.push_back({s.keys_held, s.keys_down, s.keys_up, s.focus_lost});
        }
    };
    const KeyBits g = key_bit(Key::G), b = key_bit(Key::B);
    script->press_key(Key::G);
    script->release_key(Key::G);  // the same key again: the next frame
    script->press_key(Key::B);    // queued behind it: these wait with it
    script->lose_focus();
    // Frame 1 presses G. Frame 2 takes the release of G, the press of B and the focus loss
    // together. Frame 3 has nothing queued, and B stays held in spite of the lost focus.
    run(3);
    EXPECT_EQ(seen, (std::vector<Seen>{{g, g, 0, false}, {b, b, g, true}, {b, 0, 0, false}}));
    // key asks whether the key is held, key_down whether it went down in the latest frame; B did
    // so one frame earlier.
    EXPECT_TRUE(input.key(Key::B));
    EXPECT_FALSE(input.key_down(Key::B));
    EXPECT_FALSE(input.key(Key::G));
}

TEST_F(InputSystem, ServesAxesMouseAccelerationAndScreenToTheFrame) {
    EXPECT_EQ(input.screen_width(), 1280);
    EXPECT_EQ(input.screen_height(), 720);
    const int horizontal = Input::axis_index("Horizontal");
    const int scroll = Input::axis_index("Mouse ScrollWheel");
    EXPECT_EQ(horizontal, 0);
    EXPECT_EQ(scroll, 4);
    // An unknown name gives -1, and axis(-1) further down reads 0, whereas set_axis on the script
    // throws for the same name.
    EXPECT_EQ(Input::axis_index("Throttle"), -1);
    script->set_axis("Horizontal", -0.75f);
    script->set_axis(scroll, 2.0f);
    script->set_acceleration({0.1f, -0.9f, 0.2f});
    script->set_screen(1920, 1080);
    script->mouse_press({5, 6});
    engine.frame(kDt);
    EXPECT_FLOAT_EQ(input.axis(horizontal), -0.75f);
    EXPECT_FLOAT_EQ(input.axis(Axis::MouseScrollWheel), 2.0f);
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(input.axis(-1), 0.0f);
    EXPECT_EQ(input.acceleration(), (Vec3{0.1f, -0.9f, 0.2f}));
    EXPECT_EQ(input.screen_width(), 1920);
    EXPECT_TRUE(input.mouse_button(0) && input.mouse_button_down(0));
    EXPECT_FALSE(input.mouse_button(1));
    EXPECT_EQ(input.mouse_position(), (Vec2{5, 6}));
    // The up flag lasts one frame, like the down flag: it is set in the next frame and gone in the
    // one after.
    script->mouse_release();
    engine.frame(kDt);
    EXPECT_FALSE(input.mouse_button(0));
    EXPECT_TRUE(input.mouse_button_up(0));
    EXPECT_FALSE(input.mouse_button_down(0));
    engine.frame(kDt);
    EXPECT_FALSE(input.mouse_button_up(0));
    EXPECT_FLOAT_EQ(input.axis(horizontal), -0.75f);  // held values stay
}

TEST_F(InputSystem, TouchesArriveAtTheStartOfTheFrameTheyAreQueuedFor) {
    script->touch_begin(4, {64, 32});
    // Queuing alone changes nothing that input serves; the touch appears once a frame has run.
    EXPECT_EQ(input.touch_count(), 0);
    engine.frame(kDt);
    ASSERT_EQ(input.touch_count(), 1);
    // The finger id is not an index: finger 4 sits at index 0, and find_touch searches by id.
    EXPECT_EQ(input.touch(0).finger_id, 4);
    EXPECT_EQ(input.find_touch(4)->phase, TouchPhase::Began);
    EXPECT_EQ(input.find_touch(3), nullptr);
    EXPECT_EQ(input.previous_state().touch_count, 0);
}

TEST_F(InputSystem, ASteadyFrameOfHeldFingersAllocatesNothing) {
    for (int i = 0; i < 5; ++i) script->touch_begin(i, {10.0f * static_cast<float>(i), 5});
    script->press_back();
    // Plays out the begins and the back press first, so that what they allocate stays out of the
    // count.
    engine.run_frames(3, kDt);
    AllocationCounter counter;
    for (int f = 0; f < 20; ++f) engine.frame(kDt);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(input.touch_count(), 5);
    EXPECT_EQ(input.touch(2).phase, TouchPhase::Stationary);
}

}  // namespace
}  // namespace td::test
