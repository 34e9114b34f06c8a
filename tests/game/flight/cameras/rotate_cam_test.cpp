// The swipe view selector: which swipe picks which view, the home view, the reverse-then-forward
// change between views and the locks while a change runs.
#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "game/flight/cameras/rotate_cam.h"
#include "tests/game/flight/flight_fixture.h"

namespace game::test {
namespace {

constexpr const char* kLeft = "camera_rot_left";
constexpr const char* kUp = "camera_rot_up";
constexpr const char* kRight = "camera_rot_right";
constexpr const char* kDown = "camera_rot_down";

class CamerasRotateCam : public FlightTest {
  protected:
    void SetUp() override {
        FlightTest::SetUp();
        td::SceneObject& cam = make("ViewCamera");
        anim = &cam.add_component<td::AnimationPlayer>();
        anim->play_automatically = false;
        for (const char* clip : {kLeft, kUp, kRight, kDown}) anim->add_clip(clip, 2.0f);
        selector = &make("ViewSelector").add_component<rotate_cam>();
        selector->camera_obj = &cam;
        frame();
    }

    // A finger put down at `from`, moved by `by` and lifted, one step a frame.
    void swipe(td::Vec2 by, td::Vec2 from = {600.0f, 300.0f}) {
        touches->touch_begin(0, from);
        if (by != td::Vec2{0.0f, 0.0f}) touches->touch_move(0, from + by);
        touches->touch_end(0);
        while (touches->pending() > 0) frame();  // the last frame delivers the end and selects
    }

    bool flags_are(bool l, bool u, bool r, bool d) const {
        return selector->left == l && selector->up == u && selector->right == r && selector->down == d;
    }
    bool playing(const char* clip) const { return anim->is_playing(clip); }
    bool none_playing() const { return !anim->is_playing(); }

    td::AnimationPlayer* anim = nullptr;
    rotate_cam* selector = nullptr;
};

struct SwipeCase {
    const char* name;
    td::Vec2 by;
    const char* clip;  // null: nothing selected
    friend void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }
};

class SwipeFromHome : public CamerasRotateCam, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeFromHome, SelectsItsView) {
    const SwipeCase& tc = GetParam();
    swipe(tc.by);
    if (!tc.clip) {
        EXPECT_TRUE(none_playing());
        EXPECT_TRUE(flags_are(true, true, true, true));
        return;
    }
    EXPECT_TRUE(playing(tc.clip));
    EXPECT_FLOAT_EQ(anim->speed(tc.clip), 1.0f);
    EXPECT_TRUE(flags_are(false, false, false, false));
    for (const char* other : {kLeft, kUp, kRight, kDown}) {
        if (std::string_view(other) != tc.clip) {
            EXPECT_FALSE(playing(other)) << other;
        }
    }
}

// Swipe vectors are where the finger went: moving left by more than 80 px picks left, moving right
// by more than 80 px picks right unless the finger also rose by 80 px or more; everything else is up.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwipeFromHome,
    ::testing::Values(SwipeCase{"left_100", {-100.0f, 0.0f}, kLeft},
                      SwipeCase{"left_81", {-81.0f, 30.0f}, kLeft},
                      SwipeCase{"left_80_is_not_enough", {-80.0f, 0.0f}, kUp},
                      SwipeCase{"tap", {0.0f, 0.0f}, kUp}, SwipeCase{"mostly_vertical", {40.0f, 200.0f}, kUp},
                      SwipeCase{"right_100", {100.0f, 0.0f}, kRight},
                      SwipeCase{"right_and_down", {100.0f, -100.0f}, kRight},
                      SwipeCase{"right_and_up_selects_nothing", {100.0f, 100.0f}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CamerasRotateCam, LeftThenLeftAgainThenTapGoesBackThroughHomeToUp) {
    swipe({-100.0f, 0.0f});
    const double selected = engine->time().time;
    EXPECT_TRUE(playing(kLeft));
    EXPECT_TRUE(flags_are(false, false, false, false));

    // Settles 2.51 s after the selection: left is the view now and cannot be picked again.
    run_until(selected + 2.49);
    EXPECT_TRUE(flags_are(false, false, false, false));
    run_until(selected + 2.53);
    EXPECT_TRUE(flags_are(false, true, true, true));
    EXPECT_FALSE(playing(kLeft));  // the 2 s clip has finished

    swipe({-100.0f, 0.0f});
    EXPECT_TRUE(none_playing());
    EXPECT_TRUE(flags_are(false, true, true, true));

    // A tap asks for up: left runs backwards from its end at once, up follows 2.5 s later.
    swipe({0.0f, 0.0f});
    const double tapped = engine->time().time;
    EXPECT_TRUE(playing(kLeft));
    EXPECT_FLOAT_EQ(anim->speed(kLeft), -1.0f);
    EXPECT_GT(anim->time(kLeft), 2.0f - 0.05f);
    EXPECT_FALSE(playing(kUp));
    EXPECT_TRUE(flags_are(false, false, false, false));

    run_until(tapped + 2.48);
    EXPECT_FALSE(playing(kUp));
    run_until(tapped + 2.52);
    EXPECT_TRUE(playing(kUp));
    EXPECT_FLOAT_EQ(anim->speed(kUp), 1.0f);
    EXPECT_FALSE(playing(kLeft));  // back home before up starts
    EXPECT_TRUE(flags_are(false, false, false, false));

    // Settled 5.1 s after the tap: up is the view.
    run_until(tapped + 5.08);
    EXPECT_TRUE(flags_are(false, false, false, false));
    run_until(tapped + 5.12);
    EXPECT_TRUE(flags_are(true, false, true, true));
}

TEST_F(CamerasRotateCam, SwipesDuringAChangeAreIgnored) {
    swipe({-100.0f, 0.0f});
    run_for(0.5);
    swipe({100.0f, 0.0f});
    EXPECT_FALSE(playing(kRight));
    run_for(2.5);
    EXPECT_TRUE(flags_are(false, true, true, true));
}

TEST_F(CamerasRotateCam, DownComesOnlyFromItsButtonAndReversesTheViewInForce) {
    swipe({100.0f, 0.0f});  // right
    run_for(2.6);
    ASSERT_TRUE(flags_are(true, true, false, true));

    static const td::NameId call_down = td::NameId::intern("call_down");
    const td::OpInfo* op = selector->class_info().find_op(call_down);
    ASSERT_NE(op, nullptr);
    op->invoke(*selector, td::Arg::none());
    EXPECT_TRUE(playing(kRight));
    EXPECT_FLOAT_EQ(anim->speed(kRight), -1.0f);
    run_for(2.55);
    EXPECT_TRUE(playing(kDown));
    run_for(2.6);
    EXPECT_TRUE(flags_are(true, true, true, false));
}

TEST_F(CamerasRotateCam, HomeSelectionRestoresForwardSpeedOfEveryClip) {
    for (const char* clip : {kLeft, kUp, kRight, kDown}) anim->set_speed(clip, -1.0f);
    swipe({0.0f, 0.0f});
    for (const char* clip : {kLeft, kUp, kRight, kDown}) EXPECT_FLOAT_EQ(anim->speed(clip), 1.0f) << clip;
}

TEST_F(CamerasRotateCam, SetFalseLocksEveryDirection) {
    selector->set_false();
    swipe({-100.0f, 0.0f});
    swipe({0.0f, 0.0f});
    EXPECT_TRUE(none_playing());
    EXPECT_TRUE(flags_are(false, false, false, false));
}

}  // namespace
}  // namespace game::test
