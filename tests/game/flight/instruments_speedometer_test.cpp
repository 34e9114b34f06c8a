// The speedometer: its frame-time-scaled read-out and the dial and needle it draws.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/ui/text.h"
#include "game/flight/speedometer.h"
#include "tests/game/flight/flight_fixture.h"

namespace game::test {
namespace {

// Drives a speedometer from a rigidbody with a set velocity and checks the label text and the draw
// commands it leaves in the GUI layer. The helper builds the label, the body and the dial
// settings, and a test may still change those settings before it runs the first frame. Each frame
// turns the velocity into a read-out and a needle angle, both of which scale with the frame time,
// so the expected numbers hold only for the frame time used. The text and body pointers are kept
// for the tests to read or destroy.
class InstrumentsSpeedometer : public FlightTest {
  protected:
    speedometer& add_speedometer(td::Vec3 velocity) {
        td::SceneObject& label = make("SpeedText");
        text = &label.add_component<td::Text>();
        td::SceneObject& o = make("Aircraft");
        body = &o.add_component<td::Rigidbody>();
        body->use_gravity = false;
        body->velocity = velocity;
        speedometer& s = o.add_component<speedometer>();
        s.speedText = &label;
        s.dialTex = "dial";
        s.needleTex = "needle";
        // Half of this height, 32, is what the drawing test expects as the height of the needle's
        // rectangle.
        s.needle_texture_height = 64;
        s.stopAngle = 0.0f;
        s.topSpeedAngle = 180.0f;
        s.topSpeed = 120.0f;
        return s;
    }

    // Returns the first texture command with that name, or null when none was drawn, so callers
    // must check before they dereference. The pointer refers into the GUI's own list.
    const td::DrawCommand* find_draw(std::string_view texture) const {
        for (const td::DrawCommand& c : gui->draw_list())
            if (c.kind == td::DrawKind::Texture && c.texture == texture) return &c;
        return nullptr;
    }

