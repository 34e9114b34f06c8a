// The knob joystick: set-up from the screen size, latching, dragging inside its square, the
// normalised output and the reset on release.
#include <gtest/gtest.h>

#include "tests/game/flight/joystick_fixture.h"

namespace game::test {
namespace {

using JoystickKnob = JoystickTest;

// The knob is 150 wide, 15 percent of the 1000-pixel width, and the other values follow from its
// rectangle: half of it, 75, is the touch offset, and the centre is 780 + 75 = 855 by 55 + 75 =
// 130. One frame has to run first, as the tests read these values only after it.
TEST_F(JoystickKnob, SetUpPlacesTheKnobInTheLowerRightSizedByTheScreenWidth) {
    Aircraft_Handle& h = add_joystick();
    frame();

    EXPECT_EQ(h.joy_Texture, "handle");
    ASSERT_NE(h.gui, nullptr);
    const td::Rect r = knob(h);
    EXPECT_NEAR(r.x, 780.0f, 1e-3f);
    EXPECT_NEAR(r.y, 55.0f, 1e-3f);
    EXPECT_NEAR(r.width, 150.0f, 1e-3f);
    EXPECT_NEAR(r.height, 150.0f, 1e-3f);  // square: sized by the width, not the height
    EXPECT_EQ(h.defaultRect, r);
    EXPECT_NEAR(h.guiTouchOffset.x, 75.0f, 1e-3f);
    EXPECT_NEAR(h.guiTouchOffset.y, 75.0f, 1e-3f);
    EXPECT_NEAR(h.guiCenter.x, 855.0f, 1e-3f);
    EXPECT_NEAR(h.guiCenter.y, 130.0f, 1e-3f);
    // The boundary limits the knob's lower-left corner, not its centre: 780 - 75 = 705 to 780 + 75
    // = 855. That is why the lower y limit may be negative, 55 - 75 = -20.
    EXPECT_NEAR(h.guiBoundary.min.x, 705.0f, 1e-3f);
    EXPECT_NEAR(h.guiBoundary.min.y, -20.0f, 1e-3f);
    EXPECT_NEAR(h.guiBoundary.max.x, 855.0f, 1e-3f);
    EXPECT_NEAR(h.guiBoundary.max.y, 130.0f, 1e-3f);
    EXPECT_FALSE(h.IsFingerDown());
    // The output is a static member shared by all joysticks, so it is read through the class and
    // not through h.
    EXPECT_EQ(Aircraft_Handle::position, (td::Vec2{0.0f, 0.0f}));
}

TEST_F(JoystickKnob, FingerOnTheKnobLatchesDragsWithinTheSquareAndReleaseResets) {
    Aircraft_Handle& h = add_joystick();
    frame();
    const td::Rect rest = knob(h);

    // Off the knob's centre: the knob's corner jumps to the finger minus the half travel.
    touches->touch_begin(3, {800.0f, 100.0f});
    frame();
    EXPECT_EQ(h.lastFingerId, 3);
    EXPECT_TRUE(h.IsFingerDown());
    EXPECT_NEAR(knob(h).x, 725.0f, 1e-3f);
    EXPECT_NEAR(knob(h).y, 25.0f, 1e-3f);
    EXPECT_EQ(knob(h).width, rest.width);
    // The corner moved from 780 to 725, which is -55, and dividing by the half travel of 75 gives
    // about -0.733; on y, 25 - 55 = -30 gives -0.4.
    EXPECT_NEAR(Aircraft_Handle::position.x, -55.0f / 75.0f, 1e-5f);
    EXPECT_NEAR(Aircraft_Handle::position.y, -30.0f / 75.0f, 1e-5f);

    // Far past the square up and right: the knob stops at the boundary, the output at +1.
    touches->touch_move(3, {2000.0f, 900.0f});
    frame();
    EXPECT_EQ(h.lastFingerId, 3);
    EXPECT_NEAR(knob(h).x, h.guiBoundary.max.x, 1e-3f);
    EXPECT_NEAR(knob(h).y, h.guiBoundary.max.y, 1e-3f);
    EXPECT_NEAR(Aircraft_Handle::position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(Aircraft_Handle::position.y, 1.0f, 1e-6f);

    // Down and left past the square: -1 on both axes, the finger still holds the knob off it.
    touches->touch_move(3, {10.0f, -300.0f});
    frame();
    EXPECT_EQ(h.lastFingerId, 3);
    EXPECT_NEAR(Aircraft_Handle::position.x, -1.0f, 1e-6f);
    EXPECT_NEAR(Aircraft_Handle::position.y, -1.0f, 1e-6f);

    touches->touch_end(3);
    frame();
    EXPECT_EQ(h.lastFingerId, -1);
    EXPECT_EQ(knob(h), rest);
    EXPECT_EQ(Aircraft_Handle::position, (td::Vec2{0.0f, 0.0f}));
}

// Converts each raw output to a finger position and expects the same output back. For 0.25 and
// -0.75 the finger goes to 855 + 18.75 = 873.75 and 130 - 56.25 = 73.75.
TEST_F(JoystickKnob, OutputIsTheKnobDisplacementOverTheHalfTravel) {
    Aircraft_Handle& h = add_joystick();
    frame();
    const td::Vec2 raws[] = {{0.0f, 0.0f}, {0.25f, -0.75f}, {-0.5f, 0.5f}, {0.9f, 0.1f}};
    // The finger has to land on the knob first, because a touch latches only while it is over it;
    // after that it may move freely.
    touches->touch_begin(0, point_for(h, {0.0f, 0.0f}));
    frame();
    for (const td::Vec2 raw : raws) {
        touches->touch_move(0, point_for(h, raw));
        frame();
        EXPECT_NEAR(Aircraft_Handle::position.x, raw.x, 1e-5f) << raw;
        EXPECT_NEAR(Aircraft_Handle::position.y, raw.y, 1e-5f) << raw;
    }
}

TEST_F(JoystickKnob, FingerThatStartsElsewhereLatchesWhenItSlidesOntoTheKnob) {
    Aircraft_Handle& h = add_joystick();
    frame();
    touches->touch_begin(0, {100.0f, 100.0f});
    frame();
    EXPECT_EQ(h.lastFingerId, -1);
    EXPECT_EQ(Aircraft_Handle::position, (td::Vec2{0.0f, 0.0f}));

    // This is the point (870, 100), inside the resting knob, so the finger latches and the output
    // follows within the same frame.
    touches->touch_move(0, point_for(h, {0.2f, -0.4f}));
    frame();
    EXPECT_EQ(h.lastFingerId, 0);
    EXPECT_NEAR(Aircraft_Handle::position.x, 0.2f, 1e-5f);
    EXPECT_NEAR(Aircraft_Handle::position.y, -0.4f, 1e-5f);
}

TEST_F(JoystickKnob, CancelledTouchReleasesLikeAnEndedOne) {
    Aircraft_Handle& h = add_joystick();
    frame();
    touches->touch_begin(0, point_for(h, {0.5f, 0.5f}));
    frame();
    ASSERT_EQ(h.lastFingerId, 0);
    touches->touch_cancel(0);
    frame();
    EXPECT_EQ(h.lastFingerId, -1);
    EXPECT_EQ(knob(h), h.defaultRect);
    EXPECT_EQ(Aircraft_Handle::position, (td::Vec2{0.0f, 0.0f}));
}

// Dirties the shared output and the finger id before every frame, which shows that the reset is
// repeated while there are no touches and doesn't depend on a release having just happened.
TEST_F(JoystickKnob, WithoutTouchesEveryFrameResetsTheOutput) {
    Aircraft_Handle& h = add_joystick();
    frame();
    for (int i = 0; i < 3; ++i) {
        Aircraft_Handle::position = {0.7f, -0.3f};
        h.lastFingerId = 5;
        frame();
        EXPECT_EQ(Aircraft_Handle::position, (td::Vec2{0.0f, 0.0f}));
        EXPECT_EQ(h.lastFingerId, -1);
    }
}

// Calls the release directly, with no frame in between, so the checks see its effect alone. An id
// other than the latched one must leave the knob where it is; the matching id resets the finger,
// the rectangle and the output.
TEST_F(JoystickKnob, LatchedFingerReleasesOnlyTheMatchingFinger) {
    Aircraft_Handle& h = add_joystick();
    frame();
    touches->touch_begin(4, point_for(h, {0.5f, 0.0f}));
    frame();
    ASSERT_EQ(h.lastFingerId, 4);

    h.LatchedFinger(2);
    EXPECT_EQ(h.lastFingerId, 4);
    EXPECT_NE(knob(h), h.defaultRect);

    h.LatchedFinger(4);
    EXPECT_EQ(h.lastFingerId, -1);
    EXPECT_EQ(knob(h), h.defaultRect);
    EXPECT_EQ(Aircraft_Handle::position, (td::Vec2{0.0f, 0.0f}));
}

TEST_F(JoystickKnob, ResetRestoresTheKnobTexture) {
    Aircraft_Handle& h = add_joystick();
    frame();
    // Stands in for a texture swapped while the knob is held; the reset has to put back the name
    // kept in joy_Texture.
    h.gui->texture = "pressed_handle";
    h.ResetJoystick();
    EXPECT_EQ(h.gui->texture, "handle");
}

}  // namespace
}  // namespace game::test
