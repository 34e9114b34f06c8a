// The utility camera components: the per-frame spinner, the field-of-view clamp, the camera that
// holds its start orientation near the ground, and the accelerometer reference.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "game/flight/cameras/AccelerometerCalibrator.h"
#include "game/flight/cameras/CamController.h"
#include "game/flight/cameras/CockpitCam.h"
#include "game/flight/cameras/rotate_me.h"
#include "tests/game/flight/flight_fixture.h"

namespace game::test {
namespace {

using CamerasUtility = FlightTest;

// Runs four small flight components through real engine frames and checks what they leave behind.
// Each test builds its objects with the fixture, advances whole frames, then reads back the
// transform, the camera or the component's fields. The last test joins two components: the
// calibrator publishes static vectors, and the tilt camera picks the calibrated one up in its own
// update.
class RotateMeFrames : public FlightTest, public ::testing::WithParamInterface<float> {};

TEST_P(RotateMeFrames, TurnsMinusFiveDegreesAboutItsOwnZEachFrameWhateverTheFrameTime) {
    td::SceneObject& o = make("Spinner");
    // The 30 degree yaw separates the object's own x and y axes from the world's, so the check
    // covers a start other than identity.
    const td::Quat start = td::Quat::from_euler(0.0f, 30.0f, 0.0f);
    o.transform().set_rotation(start);
    o.add_component<rotate_me>();
    frames(3, GetParam());
    // Three frames of -5 degrees make -15. Multiplying on the right applies the turn in the
    // object's own space; read back as an Euler angle it is 360 - 15 = 345.
    const td::Quat expected = start * td::Quat::angle_axis(-15.0f, {0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(td::approx_equal(o.transform().rotation(), expected, 1e-5f)) << o.transform().rotation();
    const td::Vec3 e = o.transform().local_euler_angles();
    EXPECT_NEAR(e.y, 30.0f, 1e-3f);
    EXPECT_NEAR(e.z, 345.0f, 1e-3f);
}

// The step is per frame, so all three frame times must give the same -15 degrees. A step scaled by
// the frame time could match at most one of them.
INSTANTIATE_TEST_SUITE_P(FrameTimes, RotateMeFrames, ::testing::Values(1.0f / 60.0f, 1.0f / 20.0f, 0.25f));

struct FovCase {
    float fov;
    float expected;
};

TEST_F(CamerasUtility, CockpitCamClampsTheFieldOfView) {
    td::SceneObject& o = make("CockpitCamera");
    td::Camera& cam = o.add_component<td::Camera>();
    CockpitCam& clamp = o.add_component<CockpitCam>();
    clamp.MinFOV = 40.0f;
    clamp.MaxFOV = 70.0f;
    frame();
    // Below, on, between and above the limits: 30 rises to 40, 95 drops to 70, the rest stay as
    // set.
    const FovCase cases[] = {{30.0f, 40.0f}, {40.0f, 40.0f}, {55.0f, 55.0f}, {70.0f, 70.0f}, {95.0f, 70.0f}};
    for (const FovCase& c : cases) {
        cam.field_of_view = c.fov;
        frame();
        EXPECT_FLOAT_EQ(cam.field_of_view, c.expected) << c.fov;
    }
}

TEST_F(CamerasUtility, CamControllerHoldsItsStartOrientationAtOrBelowTwenty) {
    td::SceneObject& parent = make("Rig", {0.0f, 10.0f, 0.0f});
    td::SceneObject& o = make("GroundCamera", {}, &parent);
    // Replaces the local height of -10 that make() left by putting the object at the world origin
    // under a parent at height 10.
    o.transform().set_local_position({0.0f, 10.0f, 0.0f});  // world height exactly 20
    const td::Vec3 start{10.0f, 20.0f, 0.0f};
    o.transform().set_local_euler_angles(start);
    CamController& cc = o.add_component<CamController>();
    // The start orientation is captured here, so this frame has to run before the rotation is
    // changed.
    frame();
    EXPECT_TRUE(td::approx_equal(cc.startPos, start, 1e-3f));

    o.transform().set_local_euler_angles({45.0f, 100.0f, 5.0f});
    frame();
    EXPECT_TRUE(td::approx_equal(o.transform().local_euler_angles(), start, 1e-3f));
}

TEST_F(CamerasUtility, CamControllerAboveTwentyTracksTheTiltButDoesNotApplyIt) {
    td::SceneObject& o = make("HighCamera", {0.0f, 25.0f, 0.0f});
    CamController& cc = o.add_component<CamController>();
    frame();
    o.transform().set_rotation(td::Quat::from_euler(5.0f, 15.0f, 25.0f));
    // As stored: setting a rotation normalises it, which may move the last bit.
    const td::Quat turned = o.transform().rotation();
    touches->set_axis("Horizontal", 1.0f);
    touches->set_axis("Vertical", -1.0f);
    // 600 frames of 1/60 s are 10 s, enough for the easing to settle within 0.01 degrees.
    frames(600);
    EXPECT_EQ(o.transform().rotation(), turned);
    EXPECT_EQ(cc.input, (td::Vec3{1.0f, -1.0f, 0.0f}));
    // Eased all the way to the tilt targets: pitch -45 (as 315 or -45), yaw 70, roll 50.
    EXPECT_NEAR(td::delta_angle(cc.rot.x, -45.0f), 0.0f, 1e-2f);
    EXPECT_NEAR(td::delta_angle(cc.rot.y, 70.0f), 0.0f, 1e-2f);
    EXPECT_NEAR(td::delta_angle(cc.rot.z, 50.0f), 0.0f, 1e-2f);
}

TEST_F(CamerasUtility, CalibratorReportsAccelerationRelativeToItsReference) {
    touches->set_acceleration({0.0f, 0.0f, -1.0f});
    td::SceneObject& o = make("Calibrator");
    AccelerometerCalibrator& cal = o.add_component<AccelerometerCalibrator>();
    CamController& cc = make("TiltCamera", {0.0f, 30.0f, 0.0f}).add_component<CamController>();
    cc.use_device_tilt = true;
    frame();
    EXPECT_EQ(AccelerometerCalibrator::FirstInput, (td::Vec3{0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(AccelerometerCalibrator::CalliberatedInput, (td::Vec3{0.0f, 0.0f, 0.0f}));

    touches->set_acceleration({0.25f, -0.5f, -1.0f});
    frame();
    EXPECT_TRUE(td::approx_equal(AccelerometerCalibrator::CalliberatedInput, {0.25f, -0.5f, 0.0f}));
    frame();  // the camera reads the shared value in its own update
    EXPECT_TRUE(td::approx_equal(cc.input, {0.25f, -0.5f, 0.0f}));

    // Makes the current reading the new reference, so the unchanged acceleration then reads as
    // zero.
    cal.Calliberate();
    frame();
    EXPECT_EQ(AccelerometerCalibrator::FirstInput, (td::Vec3{0.25f, -0.5f, -1.0f}));
    EXPECT_EQ(AccelerometerCalibrator::CalliberatedInput, (td::Vec3{0.0f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace game::test
