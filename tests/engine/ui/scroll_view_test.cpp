// ScrollView motion: drags map pixels to positions, inertia decays by the deceleration rate per
// second, overscroll springs back, and fingers on the view drive it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/reflection.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "receiver.h"

namespace td::test {
namespace {

constexpr float kDt = 1.0f / 60;

class ScrollViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        register_ui_test_classes();
        auto& o = engine.world().create_object("Store");
        view = &o.add_component<ScrollView>();
        view->vertical = false;
        view->content_size = {3000, 400};
        view->viewport_size = {1000, 400};  // 2000 px of horizontal travel
    }
    Engine engine;
    ScrollView* view = nullptr;
};

TEST_F(ScrollViewTest, InertiaKeepsMovingWithVelocityDecayingByTheRatePerSecond) {
    view->set_normalized_position({0.2f, 0});
    view->velocity = {0.5f, 0};
    // The same decay worked out independently, frame by frame.
    double v = 0.5, p = 0.2;
    float previous_v = view->velocity.x;
    for (int i = 0; i < 60; ++i) {
        engine.frame(kDt);
        v *= std::pow(0.135, static_cast<double>(kDt));
        p += v * kDt;
        EXPECT_LT(view->velocity.x, previous_v);
        previous_v = view->velocity.x;
    }
    EXPECT_NEAR(view->velocity.x, 0.5 * 0.135, 1e-4);  // one second: one factor of the rate
    EXPECT_NEAR(view->horizontal_normalized_position, p, 1e-5);
    // It comes to rest instead of creeping forever.
    engine.run_frames(60 * 20, kDt);
    EXPECT_EQ(view->velocity.x, 0.0f);
    const float rest = view->horizontal_normalized_position;
    engine.run_frames(10, kDt);
    EXPECT_EQ(view->horizontal_normalized_position, rest);
}

TEST_F(ScrollViewTest, WithoutInertiaAReleasedViewStops) {
    view->inertia = false;
    view->set_normalized_position({0.4f, 0});
    view->velocity = {0.5f, 0};
    engine.run_frames(10, kDt);
    EXPECT_FLOAT_EQ(view->horizontal_normalized_position, 0.4f);
    EXPECT_EQ(view->velocity.x, 0.0f);
}

TEST_F(ScrollViewTest, ElasticityPullsAnOverscrollBackToTheEnd) {
    view->set_normalized_position({1.2f, 0});
    float previous = 1.2f;
    for (int i = 0; i < 6; ++i) {  // 0.1 s: one elasticity time
        engine.frame(kDt);
        EXPECT_LT(view->horizontal_normalized_position, previous);
        EXPECT_GE(view->horizontal_normalized_position, 1.0f);
        previous = view->horizontal_normalized_position;
    }
    // A critically damped return keeps (1 + 2) e^-2 of the overscroll after one smooth time.
    EXPECT_NEAR(view->horizontal_normalized_position - 1.0f, 0.2f * 3.0f * std::exp(-2.0f), 0.01f);
    engine.run_frames(60, kDt);
    EXPECT_EQ(view->horizontal_normalized_position, 1.0f);
    EXPECT_EQ(view->velocity.x, 0.0f);

    view->set_normalized_position({-0.3f, 0});
    engine.run_frames(60, kDt);
    EXPECT_EQ(view->horizontal_normalized_position, 0.0f);
}

