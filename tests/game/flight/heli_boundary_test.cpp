// The mission-area limit with its escalating warning, the route zones and the route count-down.
#include "tests/game/flight/heli_fixture.h"

namespace game::heli_test {
namespace {

// Checks that time spent beyond the mission radius builds up a warning and then a failure, and
// that a route zone drives its own alert and count. The tests place the aircraft by hand, let the
// engine run, and read the texts, the accumulated time and the failure flag. build_area must come
// first, since it creates the scene and stops the flight step from moving the aircraft between
// checks.
class HeliBoundary : public HeliFixture {
  public:
    static constexpr float kRadius = 100.0f;
    const td::Vec3 kInside{10.0f, 50.0f, 0.0f};
    const td::Vec3 kOutside{200.0f, 50.0f, 0.0f};

    void build_area() {
        // The radius is set in tune, so it replaces the fixture's 1000 before the scene goes live.
        build({.start = kInside, .surface = Surface::None, .tune = [](HeliController& h) {
                   h.boundry_val = static_cast<int>(kRadius);
               }});
        // The flight step stands still so the aircraft stays where it is put.
        manager->isPlaying = false;
        frames(1);
    }
};

TEST_F(HeliBoundary, LeavingTheAreaEscalatesTheWarningAndFailsAfterAboutThirtySeconds) {
    build_area();
    seconds(1.0);
    EXPECT_EQ(heli->boundry_alarming, 0.0f);
    EXPECT_FALSE(counter_val->enabled());

    place(kOutside);
    seconds(0.15);
    // Each 0.1 s tick adds one frame time (1/60), not the tick's 0.1 s.
    EXPECT_NEAR(heli->boundry_alarming, kFrame, 1e-6);
    EXPECT_TRUE(counter_val->enabled());
    EXPECT_EQ(counter_val->text, "");

    struct Mark {
        double at;  // seconds outside
        const char* text;
        bool failed;
    };
    // The rows bracket each change of stage: 58 ticks give 58/60 = 0.97 and 63 give 1.05, so the
    // first text appears near 1. The next comes near 2 (12 s) and the failure near 5 (30 s).
    const Mark marks[] = {
        {5.8, "", false},
        {6.3, "Move Back To Mission", false},
        {11.8, "Move Back To Mission", false},
        {12.3, "Mission Will Be Failed In Few Seconds ", false},
        {29.7, "Mission Will Be Failed In Few Seconds ", false},
        {30.4, "Mission Failed ", true},
    };
    double outside = 0.15;
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.at);
        // Times in the table count from leaving the area, so only the difference is run: 5.8 -
        // 0.15 = 5.65 s for the first row.
        seconds(m.at - outside);
        outside = m.at;
        EXPECT_EQ(counter_val->text, m.text);
        EXPECT_EQ(Game_Manager::isFailed, m.failed);
    }
}

TEST_F(HeliBoundary, TimeOutsideAddsUpAcrossReentry) {
    build_area();
    place(kOutside);
    seconds(10.0);
    EXPECT_EQ(counter_val->text, "Move Back To Mission");
    const float after_first_leg = heli->boundry_alarming;

    place(kInside);
    seconds(5.0);
    EXPECT_FALSE(counter_val->enabled()) << "back inside hides the warning";
    EXPECT_EQ(heli->boundry_alarming, after_first_leg) << "but keeps the time spent outside";

    place(kOutside);
    // With the first 10 s this makes 29.4 s outside, about 294/60 = 4.9, just short of failure;
    // one more second takes it past 5.
    seconds(19.4);
    EXPECT_FALSE(Game_Manager::isFailed);
    seconds(1.0);
    EXPECT_TRUE(Game_Manager::isFailed) << "about 30 s outside in total";
    EXPECT_EQ(counter_val->text, "Mission Failed ");
}

TEST_F(HeliBoundary, ZeroRadiusCountsAnyDistanceAsOutside) {
    build({.start = {0.5f, 50.0f, 0.0f}, .surface = Surface::None});
    heli->boundry_val = 0;
    manager->isPlaying = false;
    seconds(0.5);
    EXPECT_GT(heli->boundry_alarming, 0.0f);
    EXPECT_TRUE(counter_val->enabled());

    // Standing exactly on the centre is inside, but with a zero radius the warning is never hidden.
    place({0.0f, 0.0f, 0.0f});
    const float before = heli->boundry_alarming;
    seconds(0.5);
    EXPECT_EQ(heli->boundry_alarming, before);
    EXPECT_TRUE(counter_val->enabled());
}

TEST_F(HeliBoundary, RouteZoneShowsTheAlertClearsTheCountAndResetsItOnLeaving) {
    build_area();
    td::SceneObject& route = zone("box_Trig");
    route.transform().set_position(position());
    frames(3);
    EXPECT_TRUE(heli->alert_for_route->active_self());
    EXPECT_EQ(played(kOutOfRoute), 1);
    EXPECT_EQ(counter_text->text, "") << "cleared at every physics step inside";

    // A fresh text proves that the clearing repeats while the aircraft stays inside, not just on
    // entry.
    counter_text->set_text("7");
    frames(3);
    EXPECT_EQ(counter_text->text, "");
    EXPECT_EQ(played(kOutOfRoute), 1) << "the sound is for entering only";

    heli->count_down = 3.0f;
    // 60 m along z is beyond the zone's 3 m half-width but within the 100 m radius, so the area
    // warning plays no part.
    place({0.0f, 50.0f, 60.0f});
    frames(3);
    EXPECT_FALSE(heli->alert_for_route->active_self());
    EXPECT_EQ(heli->count_down, 10.0f);
}

TEST_F(HeliBoundary, RouteCountDownFailsTheMissionWhenItRunsOut) {
    build_area();
    // Switched on by hand because the fixture starts it hidden, and the later check would
    // otherwise prove nothing.
    heli->alert_for_route->set_active(true);
    heli->count_down = 9.0f;
    heli->boundry_timer();
    EXPECT_EQ(counter_text->text, "09");
    EXPECT_FALSE(Game_Manager::isFailed);

    // Less than one frame (1/60 = 0.0167 s), so a single call runs it out, and the count must end
    // at exactly 0.
    heli->count_down = 0.01f;
    heli->boundry_timer();
    EXPECT_EQ(heli->count_down, 0.0f);
    EXPECT_FALSE(heli->alert_for_route->active_self());
    EXPECT_TRUE(Game_Manager::isFailed);
}

}  // namespace
}  // namespace game::heli_test
