// The follow cameras: the chase camera picking the chosen aircraft and easing in behind it after
// the frame's movement, and the two fixed-offset cameras.
#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "game/flight/cameras/SmoothFollowBB.h"
#include "game/flight/cameras/SmoothFollowBB1.h"
#include "game/flight/cameras/SmoothFollowCSharp.h"
#include "tests/game/flight/flight_fixture.h"

namespace game::test {
namespace {

// Moves its object 1 along world x in every update, as the flight step moves an aircraft.
class StepMover : public td::GameComponent {
  public:
    // World space keeps the step along x whatever way the object faces.
    void update() override { transform().translate({1.0f, 0.0f, 0.0f}, td::Space::World); }
};

class CamerasFollow : public FlightTest {
  protected:
    void SetUp() override {
        FlightTest::SetUp();
        td::ClassRegistry::global().add<StepMover>("FlightTestStepMover");
    }

    // Seven aircraft spread along x, each facing +z, and a chase camera over them.
    SmoothFollowCSharp& add_chase(td::Vec3 camera_at) {
        // Aircraft i stands at x = 100 * i, so a test can tell from the position alone which one
        // the camera follows. No frame runs here: the caller can still change the camera or an
        // aircraft before the first update.
        td::SceneObject& cam = make("ChaseCamera", camera_at);
        SmoothFollowCSharp& follow = cam.add_component<SmoothFollowCSharp>();
        for (int i = 0; i < 7; ++i) {
            aircraft[i] = &make("Aircraft", {100.0f * static_cast<float>(i), 0.0f, 0.0f});
            follow.all_target.push_back(aircraft[i]);
        }
        return follow;
    }

