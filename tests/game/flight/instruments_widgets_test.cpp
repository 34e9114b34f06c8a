// The small control widgets: the direction indicator, the boost button and the brake hold flag
// reached through a button's pointer bindings.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/flight/boostbtn.h"
#include "game/flight/indictorDir.h"
#include "game/flight/pessedBrake.h"
#include "tests/game/flight/flight_fixture.h"

namespace game::test {
namespace {

// Checks three small controls, each on objects built inside its own test. The direction indicator
// is run by frames and compared through its angle and rotation, the boost control is called
// directly, and the brake flag is driven by a scripted touch that passes through a button's
// bindings. The helper makes targets that differ only in yaw, because the indicator's angle
// depends on where a target faces.
class InstrumentsWidgets : public FlightTest {
  protected:
    td::SceneObject& add_target(const char* name, float yaw) {
        td::SceneObject& t = make(name);
        t.transform().set_rotation(td::Quat::from_euler(0.0f, yaw, 0.0f));
        return t;
    }
};

// With an empty target list the rotation must stay exactly equal to the start value, while the
// stored player position is still refreshed.
TEST_F(InstrumentsWidgets, IndicatorWithoutTargetsKeepsItsOrientation) {
    td::SceneObject& player = make("Player", {10.0f, 0.0f, 0.0f});
    td::SceneObject& o = make("Indicator");
    const td::Quat start = td::Quat::from_euler(10.0f, 20.0f, 30.0f);
    o.transform().set_rotation(start);
    indictorDir& dir = o.add_component<indictorDir>();
    dir.player_obj = &player;
    frames(3);
    EXPECT_EQ(o.transform().rotation(), start);
    EXPECT_EQ(dir.player, (td::Vec3{10.0f, 0.0f, 0.0f}));
}

struct IndicatorCase {
    const char* name;
    // Order is significant: the targets are added in this order and the last one decides the
    // result.
    std::vector<float> target_yaws;
    float expected_angle;  // between the player's position vector and the last target's forward
    friend void PrintTo(const IndicatorCase& c, std::ostream* os) { *os << c.name; }
};

class IndicatorTargets : public InstrumentsWidgets, public ::testing::WithParamInterface<IndicatorCase> {};

// The object's turn about z is the angle minus 90: a target facing along z gives 90 and no turn,
// one facing along x gives 0 and a turn of -90, and the diagonal one gives 135 and a turn of 45.
TEST_P(IndicatorTargets, LastTargetDecidesTheTurnInThePlane) {
    const IndicatorCase& tc = GetParam();
    td::SceneObject& player = make("Player", {10.0f, 0.0f, 0.0f});
    td::SceneObject& o = make("Indicator");
    indictorDir& dir = o.add_component<indictorDir>();
    dir.player_obj = &player;
    for (float yaw : tc.target_yaws) dir.targets.push_back(&add_target("Target", yaw));
    frame();
    EXPECT_NEAR(dir.angleVal, tc.expected_angle, 1e-3f);
    const td::Quat expected = td::Quat::from_euler(0.0f, 0.0f, tc.expected_angle - 90.0f);
    EXPECT_TRUE(td::approx_equal(o.transform().rotation(), expected, 1e-5f)) << o.transform().rotation();
}

// The player sits on the world x axis; a target yawed 90 faces along x (angle 0), one yawed 0
// faces along z (angle 90), one yawed 180 + 45 faces away down the diagonal (angle 135).
INSTANTIATE_TEST_SUITE_P(Cases, IndicatorTargets,
                         ::testing::Values(IndicatorCase{"facing_along_z", {0.0f}, 90.0f},
                                           IndicatorCase{"facing_along_x", {90.0f}, 0.0f},
                                           IndicatorCase{"facing_away_diagonally", {225.0f}, 135.0f},
                                           IndicatorCase{"last_of_two_wins", {0.0f, 90.0f}, 0.0f},
                                           IndicatorCase{"last_of_two_wins_reversed", {90.0f, 0.0f}, 90.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Despite its name, the called method switches the referenced object off.
TEST_F(InstrumentsWidgets, BoostButtonHidesItsObject) {
    td::SceneObject& hidden = make("BoostOff");
    boostbtn& boost = make("Boost").add_component<boostbtn>();
    boost.bustbtnFals = &hidden;
    frame();
    boost.boodtbtntrue();
    EXPECT_FALSE(hidden.active_self());
}

TEST_F(InstrumentsWidgets, BrakeButtonHoldFollowsPointerDownAndUp) {
    world().begin_build();
    td::SceneObject& o = make("Brake");
    pessedBrake& brake = o.add_component<pessedBrake>();
    td::Button& button = o.add_component<td::Button>();
    o.add_component<td::RectTransform>().set_rect({0.0f, 0.0f, 100.0f, 100.0f});
    // The component and its method are bound by name as text, so renaming either in the class
    // needs the same change here, and the compiler won't point it out.
    button.add_binding(td::ButtonEvent::PointerDown, "", "pessedBrake", "pressed");
    button.add_binding(td::ButtonEvent::PointerUp, "", "pessedBrake", "notpressed");
    world().end_build();
    frame();
    EXPECT_FALSE(brake.buttonHold);

    touches->touch_begin(0, {50.0f, 50.0f});
    frame();
    EXPECT_TRUE(brake.buttonHold);
    // No new pointer event arrives during these frames, so the flag has to persist until the
    // release and not just for the frame of the press.
    frames(5);
    EXPECT_TRUE(brake.buttonHold);
    touches->touch_end(0);
    frame();
    EXPECT_FALSE(brake.buttonHold);
}

}  // namespace
}  // namespace game::test
