// The orbit camera: placement around its target, the switch to the player after start, idle
// turning after the timer runs out, and touch control that stops idle turning.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "game/cameras/CameraMove.h"
#include "tests/game/ambient/ambient_fixture.h"

namespace game::test {
namespace {

// SetUp runs no frame, so a test can still choose garage mode, touch control or a player before
// the camera starts. The first frame then reads the pose set here.
class OrbitCamera : public FlightTest {
  protected:
    void SetUp() override {
        FlightTest::SetUp();
        item = &make("Item", {5.0f, 1.0f, 5.0f});
        cam_obj = &make("Cam");
        cam_obj->transform().set_euler_angles({30.0f, 45.0f, 0.0f});
        cam_obj->add_component<td::Camera>();
        cam = &cam_obj->add_component<CameraMove>();
        cam->target = item;
    }

    // Where orbit placement puts the camera for the camera's own yaw, pitch and distance.
    td::Vec3 expected_place() const {
        // The field x is the yaw and y is the pitch, so they swap places in the Euler call. The
        // result is built from the camera's current fields: it proves that the pose agrees with
        // them, while their values need checks of their own.
        return td::Quat::from_euler(cam->y, cam->x, 0.0f) * td::Vec3{0.0f, 0.0f, -cam->distance} +
               cam->target->transform().position();
    }

