// The side-panning look camera (drift between its pan bounds, finger tracking, pause) and the
// desktop free-look camera (speeds that build while the button is held and decay after, the look
// modes and the height limits).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "game/cameras/MouseLookPlus2.h"
#include "game/cameras/SmoothMouseLook.h"
#include "tests/game/ambient/ambient_fixture.h"

namespace game::test {
namespace {

// The camera starts level in x with its look point, 10 units above it and 40 units behind it in z.
// SetUp ends with one frame, so each test meets a component that has already worked out its touch
// area, its instance pointer and its original position.
class PanCamera : public FlightTest {
  protected:
    void SetUp() override {
        FlightTest::SetUp();
        look_at = &make("Look", {295.0f, 0.0f, 40.0f});
        cam_obj = &make("Cam", {295.0f, 10.0f, 0.0f});
        cam = &cam_obj->add_component<SmoothMouseLook>();
        // The look point is handed over before the first frame runs, so the camera has it from its
        // first update on.
        cam->Look_At = look_at;
        frame();
    }

    td::SceneObject* look_at = nullptr;
    td::SceneObject* cam_obj = nullptr;
    SmoothMouseLook* cam = nullptr;
};

TEST_F(PanCamera, SetsItselfAsInstanceAndItsAreaFromTheScreenWidth) {
    EXPECT_EQ(SmoothMouseLook::instance, cam);
    // With a 1280 by 720 screen the area starts at 158.4 px and is 704 px high. The height comes
    // from the screen width, so only the start edge depends on the screen height.
    EXPECT_FLOAT_EQ(cam->touch_area().y, 0.22f * 720.0f);
    EXPECT_FLOAT_EQ(cam->touch_area().width, 1280.0f);
    EXPECT_FLOAT_EQ(cam->touch_area().height, 0.55f * 1280.0f);
    EXPECT_TRUE(near_vec(cam->originalPosition, {295.0f, 10.0f, 0.0f}, 0.0f));
    // Switching the object off and on again must leave instance pointing at this same camera.
    cam_obj->set_active(false);
    cam_obj->set_active(true);
    EXPECT_EQ(SmoothMouseLook::instance, cam);
}

TEST_F(PanCamera, LeftAloneItDriftsBackAndForthInsideItsWindow) {
    float lowest = 0.0f;
    float highest = 0.0f;
    // These 3600 frames give the drift time to turn round at both ends. Both extremes start at 0,
    // so neither can pass the final checks unless the camera really went to that side.
    for (int i = 0; i < 60 * 60; ++i) {
        frame();
        lowest = std::fmin(lowest, cam->MoveX_new);
        highest = std::fmax(highest, cam->MoveX_new);
        // MoveX_new is an offset from the start x of 295, so the bounds 282 and 308 allow it
        // strictly less than 13 either way. The object moves against its sign: an offset of 5 puts
        // the camera at x 290.
        ASSERT_GT(cam->MoveX_new + 295.0f, 282.0f);
        ASSERT_LT(cam->MoveX_new + 295.0f, 308.0f);
        ASSERT_TRUE(near_vec(cam_obj->transform().position(), {295.0f - cam->MoveX_new, 10.0f, 0.0f}));
    }
    // Coming within half a unit of both bounds rules out a camera that stays inside the window
    // merely because it hardly moves.
    EXPECT_GT(highest, 12.5f);
    EXPECT_LT(lowest, -12.5f);
    // It keeps looking at its point.
    const td::Vec3 to = look_at->transform().position() - cam_obj->transform().position();
    EXPECT_TRUE(near_vec(cam_obj->transform().forward(), normalized(to), 1e-3f));
}

TEST_F(PanCamera, AFingerDraggedRightPansAndLiftingItLetsGo) {
    touches->touch_begin(3, {600.0f, 400.0f});
    frame();
    EXPECT_TRUE(cam->isTouch);
    EXPECT_FLOAT_EQ(cam->touchFingerId, 3.0f);
    touches->touch_move(3, {640.0f, 400.0f});
    frame();
    // The factor carries the direction of the last move and not its length: 40 px to the right
    // gives 0.1, and 20 px to the left gives -0.1. The direction is measured from lastTouch, so
    // going from 640 to 620 counts as left although the finger is still right of where it began at
    // 600.
    EXPECT_FLOAT_EQ(cam->scroleFactor, 0.1f);
    EXPECT_EQ(cam->lastTouch, (td::Vec2{640.0f, 400.0f}));
    touches->touch_move(3, {620.0f, 400.0f});
    frame();
    EXPECT_FLOAT_EQ(cam->scroleFactor, -0.1f);
    touches->touch_end(3);
    frame();
    EXPECT_FALSE(cam->isTouch);
    // The finger id is kept as a float and -1 means that no finger is tracked, since 0 is a valid
    // id.
    EXPECT_FLOAT_EQ(cam->touchFingerId, -1.0f);
    EXPECT_EQ(cam->lastTouch, (td::Vec2{0.0f, 0.0f}));
}

TEST_F(PanCamera, ASecondFingerIsNotTrackedWhileTheFirstIsDown) {
    touches->touch_begin(0, {600.0f, 400.0f});
    touches->touch_begin(1, {900.0f, 400.0f});
    frame();
    EXPECT_FLOAT_EQ(cam->touchFingerId, 0.0f);
    // Lifting a finger that is not tracked must not release the one that is.
    touches->touch_end(1);
    frame();
    EXPECT_TRUE(cam->isTouch);
    EXPECT_FLOAT_EQ(cam->touchFingerId, 0.0f);
}

TEST_F(PanCamera, PausedNothingMovesAndTouchesAreNotTracked) {
    // Half a second of drift comes first, so the pause is tested on a camera already under way.
    // The position is then compared with a tolerance of 0, because even a tiny step would be
    // wrong.
    frames(30);
    engine->time().time_scale = 0.0f;
    const td::Vec3 at = cam_obj->transform().position();
    const float pan = cam->moveX;
    touches->touch_begin(0, {600.0f, 400.0f});
    frames(20);
    EXPECT_TRUE(near_vec(cam_obj->transform().position(), at, 0.0f));
    EXPECT_FLOAT_EQ(cam->moveX, pan);
    EXPECT_FALSE(cam->isTouch);
    EXPECT_FLOAT_EQ(cam->touchFingerId, -1.0f);
}

class FreeLook : public FlightTest {
  protected:
    void SetUp() override {
        FlightTest::SetUp();
        cam_obj = &make("Cam", {0.0f, 50.0f, 0.0f});
        look = &cam_obj->add_component<MouseLookPlus2>();
        frame();
    }

