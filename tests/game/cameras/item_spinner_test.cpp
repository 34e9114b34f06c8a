// The item spinner: one finger that lands on something under the main camera and slides sideways
// spins the item about the world's vertical axis; two fingers, a miss or an ignored layer do not.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/cameras/rig.h"
#include "game/cameras/showcase_util.h"
#include "tests/game/ambient/ambient_fixture.h"

namespace game::test {
namespace {

// One physics step per frame.
constexpr float kStep = 0.02f;
const td::Vec2 kCentre{640.0f, 360.0f};

class ItemSpinner : public FlightTest {
  protected:
    void SetUp() override {
        FlightTest::SetUp();
        td::SceneObject& cam = make("Camera", {0.0f, 0.0f, -10.0f});
        cam.set_tag("MainCamera");
        camera = &cam.add_component<td::Camera>();
        item = &make("Item");
        item->transform().set_rotation(about(30.0f, {1, 0, 0}));  // tilted, so world up is not own up
        box = &item->add_component<td::BoxCollider>();
        box->size = {2.0f, 2.0f, 2.0f};
        spinner = &make("Spinner").add_component<rig>();
        spinner->targetItem = item;
        frame(kStep);
    }

    // A finger down at `at`, then slid sideways by `dx` a frame for `moves` frames, then lifted.
    void slide(td::Vec2 at, float dx, int moves) {
        touches->touch_begin(0, at);
        for (int i = 1; i <= moves; ++i)
            touches->touch_move(0, at + td::Vec2{dx * static_cast<float>(i), 0.0f});
        touches->touch_end(0);
        while (touches->pending() > 0) frame(kStep);
    }

    td::Camera* camera = nullptr;
    td::SceneObject* item = nullptr;
    td::BoxCollider* box = nullptr;
    rig* spinner = nullptr;
};

TEST_F(ItemSpinner, ScreenCentreRayRunsDownTheCameraAxis) {
    const showcase::Ray ray = showcase::screen_point_to_ray(*camera, kCentre, 1280, 720);
    EXPECT_TRUE(near_vec(ray.direction, {0.0f, 0.0f, 1.0f}, 1e-5f));
    EXPECT_TRUE(near_vec(ray.origin, {0.0f, 0.0f, -10.0f + camera->near_clip}, 1e-5f));
    // The top edge of the screen is half the field of view up.
    const showcase::Ray top = showcase::screen_point_to_ray(*camera, {640.0f, 720.0f}, 1280, 720);
    EXPECT_NEAR(std::atan2(top.direction.y, top.direction.z) * 180.0 / 3.14159265, 30.0, 1e-3);
}

TEST_F(ItemSpinner, ASlideOnTheItemSpinsItAboutTheWorldVertical) {
    EXPECT_EQ(spinner->layerMask, ~260);
    slide(kCentre, 5.0f, 4);
    EXPECT_TRUE(
        same_rotation(item->transform().rotation(), about(20.0f, {0, 1, 0}) * about(30.0f, {1, 0, 0})));
    EXPECT_TRUE(spinner->wasRotating);
    EXPECT_EQ(spinner->hit().object, item);

    spinner->rotationRate = 2.0f;
    touches->touch_begin(0, kCentre);
    frame(kStep);
    EXPECT_FALSE(spinner->wasRotating) << "a new touch starts not rotating";
    touches->touch_move(0, kCentre + td::Vec2{-10.0f, 0.0f});
    touches->touch_end(0);
    while (touches->pending() > 0) frame(kStep);
    EXPECT_TRUE(
        same_rotation(item->transform().rotation(), about(0.0f, {0, 1, 0}) * about(30.0f, {1, 0, 0})));
}

TEST_F(ItemSpinner, TwoFingersDoNotSpin) {
    touches->touch_begin(0, kCentre);
    touches->touch_begin(1, {100.0f, 100.0f});
    frame(kStep);
    touches->touch_move(0, kCentre + td::Vec2{20.0f, 0.0f});
    frame(kStep);
    EXPECT_TRUE(same_rotation(item->transform().rotation(), about(30.0f, {1, 0, 0})));
    EXPECT_FALSE(spinner->wasRotating);
}

TEST_F(ItemSpinner, AMissOrAnIgnoredLayerDoesNotSpin) {
    slide({20.0f, 20.0f}, 5.0f, 3);
    EXPECT_TRUE(same_rotation(item->transform().rotation(), about(30.0f, {1, 0, 0})));

    item->set_layer(8);
    slide(kCentre, 5.0f, 3);
    EXPECT_TRUE(same_rotation(item->transform().rotation(), about(30.0f, {1, 0, 0})));
    EXPECT_FALSE(spinner->wasRotating);
}

TEST_F(ItemSpinner, TheItemIsBeyondReach) {
    item->transform().set_position({0.0f, 0.0f, 45.0f});
    slide(kCentre, 5.0f, 3);
    EXPECT_TRUE(same_rotation(item->transform().rotation(), about(30.0f, {1, 0, 0})));
}

}  // namespace
}  // namespace game::test
