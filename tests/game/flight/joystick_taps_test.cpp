// Tap counting on the joystick: the 0.1 s tap window, its expiry, and the platform's own tap count
// lifting the joystick's.
#include <gtest/gtest.h>

#include <limits>

#include "tests/game/flight/joystick_fixture.h"

namespace game::test {
namespace {

using JoystickTaps = JoystickTest;

struct TapCase {
    const char* name;
    int frames_between;   // frames between the first tap's end and the second tap's start
    float second_offset;  // pixels to the right of the first tap
    int expected;
    friend void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }
};

class JoystickTapPairs : public JoystickTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(JoystickTapPairs, SecondTapCounts) {
    const TapCase& tc = GetParam();
    Aircraft_Handle& h = add_joystick();
    frame();
    const td::Vec2 first = point_for(h, {-0.3f, 0.0f});
    touches->tap(first);
    frames(2);  // began, ended
    EXPECT_EQ(h.tapCount, 1);
    frames(tc.frames_between);
    touches->tap({first.x + tc.second_offset, first.y});
    frame();
    EXPECT_EQ(h.tapCount, tc.expected);
}

// ScriptedInput counts a touch as the platform's repeated tap within 0.3 s and 20 px of the last one.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickTapPairs,
    ::testing::Values(TapCase{"inside_the_window_far_apart_counts_two", 0, 30.0f, 2},
                      TapCase{"after_the_window_but_a_platform_double_tap_counts_two", 12, 0.0f, 2},
                      TapCase{"after_the_window_and_far_apart_counts_one", 12, 30.0f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoystickTaps, CountFallsToZeroOnTheFrameAfterTheWindowRunsOut) {
    Aircraft_Handle& h = add_joystick();
    frame();
    const td::Vec2 at = point_for(h, {-0.3f, 0.0f});
    touches->tap(at);
    touches->tap({at.x + 30.0f, at.y});
    frames(3);
    ASSERT_EQ(h.tapCount, 2);
    EXPECT_GT(h.tapTimeWindow, 0.0f);

    int frames_run = 0;
    for (; frames_run < 30; ++frames_run) {
        const bool window_open = h.tapTimeWindow > 0.0f;
        frame();
        if (!window_open) {
            EXPECT_EQ(h.tapCount, 0);
            break;
        }
        EXPECT_EQ(h.tapCount, 2) << "frame " << frames_run;
    }
    // 0.1 s at 60 frames a second, three frames of it spent on the taps.
    EXPECT_LE(frames_run + 3, 8);
    EXPECT_GE(frames_run + 3, 6);
}

TEST_F(JoystickTaps, WindowLengthIsTheSharedTapTimeDelta) {
    EXPECT_FLOAT_EQ(Aircraft_Handle::tapTimeDelta, 0.1f);
    Aircraft_Handle::tapTimeDelta = 0.5f;
    Aircraft_Handle& h = add_joystick();
    frame();
    const td::Vec2 at = point_for(h, {-0.3f, 0.0f});
    touches->tap(at);
    frames(2);
    frames(12);  // 0.2 s: beyond the usual window, inside this one
    touches->tap({at.x + 30.0f, at.y});
    frame();
    EXPECT_EQ(h.tapCount, 2);
}

TEST_F(JoystickTaps, CountStopsAtTheLargestIntInsteadOfWrapping) {
    // A recording may carry any count the platform reported; a second finger then adds one more.
    Aircraft_Handle& h = add_joystick();
    frame();
    touches->touch_begin(0, point_for(h, {-0.2f, 0.0f}));
    frame();
    h.tapCount = std::numeric_limits<int>::max();
    touches->touch_begin(1, point_for(h, {0.2f, 0.0f}));
    frame();
    EXPECT_EQ(h.lastFingerId, 1);
    EXPECT_EQ(h.tapCount, std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace game::test
