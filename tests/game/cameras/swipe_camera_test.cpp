// The two swipe cameras: swipe tracking inside the touch area, the turn-only camera's drift and
// pose, the orbit camera's target choice and its off switch, and their half-turn angle clamp.
#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/runtime/engine.h"
#include "game/cameras/orbit/CameraRotateFinal.h"
#include "game/cameras/turn/CameraRotateFinal.h"
#include "game/core/keys.h"
#include "tests/game/ambient/ambient_fixture.h"

namespace game::test {
namespace {

// The frame at the end of SetUp already counts as one frame without touch, so every test starts
// with one step of drift in the yaw.
class TurnCamera : public FlightTest {
  protected:
    void SetUp() override {
        FlightTest::SetUp();
        item = &make("Item");
        cam_obj = &make("Cam", {0.0f, 2.0f, -8.0f});
        cam_obj->transform().set_euler_angles({10.0f, 20.0f, 0.0f});
        cam = &cam_obj->add_component<turn::CameraRotateFinal>();
        cam->target = item;
        frame();
    }

    td::SceneObject* item = nullptr;
    td::SceneObject* cam_obj = nullptr;
    turn::CameraRotateFinal* cam = nullptr;
};

TEST_F(TurnCamera, ClampAngleWrapsByHalfATurn) {
    // Half a turn comes off: 200 becomes 20, which is within the limits. A full turn would have
    // made it -160 and the clamp would have returned -40.
    EXPECT_FLOAT_EQ(showcase::SwipeCamera::ClampAngle(200.0f, -40.0f, 80.0f), 20.0f);
    EXPECT_FLOAT_EQ(showcase::SwipeCamera::ClampAngle(-200.0f, -40.0f, 80.0f), -20.0f);
    EXPECT_FLOAT_EQ(showcase::SwipeCamera::ClampAngle(100.0f, -40.0f, 80.0f), 80.0f);
}

TEST_F(TurnCamera, StartTakesItsPoseAndTheAreaOfThreeQuartersOfTheWidth) {
    const td::Rect area = cam->touch_area();
    EXPECT_FLOAT_EQ(area.x, 0.0f);
    // On this screen the area covers x from 0 to 960 and y from 144 to 720, so it leaves out the
    // bottom fifth and the right quarter.
    EXPECT_FLOAT_EQ(area.y, 0.2f * 720.0f);
    EXPECT_FLOAT_EQ(area.width, 0.75f * 1280.0f);
    EXPECT_FLOAT_EQ(area.height, 0.8f * 720.0f);
    EXPECT_FLOAT_EQ(cam->distanceCurrent, 12.5f);
}

TEST_F(TurnCamera, WithNoTouchTheYawDriftsLeftEachFrameAndThePositionStays) {
    const float yaw = cam->x;  // 20, less one frame of drift
    EXPECT_NEAR(yaw, 20.0f - 1.1f, 1e-3f);
    // The drift is a fixed 1.1 degrees a frame, so ten frames give 11.
    frames(10);
    EXPECT_NEAR(cam->x, yaw - 11.0f, 1e-3f);
    EXPECT_TRUE(near_vec(cam_obj->transform().position(), {0.0f, 2.0f, -8.0f}, 0.0f));
    // The pitch shown is the field y plus a constant offset, so y must not be read as the camera's
    // actual pitch.
    EXPECT_TRUE(same_rotation(cam_obj->transform().rotation(),
                              td::Quat::from_euler(cam->y + 19.74528f, cam->x, 0.0f)));
}

TEST_F(TurnCamera, AHeldSwipeAddsItsWholeDistanceEveryFrameAndSetsTheDrift) {
    touches->touch_begin(0, {400.0f, 400.0f});
    // The finger is only down in this frame and has not moved, which gives the yaw and pitch to
    // measure the swipe from.
    frame();
    const float yaw = cam->x;
    const float pitch = cam->y;
    touches->touch_move(0, {480.0f, 440.0f});
    frame();
    EXPECT_NEAR(cam->x, yaw + 1.0f + 1.1f, 1e-3f);  // 80 px / 80, plus the drift right
    // The 40 px upward count as 40 / 80 = 0.5 degrees and are taken off the pitch.
    EXPECT_NEAR(cam->y, pitch - 0.5f, 1e-3f);
    EXPECT_TRUE(cam->right);
    EXPECT_FALSE(cam->left);
    EXPECT_TRUE(cam->upperRight);
    touches->touch_move(0, {481.0f, 440.0f});  // still 81 px from where it began
    frame();
    // The distance is taken from the start of the swipe in each frame, so the second frame adds 81
    // / 80 = 1.0125 degrees. Counting from the last position would have added only 1 / 80. The two
    // frames of drift bring another 2.2.
    EXPECT_NEAR(cam->x, yaw + 1.0f + 81.0f / 80.0f + 2.2f, 1e-3f);
    touches->touch_end(0);
    // These frames let the lift arrive before the yaw is noted, so the five that follow contain
    // nothing but drift: 5 * 1.1 = 5.5.
    frames(2);
    const float after = cam->x;
    frames(5);
    EXPECT_NEAR(cam->x, after + 5.5f, 1e-3f) << "the drift follows the last swipe";

    touches->touch_begin(0, {400.0f, 400.0f});
    touches->touch_move(0, {300.0f, 300.0f});
    frames(2);
    // A swipe the other way has to clear the right flag as well as set the left one, because the
    // flags outlive the swipe that set them.
    EXPECT_TRUE(cam->left);
    EXPECT_TRUE(cam->upperLeft);
    EXPECT_FALSE(cam->right);
    touches->touch_end(0);
    frames(2);
}

TEST_F(TurnCamera, ASwipeOutsideTheAreaIsIgnoredWhileItStaysOutside) {
    // Below the area's bottom edge (0.2 of the height), then right of its right edge.
    touches->touch_begin(0, {400.0f, 100.0f});
    touches->touch_move(0, {600.0f, 120.0f});
    // The height is now inside the area, but x 1000 is past the right edge at 960, so the finger
    // has never been inside.
    touches->touch_move(0, {1000.0f, 400.0f});
    frames(3);
    EXPECT_FALSE(cam->right);
    // A start position still at zero shows that the touch was never taken as the beginning of a
    // swipe.
    EXPECT_EQ(cam->startPos, (td::Vec2{0.0f, 0.0f}));
    touches->touch_end(0);
    frames(2);
}

// No frame runs in SetUp, so tests can set the rotate switch and the pitch limit before the camera
// starts.
class OrbitSwipeCamera : public FlightTest {
  protected:
    void SetUp() override {
        FlightTest::SetUp();
        first = &make("First", {0.0f, 0.0f, 0.0f});
        second = &make("Second", {50.0f, 0.0f, 0.0f});
        cam_obj = &make("Cam", {1.0f, 2.0f, 3.0f});
        cam = &cam_obj->add_component<orbit::CameraRotateFinal>();
        cam->target = first;
        cam->target2 = second;
    }

