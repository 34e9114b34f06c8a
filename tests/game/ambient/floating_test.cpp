// Bobbing on the water: the frequency drawn on start, the sway that adds a cosine of game time to
// height and pitch each frame, and the steady drift while the game is paused.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/ambient/FloatScript.h"
#include "tests/game/ambient/ambient_fixture.h"

namespace game::test {
namespace {

class Floating : public FlightTest {};

TEST_F(Floating, FrequencyIsDrawnWithinItsBoundsAndDiffersBetweenBuoys) {
    std::vector<FloatScript*> buoys;
    for (int i = 0; i < 20; ++i)
        buoys.push_back(&make("Buoy" + std::to_string(i)).add_component<FloatScript>());
    frame();
    bool differ = false;
    for (FloatScript* b : buoys) {
        EXPECT_GE(b->randomInterval, 1.0f);
        EXPECT_LE(b->randomInterval, 2.2f);
        differ = differ || b->randomInterval != buoys.front()->randomInterval;
    }
    EXPECT_TRUE(differ);
}

TEST_F(Floating, EqualBoundsGiveEveryBuoyTheSameFrequency) {
    std::vector<FloatScript*> buoys;
    for (int i = 0; i < 5; ++i) {
        auto& f = make("Buoy" + std::to_string(i)).add_component<FloatScript>();
        f.frequMin = f.frequMax = 2.0f;
        buoys.push_back(&f);
    }
    frame();
    for (FloatScript* b : buoys) EXPECT_FLOAT_EQ(b->randomInterval, 2.0f);
}

TEST_F(Floating, EachFrameAddsTheCosineToHeightAndTwiceItToPitch) {
    td::SceneObject& boat = make("Boat", {0.0f, 5.0f, 0.0f});
    auto& f = boat.add_component<FloatScript>();
    f.frequMin = f.frequMax = 2.0f;
    f.height = 0.5f;
    double sum = 0.0;
    for (int i = 0; i < 40; ++i) {
        frame();
        sum += std::cos(engine->time().time * 2.0);
        ASSERT_NEAR(boat.transform().position().y, 5.0 + sum * 0.5, 1e-3) << "frame " << i;
        // Pitch in degrees, read back in (-180, 180].
        float pitch = boat.transform().euler_angles().x;
        if (pitch > 180.0f) pitch -= 360.0f;
        ASSERT_NEAR(pitch, 2.0 * sum, 1e-2) << "frame " << i;
    }
    // Over a whole period it comes back near where it began.
    EXPECT_LT(std::fabs(boat.transform().position().y - 5.0f), 0.5f * 31.0f);
}

TEST_F(Floating, PausedTheSameAmountIsAddedEveryFrame) {
    td::SceneObject& boat = make("Boat");
    auto& f = boat.add_component<FloatScript>();
    f.frequMin = f.frequMax = 1.0f;
    frames(10);
    engine->time().time_scale = 0.0f;
    frame();
    const double c = std::cos(engine->time().time);
    const float before = boat.transform().position().y;
    frames(30);
    EXPECT_NEAR(boat.transform().position().y - before, 30.0 * c * f.height, 1e-4);
    EXPECT_NE(c, 0.0);
}

}  // namespace
}  // namespace game::test
