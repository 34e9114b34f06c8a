// Several joysticks in one scene: each finger belongs to at most one of them, a joystick taking a
// finger releases it from the others, and the shared list follows joysticks joining and leaving.
// Also the touch-pad mode, which latches and tints but never moves the output.
#include <gtest/gtest.h>

#include "tests/game/flight/joystick_fixture.h"

namespace game::test {
namespace {

using JoystickSharing = JoystickTest;

// Touch pads over the left and the right half of the screen, with images that have no texture so
// that the zones set here stand.
struct TwoPads {
    Aircraft_Handle* left;
    Aircraft_Handle* right;
};

class JoystickPads : public JoystickTest {
  protected:
    TwoPads pads() {
        Aircraft_Handle& a = add_joystick("PadLeft", true);
        a.touchZone = {0.0f, 0.0f, 500.0f, 500.0f};
        Aircraft_Handle& b = add_joystick("PadRight", true);
        b.touchZone = {500.0f, 0.0f, 500.0f, 500.0f};
        return {&a, &b};
    }
};

TEST_F(JoystickPads, TwoFingersOnTwoJoysticksEachKeepTheirOwn) {
    TwoPads p = pads();
    frame();
    touches->touch_begin(0, {100.0f, 100.0f});
    touches->touch_begin(1, {700.0f, 100.0f});
    frame();
    EXPECT_EQ(p.left->lastFingerId, 0);
    EXPECT_EQ(p.right->lastFingerId, 1);

    for (int i = 1; i <= 10; ++i) {
        const float step = 15.0f * static_cast<float>(i);
        touches->touch_move(0, {100.0f + step, 100.0f + step});
        touches->touch_move(1, {700.0f + step, 100.0f + step});
        frame();
        EXPECT_EQ(p.left->lastFingerId, 0) << "frame " << i;
        EXPECT_EQ(p.right->lastFingerId, 1) << "frame " << i;
        EXPECT_FLOAT_EQ(p.left->gui->color.a, p.left->touchPadPressed);
        EXPECT_FLOAT_EQ(p.right->gui->color.a, p.right->touchPadPressed);
        // Holding is not tapping: neither count climbs while the fingers stay.
        EXPECT_LE(p.left->tapCount, 1);
        EXPECT_LE(p.right->tapCount, 1);
    }
}

TEST_F(JoystickPads, JoystickTakingAFingerReleasesItFromTheOther) {
    TwoPads p = pads();
    frame();
    touches->touch_begin(0, {100.0f, 100.0f});
    touches->touch_begin(1, {700.0f, 100.0f});
    frame();
    touches->touch_end(1);
    frame();
    EXPECT_EQ(p.right->lastFingerId, -1);
    EXPECT_FLOAT_EQ(p.right->gui->color.a, p.right->touchPadReleased);

    touches->touch_move(0, {650.0f, 100.0f});
    frame();
    EXPECT_EQ(p.right->lastFingerId, 0);
    EXPECT_EQ(p.left->lastFingerId, -1);
    EXPECT_FLOAT_EQ(p.left->gui->color.a, p.left->touchPadReleased);
    EXPECT_FLOAT_EQ(p.right->gui->color.a, p.right->touchPadPressed);
}

TEST_F(JoystickPads, TouchPadNeverMovesTheOutputOrItsImage) {
    TwoPads p = pads();
    frame();
    const td::Rect rest = knob(*p.left);
    touches->touch_begin(0, {100.0f, 100.0f});
    for (int i = 1; i <= 5; ++i) touches->touch_move(0, {100.0f + 60.0f * static_cast<float>(i), 300.0f});
    for (int i = 0; i < 6; ++i) {
        frame();
        EXPECT_EQ(Aircraft_Handle::position, (td::Vec2{0.0f, 0.0f}));
        EXPECT_EQ(knob(*p.left), rest);
    }
}

TEST_F(JoystickPads, PadWithATexturedImageLatchesOverTheImage) {
    Aircraft_Handle& h = add_joystick("Pad", true);
    h.object().get_component<td::Image>()->texture = "pad";
    frame();
    EXPECT_EQ(h.touchZone, h.defaultRect);

    touches->touch_begin(0, {100.0f, 100.0f});  // outside the image
    frame();
    EXPECT_EQ(h.lastFingerId, -1);
    touches->touch_move(0, h.defaultRect.center());
    frame();
    EXPECT_EQ(h.lastFingerId, 0);
    EXPECT_FLOAT_EQ(h.gui->color.a, 0.15f);
    touches->touch_end(0);
    frame();
    EXPECT_EQ(h.lastFingerId, -1);
    EXPECT_FLOAT_EQ(h.gui->color.a, 0.025f);
    EXPECT_FLOAT_EQ(h.gui->color.r, 1.0f);  // only the alpha changes
}

TEST_F(JoystickSharing, TwoFingersOverOneKnobBothLatchInTurnAndTheLastHoldsIt) {
    Aircraft_Handle& h = add_joystick();
    frame();
    // Close enough that both stay over the knob as it jumps between them.
    touches->touch_begin(0, point_for(h, {-0.2f, 0.0f}));
    touches->touch_begin(1, point_for(h, {0.2f, 0.0f}));
    frame();
    EXPECT_EQ(h.lastFingerId, 1);
    EXPECT_NEAR(Aircraft_Handle::position.x, 0.2f, 1e-5f);
    EXPECT_EQ(h.tapCount, 2);
    frame();
    EXPECT_EQ(h.lastFingerId, 1);
    EXPECT_EQ(h.tapCount, 4);  // each re-latch inside the tap window counts
}

TEST_F(JoystickSharing, SharedListFollowsJoysticksJoiningAndLeaving) {
    Aircraft_Handle& a = add_joystick("A");
    Aircraft_Handle& b = add_joystick("B");
    frame();
    ASSERT_TRUE(Aircraft_Handle::enumeratedJoysticks);
    EXPECT_EQ(Aircraft_Handle::joysticks, (std::vector<Aircraft_Handle*>{&a, &b}));

    // B holds a finger, then goes; A taking that finger must not reach the destroyed B.
    touches->touch_begin(0, point_for(a, {0.2f, 0.2f}));
    frame();
    ASSERT_EQ(b.lastFingerId, 0);  // updated after A, so it took the finger last
    world().destroy(b.object());
    frame();
    EXPECT_EQ(Aircraft_Handle::joysticks, (std::vector<Aircraft_Handle*>{&a}));
    touches->touch_move(0, point_for(a, {0.4f, 0.4f}));
    frame();
    EXPECT_EQ(a.lastFingerId, 0);
    EXPECT_NEAR(Aircraft_Handle::position.x, 0.4f, 1e-5f);

    Aircraft_Handle& c = add_joystick("C");
    frame();
    EXPECT_EQ(Aircraft_Handle::joysticks, (std::vector<Aircraft_Handle*>{&a, &c}));
}

}  // namespace
}  // namespace game::test