    td::Text* text = nullptr;
    td::Rigidbody* body = nullptr;
};

struct ReadoutCase {
    const char* name;
    float frame_time;
    td::Vec3 velocity;
    const char* text;
    friend void PrintTo(const ReadoutCase& c, std::ostream* os) { *os << c.name; }
};

class SpeedometerReadout : public InstrumentsSpeedometer,
                           public ::testing::WithParamInterface<ReadoutCase> {};

// The read-out is the speed times 3.6, the frame time and 10. For the backwards case 27.5 x 3.6 =
// 99, and 99 / 60 x 10 = 16.5. The sign is lost because the velocity's length is used, as 3 and 4
// on two axes giving 5 also shows.
TEST_P(SpeedometerReadout, ShowsVelocityTimesFrameTimeInThreeDecimals) {
    const ReadoutCase& tc = GetParam();
    speedometer& s = add_speedometer(tc.velocity);
    frames(3, tc.frame_time);
    EXPECT_EQ(text->text, tc.text);
    // The needle runs on twice the displayed value: a read-out of 3 means speedMov 6, which is
    // where the factor of 1.2 per m/s at 60 frames a second comes from.
    EXPECT_FLOAT_EQ(s.speedMov, s.displayV * 2.0f);
}

// 5 m/s is 18 km/h; times 1/60 s and 10 that reads 3; at half the frame rate it reads twice as much.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedometerReadout,
    ::testing::Values(ReadoutCase{"at_rest", 1.0f / 60.0f, {0.0f, 0.0f, 0.0f}, "0.000"},
                      ReadoutCase{"five_metres_a_second", 1.0f / 60.0f, {3.0f, 4.0f, 0.0f}, "3.000"},
                      ReadoutCase{"same_speed_at_thirty_frames", 1.0f / 30.0f, {3.0f, 4.0f, 0.0f}, "6.000"},
                      ReadoutCase{
                          "backwards_counts_by_magnitude", 1.0f / 60.0f, {0.0f, 0.0f, -27.5f}, "16.500"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstrumentsSpeedometer, DrawsTheDialThenTheNeedleTurnedClockwiseAboutTheDialCentre) {
    touches->set_screen(1280, 720);
    add_speedometer({0.0f, 0.0f, 50.0f});  // speedMov 60 of 120: half way, 90 degrees
    frame();

    const auto& list = gui->draw_list();
    // The order matters as well as the count: the needle has to come after the dial to lie on top
    // of it.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].texture, "dial");
    EXPECT_EQ(list[1].texture, "needle");

    // Top-left layout (576, 540, 192, 192) in the layer's bottom-left coordinates.
    const td::DrawCommand& dial = list[0];
    EXPECT_NEAR(dial.rect.x, 576.0f, 1e-3f);
    // This comes to -12, so the dial hangs slightly below the screen edge, and its centre is at
    // -12 + 96 = 84.
    EXPECT_NEAR(dial.rect.y, 720.0f - 540.0f - 192.0f, 1e-3f);
    EXPECT_NEAR(dial.rect.width, 192.0f, 1e-3f);
    EXPECT_NEAR(dial.rect.height, 192.0f, 1e-3f);
    EXPECT_EQ(dial.rotation, 0.0f);

    // The needle starts at the pivot (the dial's centre, (672, 84) from the bottom), 0.06 of the
    // screen wide and half its texture high, lying above the pivot line.
    const td::DrawCommand& needle = list[1];
    EXPECT_NEAR(needle.rect.x, 672.0f, 1e-3f);
    EXPECT_NEAR(needle.rect.y, 84.0f, 1e-3f);
    EXPECT_NEAR(needle.rect.width, 76.8f, 1e-3f);
    EXPECT_NEAR(needle.rect.height, 32.0f, 1e-3f);
    // Rotation is counter-clockwise positive in the draw list, so a clockwise needle angle of 90
    // shows up as -90.
    EXPECT_NEAR(needle.rotation, -90.0f, 1e-3f);

    // Turned a quarter clockwise on the screen: its pivot corner stays, its tip now points down.
    td::Vec2 corners[4];
    needle.corners(corners);
    EXPECT_NEAR(corners[0].x, 672.0f, 1e-3f);
    EXPECT_NEAR(corners[0].y, 84.0f, 1e-3f);
    EXPECT_NEAR(corners[1].x, 672.0f, 1e-3f);
    EXPECT_NEAR(corners[1].y, 84.0f - 76.8f, 1e-3f);
    // A rotation left on the stack would also turn whatever is drawn next, so the depth must be
    // back at zero.
    EXPECT_EQ(gui->rotation_depth(), 0);
}

struct NeedleCase {
    const char* name;
    td::Vec3 velocity;
    float top_speed;
    float expected_angle;
    friend void PrintTo(const NeedleCase& c, std::ostream* os) { *os << c.name; }
};

class SpeedometerNeedle : public InstrumentsSpeedometer, public ::testing::WithParamInterface<NeedleCase> {};

// The angle is the stop angle plus the clamped share of the top speed times the span. With 20 and
// 200 the span is 180; 25 m/s gives speedMov 30, a quarter of 120, so 20 + 45 = 65. At 500 m/s
// speedMov is 600, and the needle stays at 200.
TEST_P(SpeedometerNeedle, NeedleAngleRunsFromStopToTopAngle) {
    const NeedleCase& tc = GetParam();
    speedometer& s = add_speedometer(tc.velocity);
    s.stopAngle = 20.0f;
    s.topSpeedAngle = 200.0f;
    s.topSpeed = tc.top_speed;
    frame();
    const td::DrawCommand* needle = find_draw("needle");
    ASSERT_NE(needle, nullptr);
    // A top speed of 0 would make a plain division yield NaN at rest or infinity when moving; the
    // table expects the two end angles instead.
    ASSERT_TRUE(std::isfinite(needle->rotation));
    EXPECT_NEAR(-needle->rotation, tc.expected_angle, 1e-3f);
}

// speedMov is 1.2 x the speed at 60 frames a second.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedometerNeedle,
    ::testing::Values(NeedleCase{"at_rest_stands_at_the_stop_angle", {0.0f, 0.0f, 0.0f}, 120.0f, 20.0f},
                      NeedleCase{"quarter_scale", {0.0f, 25.0f, 0.0f}, 120.0f, 65.0f},
                      NeedleCase{
                          "past_top_speed_stops_at_the_top_angle", {0.0f, 0.0f, 500.0f}, 120.0f, 200.0f},
                      NeedleCase{"no_top_speed_at_rest_rests", {0.0f, 0.0f, 0.0f}, 0.0f, 20.0f},
                      NeedleCase{"no_top_speed_moving_stands_at_the_top", {0.0f, 0.0f, 10.0f}, 0.0f, 200.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Destroys the rigidbody component but not the aircraft, so the speedometer keeps running and has
// to replace the old 3.000 with zero. The fixture's body pointer must not be used after that.
TEST_F(InstrumentsSpeedometer, ReadsZeroOnceItsBodyIsGone) {
    add_speedometer({0.0f, 0.0f, 5.0f});
    frame();
    EXPECT_EQ(text->text, "3.000");
    world().destroy(*body);
    frames(2);
    EXPECT_EQ(text->text, "0.000");
}

}  // namespace
}  // namespace game::test