TEST_F(ScrollViewTest, DragsFollowTheFingerWithResistancePastTheEnds) {
    view->set_normalized_position({0.5f, 0});
    view->begin_drag({500, 200});
    view->drag({300, 210});  // finger left: content left: further along
    EXPECT_FLOAT_EQ(view->horizontal_normalized_position, 0.6f);
    view->drag({900, 200});
    EXPECT_FLOAT_EQ(view->horizontal_normalized_position, 0.3f);
    EXPECT_FLOAT_EQ(view->vertical_normalized_position, 0.0f);  // vertical is off

    // 1500 px past the end shows only 1500 / (1 + 1500 / 1000) = 600 px of overscroll.
    view->drag({500 - 2500, 200});
    EXPECT_NEAR(view->horizontal_normalized_position, 1.0f + 600.0f / 2000.0f, 1e-5);
    view->end_drag();
    engine.run_frames(90, kDt);
    EXPECT_EQ(view->horizontal_normalized_position, 1.0f);

    // Grabbing it again mid-bounce continues without a jump.
    view->set_normalized_position({1.1f, 0});
    view->begin_drag({500, 200});
    view->drag({500, 200});
    EXPECT_NEAR(view->horizontal_normalized_position, 1.1f, 1e-5);
    view->end_drag();

    view->elasticity = 0;  // clamped instead
    view->set_normalized_position({0.9f, 0});
    view->begin_drag({500, 200});
    view->drag({-1500, 200});
    EXPECT_EQ(view->horizontal_normalized_position, 1.0f);
}

TEST_F(ScrollViewTest, ContentThatFitsDoesNotScroll) {
    view->content_size = {800, 400};
    view->set_normalized_position({0.0f, 0});
    view->begin_drag({500, 200});
    view->drag({100, 200});
    EXPECT_EQ(view->horizontal_normalized_position, 0.0f);
    EXPECT_EQ(view->scroll_range(), (Vec2{0, 0}));
}

TEST_F(ScrollViewTest, ReleaseVelocityIsTheRecentDragSpeed) {
    view->set_normalized_position({0.1f, 0});
    view->begin_drag({800, 200});
    for (int i = 1; i <= 40; ++i) {
        view->drag({800.0f - 10.0f * static_cast<float>(i), 200});  // 600 px/s leftwards
        engine.frame(kDt);
    }
    view->end_drag();
    EXPECT_NEAR(view->velocity.x, 600.0f / 2000.0f, 0.01f);
    const float at_release = view->horizontal_normalized_position;
    engine.frame(kDt);
    EXPECT_GT(view->horizontal_normalized_position, at_release);
}

TEST_F(ScrollViewTest, AFingerOnTheViewDragsIt) {
    auto& input = engine.add_system<Input>(std::make_unique<ScriptedInput>());
    engine.add_system<Canvas>();
    auto& script = *input.source_as<ScriptedInput>();
    view->object().add_component<RectTransform>().set_rect({100, 100, 1000, 400});
    view->viewport_size = {};  // taken from the rectangle
    view->set_vertical_position(0);

    view->set_horizontal_position(0.5f);
    script.touch_begin(3, {600, 300});
    engine.frame(kDt);
    EXPECT_TRUE(view->touched());
    EXPECT_FALSE(view->dragging());  // not until the finger moves past the threshold
    for (int i = 1; i <= 10; ++i) {
        script.touch_move(3, {600.0f - 20.0f * static_cast<float>(i), 300});
        engine.frame(kDt);
    }
    EXPECT_NEAR(view->horizontal_normalized_position, 0.5f + 200.0f / 2000.0f, 1e-5);
    script.touch_end(3);
    engine.frame(kDt);
    EXPECT_FALSE(view->dragging());
    const float released = view->horizontal_normalized_position;
    engine.run_frames(10, kDt);
    EXPECT_GT(view->horizontal_normalized_position, released);  // inertia carries on

    // A finger that starts outside does nothing.
    const float before = view->horizontal_normalized_position;
    engine.run_frames(600, kDt);
    const float rested = view->horizontal_normalized_position;
    EXPECT_GE(rested, before);
    script.touch_begin(0, {50, 300});
    script.touch_move(0, {10, 300});
    script.touch_end(0);
    engine.run_frames(4, kDt);
    EXPECT_EQ(view->horizontal_normalized_position, rested);
}

}  // namespace
}  // namespace td::test