    td::SceneObject* item = nullptr;
    td::SceneObject* cam_obj = nullptr;
    CameraMove* cam = nullptr;
};

TEST_F(OrbitCamera, ClampAngleWrapsOnceByAFullTurn) {
    EXPECT_FLOAT_EQ(CameraMove::ClampAngle(200.0f, 10.0f, 80.0f), 80.0f);
    // 400 loses one turn and becomes 40, which is inside the limits, while 200 is less than a turn
    // and is only clamped. On the negative side -380 gains a turn and becomes -20, but -330 has
    // not passed -360 and stays.
    EXPECT_FLOAT_EQ(CameraMove::ClampAngle(400.0f, 10.0f, 80.0f), 40.0f);
    EXPECT_FLOAT_EQ(CameraMove::ClampAngle(-330.0f, -400.0f, 400.0f), -330.0f);
    EXPECT_FLOAT_EQ(CameraMove::ClampAngle(-380.0f, -400.0f, 400.0f), -20.0f);
}

TEST_F(OrbitCamera, StartsFromItsPoseAndTakesTheNewYawAfterAShortWait) {
    frame();
    EXPECT_NEAR(cam->x, 45.0f, 1e-3f);
    EXPECT_NEAR(cam->y, 30.0f, 1e-3f);
    EXPECT_TRUE(near_vec(cam_obj->transform().position(), expected_place()));
    // The checks at 0.25 s and 0.35 s bracket the wait: the yaw is still 45 at the first and -15
    // at the second, with the pitch of 30 untouched.
    run_for(0.25);
    EXPECT_NEAR(cam->x, 45.0f, 1e-3f);
    run_for(0.1);
    EXPECT_FLOAT_EQ(cam->x, -15.0f);
    EXPECT_TRUE(near_vec(cam_obj->transform().position(), expected_place()));
    EXPECT_TRUE(same_rotation(cam_obj->transform().rotation(), td::Quat::from_euler(30.0f, -15.0f, 0.0f)));
}

TEST_F(OrbitCamera, WithoutTouchControlItHoldsFifteenSecondsThenTurnsSeventyDegreesASecond) {
    run_for(14.9);
    EXPECT_FLOAT_EQ(cam->x, -15.0f);
    EXPECT_FLOAT_EQ(cam->rotationSpeed, 0.0f);
    run_for(0.2);
    EXPECT_FLOAT_EQ(cam->rotationSpeed, 20.0f);
    const float from = cam->x;
    // Sixty frames are one second, so the yaw rate is 70 degrees a second. The value 20 in
    // rotationSpeed is therefore not the rate in degrees.
    frames(60);
    EXPECT_NEAR(cam->x - from, 70.0f, 0.01f);
    EXPECT_TRUE(near_vec(cam_obj->transform().position(), expected_place()));
}

TEST_F(OrbitCamera, FollowsTheTargetWhenItMoves) {
    cam->isGarage = true;
    run_for(1.0);
    item->transform().set_position({-20.0f, 4.0f, 7.0f});
    // One frame has to be enough, since the camera is placed straight at its orbit point and does
    // not ease toward a moved target.
    frame();
    EXPECT_TRUE(near_vec(cam_obj->transform().position(), expected_place()));
}

TEST_F(OrbitCamera, TakesThePlayerAsTargetUnlessGarage) {
    td::SceneObject& player = make("Player", {0.0f, 50.0f, 0.0f});
    player.set_tag("Player");
    run_for(0.4);
    EXPECT_EQ(cam->target, &player);

    td::SceneObject& garage_obj = make("Garage");
    garage_obj.add_component<td::Camera>();
    auto& garage = garage_obj.add_component<CameraMove>();
    garage.target = item;
    garage.isGarage = true;
    // The second camera was made later and needs its own wait. Garage mode keeps its target but
    // does not stop the change to the new yaw.
    run_for(0.4);
    EXPECT_EQ(garage.target, item);
    EXPECT_FLOAT_EQ(garage.x, -15.0f);
}

TEST_F(OrbitCamera, ASceneWithoutAPlayerKeepsItsTarget) {
    run_for(0.4);
    EXPECT_EQ(cam->target, item);
}

TEST_F(OrbitCamera, TouchControlNeverTurnsByItselfAndZoomsWithinLimits) {
    td::SceneObject& badge = make("Cam360");
    cam->canDrag = true;
    cam->isGarage = true;
    cam->cam360 = &badge;
    // Twenty seconds is well past the 15 s after which the other mode starts turning. The timer
    // still reads 15 afterwards, so it does not run down under touch control.
    run_for(20.0);
    EXPECT_FLOAT_EQ(cam->x, -15.0f);
    EXPECT_FLOAT_EQ(cam->myCoolTimer, 15.0f);
    EXPECT_FALSE(badge.active_self());
    EXPECT_FLOAT_EQ(cam->distance, 1.5f);  // the start distance of 4 is clamped at once

    touches->set_axis("Mouse ScrollWheel", -0.5f);
    frames(3);
    EXPECT_FLOAT_EQ(cam->distance, 0.5f);
    touches->set_axis("Mouse ScrollWheel", 0.0f);
    frame();
    EXPECT_TRUE(near_vec(cam_obj->transform().position(), expected_place()));
}

TEST_F(OrbitCamera, DragInputCountsOnlyWhileTheDragSwitchIsOn) {
    cam->canDrag = true;
    cam->isGarage = true;
    run_for(0.5);
    touches->touch_begin(0, {600.0f, 300.0f});
    // The two frames deliver the touch and then its move. With isDrag off the 10 px must leave the
    // yaw alone.
    touches->touch_move(0, {610.0f, 304.0f});
    frames(2);
    EXPECT_FLOAT_EQ(cam->x, -15.0f);
    touches->touch_end(0);
    frames(2);

    // isDrag is static, so it holds for every CameraMove and not just this one.
    CameraMove::isDrag = true;
    const float pitch = cam->y;
    touches->touch_begin(0, {600.0f, 300.0f});
    touches->touch_move(0, {610.0f, 304.0f});
    frames(2);
    // Moving 10 px right adds 10 * 175 * 0.02 = 35 degrees of yaw, giving 20. Moving 4 px up takes
    // 4 * 75 * 0.02 = 6 degrees off the pitch, giving 24.
    EXPECT_NEAR(cam->x, -15.0f + 10.0f * 175.0f * 0.02f, 1e-3f);
    EXPECT_NEAR(cam->y, pitch - 4.0f * 75.0f * 0.02f, 1e-3f);
    touches->touch_end(0);
    frames(2);
}

TEST_F(OrbitCamera, PitchIsHeldBetweenItsLimits) {
    cam->canDrag = true;
    cam->isGarage = true;
    CameraMove::isDrag = true;
    run_for(0.5);
    touches->touch_begin(0, {600.0f, 300.0f});
    touches->touch_move(0, {600.0f, 100.0f});  // a long drag down raises the pitch
    // Each pixel is worth 1.5 degrees of pitch, so 200 px down asks for 30 + 300 = 330 and is cut
    // to 80. The next move of 600 px up asks for 80 - 900 = -820, which is still far below the
    // lower limit after one wrap and ends at 10.
    frames(2);
    EXPECT_FLOAT_EQ(cam->y, 80.0f);
    touches->touch_move(0, {600.0f, 700.0f});
    frame();
    EXPECT_FLOAT_EQ(cam->y, 10.0f);
}

}  // namespace
}  // namespace game::test