    td::SceneObject* aircraft[7] = {};
};

TEST_F(CamerasFollow, ChosenAircraftIsTheTarget) {
    // The number is an index from 0 into all_target and is set before the first frame, so 2 means
    // the third aircraft, at x 200.
    shared().store.plane_number = 2;
    SmoothFollowCSharp& follow = add_chase({200.0f, 5.0f, -10.0f});
    frame();
    EXPECT_EQ(follow.target, aircraft[2]);
}

class ChaseWithoutAircraft : public CamerasFollow, public ::testing::WithParamInterface<int> {};

TEST_P(ChaseWithoutAircraft, HasNoTargetAndStaysPut) {
    shared().store.plane_number = GetParam();
    const td::Vec3 at{3.0f, 4.0f, 5.0f};
    SmoothFollowCSharp& follow = add_chase(at);
    follow.target = aircraft[0];  // a scene-set target does not survive
    // A turned camera is used so that a rotation reset to identity would be noticed. Position and
    // rotation are then compared exactly, as nothing may touch them.
    const td::Quat facing = td::Quat::from_euler(0.0f, 40.0f, 0.0f);
    follow.transform().set_rotation(facing);
    frames(30);
    EXPECT_EQ(follow.target, nullptr);
    EXPECT_EQ(follow.transform().position(), at);
    EXPECT_EQ(follow.transform().rotation(), facing);
}

// The list holds indices 0 to 6, so 7 is the first number past its end, 8 lies further out and -1
// is below its start.
INSTANTIATE_TEST_SUITE_P(Numbers, ChaseWithoutAircraft, ::testing::Values(7, 8, -1));

TEST_F(CamerasFollow, ChaseWithATooShortListHasNoTarget) {
    // The number 5 would be fine with seven aircraft, but this list has one entry. The index has
    // to be checked against the list's real size and not against a fixed count.
    shared().store.plane_number = 5;
    td::SceneObject& cam = make("ChaseCamera", {0.0f, 0.0f, 0.0f});
    SmoothFollowCSharp& follow = cam.add_component<SmoothFollowCSharp>();
    follow.all_target.push_back(&make("OnlyAircraft"));
    frames(2);
    EXPECT_EQ(follow.target, nullptr);
    EXPECT_EQ(cam.transform().position(), (td::Vec3{0.0f, 0.0f, 0.0f}));
}

TEST_F(CamerasFollow, ChaseEasesInBehindAndAboveTheTargetAndLooksAtIt) {
    shared().store.plane_number = 0;
    SmoothFollowCSharp& follow = add_chase({0.0f, 0.0f, -10.0f});
    // The camera starts with heading 0 and the aircraft has heading 90, so the easing of the
    // heading can be seen apart from that of the height.
    aircraft[0]->transform().set_rotation(td::Quat::from_euler(0.0f, 90.0f, 0.0f));  // facing +x
    frame();

    // One frame in: the height has moved 2/60 of the way to 5, the heading 3/60 of the way to 90.
    const float heading = 90.0f * 3.0f * kFrame;
    // The heading is 4.5 degrees after one frame, which puts the camera at about x -0.785 and z
    // -9.97, with a height of about 0.167. The horizontal distance is the full 10 from the first
    // frame: only heading and height are eased.
    const td::Vec3 p = follow.transform().position();
    EXPECT_NEAR(p.y, 5.0f * 2.0f * kFrame, 1e-4f);
    EXPECT_NEAR(p.x, -10.0f * std::sin(heading * static_cast<float>(td::kDegToRad)), 1e-3f);
    EXPECT_NEAR(p.z, -10.0f * std::cos(heading * static_cast<float>(td::kDegToRad)), 1e-3f);

    // Ten seconds shrink the height error by 58/60 a frame, to far less than the tolerance. The
    // camera ends 10 units behind an aircraft that faces +x, hence x -10 and z 0.
    frames(600);
    const td::Vec3 settled = follow.transform().position();
    EXPECT_NEAR(settled.x, -10.0f, 1e-2f);
    EXPECT_NEAR(settled.y, 5.0f, 1e-2f);
    EXPECT_NEAR(settled.z, 0.0f, 1e-2f);
    const td::Vec3 to_target = td::normalized(aircraft[0]->transform().position() - settled);
    EXPECT_TRUE(td::approx_equal(follow.transform().forward(), to_target, 1e-4f));
}

TEST_F(CamerasFollow, ChaseSeesThisFramesAircraftPosition) {
    shared().store.plane_number = 1;
    // The camera starts at its settled place behind aircraft 1, so no easing is left to blur the
    // result. If it were placed before the aircraft moved, it would trail by 1 unit in x every
    // frame.
    SmoothFollowCSharp& follow = add_chase({100.0f, 5.0f, -10.0f});
    aircraft[1]->add_component<StepMover>();
    for (int i = 0; i < 5; ++i) {
        frame();
        // Heading 0 and already at the height: straight behind the aircraft, wherever it moved to.
        EXPECT_NEAR(follow.transform().position().x, aircraft[1]->transform().position().x, 1e-4f);
        EXPECT_NEAR(follow.transform().position().z, -10.0f, 1e-4f);
    }
    // This proves that the mover ran in all five frames; with a still aircraft the checks in the
    // loop would pass without testing anything.
    EXPECT_NEAR(aircraft[1]->transform().position().x, 105.0f, 1e-4f);
}

// One case drives either camera. The offset is used only when in_front is false, so the front case
// leaves it empty.
struct FixedCase {
    const char* name;
    bool in_front;  // SmoothFollowBB1
    int distance;
    td::Vec3 offset;  // SmoothFollowBB's RotationX/Y/Z
    td::Vec3 expected;
    // GoogleTest finds this function through its argument type and prints the case name instead of
    // the raw bytes of the struct.
    friend void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }
};

class FixedOffsetCamera : public CamerasFollow, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedOffsetCamera, SitsAtItsOffsetAndLooksAtTheTarget) {
    const FixedCase& tc = GetParam();
    td::SceneObject& target = make("Target", {1.0f, 2.0f, 3.0f});
    target.transform().set_rotation(td::Quat::from_euler(0.0f, 90.0f, 0.0f));  // forward +x
    // The camera begins far from every expected place, so reaching it in a single frame shows that
    // these cameras do not ease.
    td::SceneObject& cam = make("Camera", {50.0f, 50.0f, 50.0f});
    if (tc.in_front) {
        SmoothFollowBB1& f = cam.add_component<SmoothFollowBB1>();
        f.target = &target;
        f.distance = tc.distance;
    } else {
        SmoothFollowBB& f = cam.add_component<SmoothFollowBB>();
        f.target = &target;
        f.distance = tc.distance;
        // Despite their names these three fields hold a shift along the world axes, which is
        // subtracted from the place behind the target. In the first case that is (1 - 4, 2 + 2, 3
        // - 1) = (-3, 4, 2). The front camera adds its distance and drops 7: (1 + 4, 2 - 7, 3) =
        // (5, -5, 3).
        f.RotationX = tc.offset.x;
        f.RotationY = tc.offset.y;
        f.RotationZ = tc.offset.z;
    }
    frame();
    EXPECT_TRUE(td::approx_equal(cam.transform().position(), tc.expected, 1e-4f))
        << cam.transform().position();
    const td::Vec3 to_target = td::normalized(target.transform().position() - tc.expected);
    EXPECT_TRUE(td::approx_equal(cam.transform().forward(), to_target, 1e-4f));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedOffsetCamera,
    ::testing::Values(
        FixedCase{"behind_with_offset_subtracted", false, 4, {0.0f, -2.0f, 1.0f}, {-3.0f, 4.0f, 2.0f}},
        FixedCase{"behind_without_offset", false, 6, {0.0f, 0.0f, 0.0f}, {-5.0f, 2.0f, 3.0f}},
        FixedCase{"in_front_and_seven_below", true, 4, {}, {5.0f, -5.0f, 3.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CamerasFollow, FixedOffsetCameraWithoutTargetStaysPut) {
    td::SceneObject& cam = make("Camera", {7.0f, 8.0f, 9.0f});
    // Both cameras sit on one object with a distance set and no target, so a move by either would
    // show in the shared position.
    cam.add_component<SmoothFollowBB>().distance = 5;
    cam.add_component<SmoothFollowBB1>().distance = 5;
    frames(3);
    EXPECT_EQ(cam.transform().position(), (td::Vec3{7.0f, 8.0f, 9.0f}));
}

}  // namespace
}  // namespace game::test