    td::SceneObject* cam_obj = nullptr;
    MouseLookPlus2* look = nullptr;
};

TEST_F(FreeLook, HeldTheAxesFlyItFasterEachFrameUpToTheLimit) {
    look->SpeedX = look->SpeedY = 0.05f;  // the first released frame has stepped them below 0
    touches->mouse_press({10.0f, 10.0f});
    touches->set_axis("Vertical", 1.0f);
    frame();
    EXPECT_TRUE(look->wasClicked);
    // A frame moves the camera by the speed it had on entry and raises the speed by 0.5
    // afterwards: it moves 0.05, then the speed becomes 0.55, and the next frame ends at 0.05 +
    // 0.55 = 0.6.
    EXPECT_NEAR(cam_obj->transform().position().z, 0.05f, 1e-5f);
    EXPECT_FLOAT_EQ(look->SpeedY, 0.55f);
    frame();
    EXPECT_NEAR(cam_obj->transform().position().z, 0.6f, 1e-5f);
    // Forty more steps of 0.5 from 1.05 would pass 21, so a value of 10 can only be the limit.
    frames(40);
    EXPECT_FLOAT_EQ(look->SpeedY, 10.0f);

    touches->set_axis("Vertical", 0.0f);
    touches->set_axis("Horizontal", -1.0f);
    frame();
    // SpeedX is still 0.05 here, so holding the vertical axis did not build it. The axis gives the
    // direction and the speed stays positive, even when flying left.
    EXPECT_NEAR(cam_obj->transform().position().x, -0.05f, 1e-5f);
    EXPECT_FLOAT_EQ(look->SpeedX, 0.55f);
}

TEST_F(FreeLook, ReleasedTheSpeedsFallBackTowardZero) {
    look->SpeedX = 3.0f;
    look->SpeedY = -2.2f;
    frame();
    EXPECT_FALSE(look->wasClicked);
    EXPECT_FLOAT_EQ(look->SpeedX, 2.0f);
    EXPECT_FLOAT_EQ(look->SpeedY, -1.2f);
    // SpeedY goes from -1.2 to about -0.2 and then stays there, so the check bounds the speeds by
    // two steps and does not ask for 0.
    frames(5);
    EXPECT_LT(std::fabs(look->SpeedX), 2.0f * look->StepX);
    EXPECT_LT(std::fabs(look->SpeedY), 2.0f * look->StepY);

    // At rest a small speed keeps stepping across 0, both steps in one frame when it starts below.
    look->SpeedX = 0.05f;
    frame();
    EXPECT_FLOAT_EQ(look->SpeedX, -0.95f);
    frame();
    // The upward step comes first: -0.95 rises by 1 to 0.05, which is now positive and drops by 1
    // to -0.95 again. The value looks still although both steps ran.
    EXPECT_FLOAT_EQ(look->SpeedX, -0.95f);
}

TEST_F(FreeLook, HeightIsKeptBetweenItsLimitsWhileHeld) {
    touches->mouse_press({10.0f, 10.0f});
    cam_obj->transform().set_local_position({0.0f, 350.0f, 0.0f});
    frame();
    EXPECT_FLOAT_EQ(cam_obj->transform().local_position().y, 300.0f);
    cam_obj->transform().set_local_position({0.0f, 5.0f, 0.0f});
    frame();
    EXPECT_FLOAT_EQ(cam_obj->transform().local_position().y, 13.0f);
}

TEST_F(FreeLook, LookModesTurnAboutUpThenLeft) {
    look->Axis = MouseLookPlus2::MouseX;
    look->rotationX = 0.0f;
    look->rotationY = 0.0f;
    look->SpeedX = 0.5f;
    touches->mouse_press({10.0f, 10.0f});
    touches->set_axis("Mouse X", 2.0f);
    frame();
    // In this mode the turn is divided by the speed, so 2 * 5 / 0.5 gives 20 degrees and a slower
    // camera turns further.
    EXPECT_FLOAT_EQ(look->rotationX, 2.0f * 5.0f / 0.5f);
    EXPECT_TRUE(same_rotation(cam_obj->transform().local_rotation(), about(20.0f, {0, 1, 0})));

    // Both axes at full sensitivity once a second of game time has passed.
    run_for(1.0);
    look->Axis = MouseLookPlus2::MouseXandY;
    touches->set_axis("Mouse X", 1.0f);
    touches->set_axis("Mouse Y", 2.0f);
    frame();
    // The angles are cleared after a frame in the new mode, so the next frame alone accounts for
    // them: 1 * 5 and 2 * 5, with no division by speed.
    look->rotationX = 0.0f;
    look->rotationY = 0.0f;
    frame();
    EXPECT_FLOAT_EQ(look->rotationX, 5.0f);
    EXPECT_FLOAT_EQ(look->rotationY, 10.0f);
    // The order of the product matters: the turn about up is on the left, so the pitch is applied
    // in the already turned frame.
    EXPECT_TRUE(same_rotation(cam_obj->transform().local_rotation(),
                              about(5.0f, {0, 1, 0}) * about(10.0f, {-1, 0, 0})));
}

TEST_F(FreeLook, ASpeedOfExactlyZeroTurnsNothingInsteadOfBreakingTheAngle) {
    look->Axis = MouseLookPlus2::MouseX;
    look->SpeedX = 0.0f;
    // With a step of 0, stepping cannot move SpeedX off exactly 0. The turn would then be 0 * 5 /
    // 0, which is NaN, and a NaN added to a running angle never leaves it.
    look->StepX = 0.0f;
    touches->mouse_press({10.0f, 10.0f});
    touches->set_axis("Mouse X", 0.0f);
    frames(2);
    EXPECT_FALSE(std::isnan(look->rotationX));
    EXPECT_FLOAT_EQ(look->rotationX, 1.0f);
}

}  // namespace
}  // namespace game::test
