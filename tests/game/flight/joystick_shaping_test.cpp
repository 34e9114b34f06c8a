// Shaping of the stick output: per-axis dead zone, rescaling outside it, and rounding to -1, 0, 1.
// Each case drives the real knob with a finger to the raw output and reads the published value.
#include <gtest/gtest.h>

#include "tests/game/flight/joystick_fixture.h"

namespace game::test {
namespace {

// Runs raw stick values through the dead zone, the rescaling and the rounding, and compares the
// published output. Each case sets the shaping options on a fresh joystick, then a finger latches
// at the knob's centre and moves to the point that stands for the raw value. The last test skips
// the finger and calls the rounding function directly with different thresholds. The output is one
// static value, so a case uses a single joystick.
struct ShapeCase {
    const char* name;
    td::Vec2 dead_zone;
    bool normalize;
    bool round_horizontal;
    bool round_vertical;
    // The value is given per axis as a share of the half travel, so 1 is the full stick and dead
    // zones use the same scale.
    td::Vec2 raw;
    td::Vec2 expected;
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class JoystickShaping : public JoystickTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(JoystickShaping, PublishesTheShapedOutput) {
    const ShapeCase& tc = GetParam();
    Aircraft_Handle& h = add_joystick();
    h.deadZone = tc.dead_zone;
    h.normalize = tc.normalize;
    h.roundHorizontal = tc.round_horizontal;
    h.roundVertical = tc.round_vertical;
    frame();

    touches->touch_begin(0, point_for(h, {0.0f, 0.0f}));
    touches->touch_move(0, point_for(h, tc.raw));
    // The scripted touch needs one frame for its start and another for its move, so a single frame
    // would still read the centre.
    frames(2);
    // Several cases expect zero, which a finger that never latched would give too; this check
    // rules that out.
    ASSERT_EQ(h.lastFingerId, 0);
    EXPECT_NEAR(Aircraft_Handle::position.x, tc.expected.x, 1e-5f);
    EXPECT_NEAR(Aircraft_Handle::position.y, tc.expected.y, 1e-5f);
}

// Outside the dead zone the rescaled size is (raw - zone) / (1 - zone) with the sign kept: (0.6 -
// 0.2) / 0.8 = 0.5. Rounding comes after that, so 0.64 with a zone of 0.25 becomes 0.52 and rounds
// to 1. With normalize off, neither rescaling nor rounding applies, but values inside the zone
// still become 0. A zone of 1 would make the divisor zero, and the expected output there is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickShaping,
    ::testing::Values(
        ShapeCase{"dead_zone_rescales_outside_and_zeroes_inside",
                  {0.2f, 0.2f},
                  true,
                  false,
                  false,
                  {0.6f, 0.1f},
                  {0.5f, 0.0f}},
        ShapeCase{
            "dead_zone_keeps_the_sign", {0.2f, 0.2f}, true, false, false, {-0.6f, -0.1f}, {-0.5f, 0.0f}},
        ShapeCase{"dead_zone_per_axis", {0.5f, 0.0f}, true, false, false, {0.4f, 0.4f}, {0.0f, 0.4f}},
        ShapeCase{"without_normalize_values_outside_pass_unchanged",
                  {0.2f, 0.2f},
                  false,
                  false,
                  false,
                  {0.6f, -0.1f},
                  {0.6f, 0.0f}},
        ShapeCase{"full_stick_stays_full_after_rescaling",
                  {0.2f, 0.2f},
                  true,
                  false,
                  false,
                  {1.0f, -1.0f},
                  {1.0f, -1.0f}},
        ShapeCase{
            "rounding_threshold_is_strict", {0.0f, 0.0f}, true, true, true, {0.5f, 0.51f}, {0.0f, 1.0f}},
        ShapeCase{"rounding_negative_side", {0.0f, 0.0f}, true, true, true, {-0.51f, -0.5f}, {-1.0f, 0.0f}},
        // Quarters are exact in floats: 0.625 rescales to exactly 0.5, which does not round up.
        ShapeCase{"rounding_applies_to_the_rescaled_value",
                  {0.25f, 0.25f},
                  true,
                  true,
                  true,
                  {0.625f, 0.64f},
                  {0.0f, 1.0f}},
        ShapeCase{"rounding_one_axis_only", {0.0f, 0.0f}, true, true, false, {0.7f, 0.7f}, {1.0f, 0.7f}},
        ShapeCase{
            "rounding_needs_normalize", {0.0f, 0.0f}, false, true, true, {0.51f, -0.7f}, {0.51f, -0.7f}},
        ShapeCase{"dead_zone_covering_the_whole_travel_gives_zero",
                  {1.0f, 1.0f},
                  true,
                  false,
                  false,
                  {1.0f, -1.0f},
                  {0.0f, 0.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoundCase {
    float threshold;
    float value;
    float expected;
};

// Needs no frame, since the function depends only on its argument and the threshold set for the
// row. At a threshold of 0.2, 0.3 gives 1 and -0.19 gives 0; at a threshold of 0, an input of
// exactly 0 still gives 0.
TEST_F(JoystickTest, RoundPositionGivesPlusMinusOneOnlyStrictlyBeyondTheThreshold) {
    Aircraft_Handle& h = add_joystick();
    const RoundCase cases[] = {{0.5f, 0.5f, 0.0f},    {0.5f, 0.51f, 1.0f},  {0.5f, -0.5f, 0.0f},
                               {0.5f, -0.51f, -1.0f}, {0.5f, 0.0f, 0.0f},   {0.2f, 0.3f, 1.0f},
                               {0.2f, -0.19f, 0.0f},  {0.0f, 0.001f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    for (const RoundCase& c : cases) {
        h.roundThreshold = c.threshold;
        EXPECT_EQ(h.RoundPosition(c.value), c.expected)
            << "threshold " << c.threshold << " value " << c.value;
    }
}

}  // namespace
}  // namespace game::test