    td::SceneObject* first = nullptr;
    td::SceneObject* second = nullptr;
    td::SceneObject* cam_obj = nullptr;
    orbit::CameraRotateFinal* cam = nullptr;
};

TEST_F(OrbitSwipeCamera, PicksItsCentreFromTheStoredShopFlagEachFrame) {
    frame();
    EXPECT_EQ(cam->finalTarget, first);
    EXPECT_FLOAT_EQ(cam->touch_area().width, 0.9f * 1280.0f);
    // The flag is changed after the camera has started, and the very next frame must follow it. A
    // choice made once at start would keep the first target.
    engine->store().set_int(keys::EnterShop, 1);
    frame();
    EXPECT_EQ(cam->finalTarget, second);
}

TEST_F(OrbitSwipeCamera, NeverMovesWhileSwitchedOffButTracksSwipes) {
    frame();
    touches->touch_begin(0, {400.0f, 400.0f});
    touches->touch_move(0, {490.0f, 400.0f});
    frames(2);
    // Swipes here are divided by 90 and there is no drift, so the yaw is exactly 1. The fields
    // keep following the finger while the pose, checked next, stays as it was.
    EXPECT_NEAR(cam->x, 1.0f, 1e-3f);  // 90 px / 90 from a start yaw of 0
    EXPECT_TRUE(near_vec(cam_obj->transform().position(), {1.0f, 2.0f, 3.0f}, 0.0f));
    EXPECT_TRUE(same_rotation(cam_obj->transform().rotation(), td::Quat::identity(), 1e-7f));
    touches->touch_end(0);
    frames(2);
}

TEST_F(OrbitSwipeCamera, SwitchedOnItCirclesItsCentre) {
    orbit::CameraRotateFinal::isRotateCamera = true;
    // The lower limit is opened to -90 so that a pitch of 0 is allowed, which puts the camera
    // level with its centre and 12.5 behind it.
    cam->yMinLimit = -90.0f;
    frame();
    EXPECT_TRUE(near_vec(cam_obj->transform().position(), {0.0f, 0.0f, -12.5f}));
    touches->set_axis("Mouse ScrollWheel", -10.0f);
    engine->store().set_int(keys::EnterShop, 1);
    frame();
    // Both changes show within one frame: the centre is now at x 50, and scrolling by -10 has
    // moved the camera out from 12.5 to 15.
    EXPECT_TRUE(near_vec(cam_obj->transform().position(), {50.0f, 0.0f, -15.0f}));
}

}  // namespace
}  // namespace game::test
