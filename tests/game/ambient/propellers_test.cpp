// Propellers and constant spinners: one step per frame about the chosen own axis, stopped by the
// stored crash flag, and unaffected by the frame time or a pause.
#include <gtest/gtest.h>

#include "game/ambient/RotateProperller.h"
#include "game/ambient/Rotate_propeller_new.h"
#include "game/ambient/Translate.h"
#include "game/core/keys.h"
#include "tests/game/ambient/ambient_fixture.h"

namespace game::test {
namespace {

// Puts spinners on bare objects, runs a counted number of frames and compares the rotation with
// frames times speed in degrees. The crash flag lives in the engine's store and is shared by the
// propellers: a 1 holds them still, and any propeller that starts sets it back to 0. A test that
// wants them stopped must therefore call crash() after they have started. Translate is checked for
// its per-frame steps and for the order of its turn and move.
const td::Vec3 kX{1, 0, 0};
const td::Vec3 kY{0, 1, 0};
const td::Vec3 kZ{0, 0, 1};

class Propellers : public FlightTest {
  protected:
    int failed() { return engine->store().get_int(keys::Failed); }
    void crash() { engine->store().set_int(keys::Failed, 1); }
};

TEST_F(Propellers, RotatePropellerTurnsAboutItsOwnZEachFrame) {
    td::SceneObject& hub = make("Hub");
    // Tilted, so that "own z" differs from the world's.
    hub.transform().set_rotation(about(90.0f, kY));
    hub.add_component<RotateProperller>().speed = 7.0f;
    frames(3);
    // The step is multiplied on the right, which makes it a turn about the hub's own z: three
    // frames of 7 degrees give 21.
    EXPECT_TRUE(same_rotation(hub.transform().rotation(), about(90.0f, kY) * about(21.0f, kZ)));
}

struct AxisCase {
    const char* name;
    bool x, y, z;
    td::Vec3 axis;  // zero: no turn
    // GoogleTest finds this by argument lookup and prints the case's name in failures instead of
    // its raw bytes.
    friend void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }
};

class PropellerNewAxis : public Propellers, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(PropellerNewAxis, OnlyTheFirstChosenAxisCounts) {
    const AxisCase& tc = GetParam();
    td::SceneObject& blade = make("Blade");
    auto& p = blade.add_component<Rotate_propeller_new>();
    p.speed_Rot = 10.0f;
    p.x = tc.x;
    p.y = tc.y;
    p.z = tc.z;
    frames(4);
    // A zero vector is no axis to turn about, so the case without a chosen axis expects identity.
    // The others expect four frames of 10 degrees.
    const td::Quat expected = tc.axis == td::Vec3{} ? td::Quat::identity() : about(40.0f, tc.axis);
    EXPECT_TRUE(same_rotation(blade.transform().rotation(), expected));
}

// The mixed cases fix the priority x, then y, then z. The names become part of the test names, so
// they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PropellerNewAxis,
                         ::testing::Values(AxisCase{"x", true, false, false, kX},
                                           AxisCase{"y", false, true, false, kY},
                                           AxisCase{"z", false, false, true, kZ},
                                           AxisCase{"y_and_z_turns_about_y", false, true, true, kY},
                                           AxisCase{"all_turns_about_x", true, true, true, kX},
                                           AxisCase{"none_stays", false, false, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The flag is set before the propellers exist, and both frames still count: 2 times 5 gives 10
// degrees.
TEST_F(Propellers, StartClearsAStoredCrashSoTheyTurn) {
    crash();
    td::SceneObject& a = make("A");
    a.add_component<RotateProperller>().speed = 5.0f;
    td::SceneObject& b = make("B");
    auto& pb = b.add_component<Rotate_propeller_new>();
    pb.speed_Rot = 5.0f;
    pb.y = true;
    frames(2);
    EXPECT_EQ(failed(), 0);
    EXPECT_TRUE(same_rotation(a.transform().rotation(), about(10.0f, kZ)));
    EXPECT_TRUE(same_rotation(b.transform().rotation(), about(10.0f, kY)));
}

TEST_F(Propellers, ACrashStopsEveryPropellerUntilTheFlagIsCleared) {
    td::SceneObject& a = make("A");
    a.add_component<RotateProperller>().speed = 5.0f;
    td::SceneObject& b = make("B");
    auto& pb = b.add_component<Rotate_propeller_new>();
    pb.speed_Rot = 3.0f;
    pb.x = true;
    frames(2);
    crash();
    // These five frames must add nothing: A stays at 2 times 5 and B at 2 times 3 degrees.
    frames(5);
    EXPECT_TRUE(same_rotation(a.transform().rotation(), about(10.0f, kZ)));
    EXPECT_TRUE(same_rotation(b.transform().rotation(), about(6.0f, kX)));

    // A propeller that starts later (the next flight) clears the flag and all turn again.
    make("C").add_component<RotateProperller>().speed = 1.0f;
    // A turns in the very frame in which C starts, going from 10 to 15, so the start has to clear
    // the flag before A takes its step.
    frames(1);
    EXPECT_EQ(failed(), 0);
    EXPECT_TRUE(same_rotation(a.transform().rotation(), about(15.0f, kZ)));
}

// Propellers keep the flag they read; a wipe of the whole store must reach them like a write does.
TEST_F(Propellers, ClearingTheWholeStoreLetsThemTurnAgain) {
    td::SceneObject& a = make("A");
    a.add_component<RotateProperller>().speed = 4.0f;
    frames(1);
    crash();
    frames(2);
    engine->store().delete_all();
    frames(2);
    // One frame before the crash and two after the wipe turn it, 3 times 4 degrees; the two in
    // between do not.
    EXPECT_TRUE(same_rotation(a.transform().rotation(), about(12.0f, kZ)));
}

// Six frames count alike, three at 1/30 s and three paused at 1/120 s: 6 times 2 degrees, and 6
// times 0.5 units.
TEST_F(Propellers, StepsArePerFrameWhateverTheFrameTimeOrPause) {
    td::SceneObject& a = make("A");
    a.add_component<RotateProperller>().speed = 2.0f;
    td::SceneObject& t = make("T");
    auto& tr = t.add_component<Translate>();
    tr.TranslationSpeedX = 0.5f;
    frames(3, 1.0f / 30.0f);
    engine->time().time_scale = 0.0f;
    frames(3, 1.0f / 120.0f);
    EXPECT_TRUE(same_rotation(a.transform().rotation(), about(12.0f, kZ)));
    EXPECT_TRUE(near_vec(t.transform().position(), {3.0f, 0.0f, 0.0f}));
}

// Yaw 90 points forward along +x, so x goes from 10 to 11; yaw 180 then points it along -z. Moving
// before turning would end the first frame at (10, 0, 1).
TEST_F(Propellers, TranslateTurnsThenMovesAlongItsNewHeading) {
    td::SceneObject& boat = make("Boat", {10.0f, 0.0f, 0.0f});
    auto& tr = boat.add_component<Translate>();
    tr.RotationSpeedY = 90.0f;
    tr.TranslationSpeedZ = 1.0f;
    frame();
    EXPECT_TRUE(near_vec(boat.transform().position(), {11.0f, 0.0f, 0.0f}));  // yawed right, then forward
    frame();
    EXPECT_TRUE(near_vec(boat.transform().position(), {11.0f, 0.0f, -1.0f}));
    EXPECT_TRUE(same_rotation(boat.transform().rotation(), about(180.0f, kY)));
}

// The position must match exactly, with zero tolerance, so even a tiny drift over ten frames
// fails.
TEST_F(Propellers, TranslateWithAllRatesZeroStaysStill) {
    td::SceneObject& still = make("Still", {1.0f, 2.0f, 3.0f});
    still.transform().set_rotation(about(30.0f, kX));
    still.add_component<Translate>();
    frames(10);
    EXPECT_TRUE(near_vec(still.transform().position(), {1.0f, 2.0f, 3.0f}, 0.0f));
    EXPECT_TRUE(same_rotation(still.transform().rotation(), about(30.0f, kX), 1e-7f));
}

}  // namespace
}  // namespace game::test
