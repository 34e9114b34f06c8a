// The cockpit yoke easing after the shared stick position from its captured rest pose.
#include <gtest/gtest.h>

#include "game/flight/Yoke.h"
#include "tests/game/flight/joystick_fixture.h"

namespace game::test {
namespace {

using JoystickYoke = FlightTest;

TEST_F(JoystickYoke, StickForwardSlidesAlongThePitchAxisAndStickRightRollsNegative) {
    td::SceneObject& parent = make("Cockpit", {0.0f, 10.0f, 0.0f});
    td::SceneObject& o = make("Yoke", {}, &parent);
    o.transform().set_local_position({1.0f, 2.0f, 3.0f});
    const td::Quat rest = td::Quat::from_euler(0.0f, 30.0f, 0.0f);
    o.transform().set_local_rotation(rest);
    Yoke& yoke = o.add_component<Yoke>();
    frame();
    EXPECT_NEAR(td::length(yoke.PitchAxis), 1.0f, 1e-6f);
    EXPECT_EQ(yoke.InitialPosition, (td::Vec3{1.0f, 2.0f, 3.0f}));

    Aircraft_Handle::position = {1.0f, 1.0f};
    float pitch = 0.0f;
    float roll = 0.0f;
    for (int i = 0; i < 120; ++i) {
        frame();
        pitch = pitch + (0.3f - pitch) * kFrame;
        roll = roll + (-30.0f - roll) * kFrame;
    }
    EXPECT_NEAR(yoke.pitch, pitch, 1e-4f);
    EXPECT_NEAR(yoke.roll, roll, 1e-3f);
    EXPECT_GT(yoke.pitch, 0.2f);  // two seconds in, most of the way there
    EXPECT_LT(yoke.roll, -20.0f);

    // The default pitch axis is local up: the yoke slides straight up from its rest place.
    const td::Vec3 p = o.transform().local_position();
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 2.0f + yoke.pitch, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-6f);
    // Rolled about its own z axis, after the rest rotation.
    const td::Quat expected = rest * td::Quat::angle_axis(yoke.roll, {0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(td::approx_equal(o.transform().local_rotation(), expected, 1e-5f));

    // Back to centre: it eases home.
    Aircraft_Handle::position = {0.0f, 0.0f};
    frames(600);
    EXPECT_NEAR(yoke.pitch, 0.0f, 1e-3f);
    EXPECT_NEAR(yoke.roll, 0.0f, 1e-2f);
    EXPECT_TRUE(td::approx_equal(o.transform().local_rotation(), rest, 1e-3f));
}

}  // namespace
}  // namespace game::test
