// The sea plane follows its target across the ground plane and is drawn only while the target is
// far from the centre, checked once a second; and the joystick-steered toy.
#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/render/renderers.h"
#include "game/ambient/SmoothFollow2D.h"
#include "game/ambient/staring_rotation.h"
#include "game/flight/Aircraft_Handle.h"
#include "tests/game/ambient/ambient_fixture.h"

namespace game::test {
namespace {

// Runs two scene behaviours through simulated frames and checks what they leave on transforms and
// renderers. The first fixture builds a plane with one renderer on itself and one on a child, and
// wires the follower to a target and a centre object; its tests move or remove the target, advance
// the clock and read the result. The second steers a toy from a static stick position, which the
// test writes before the toy is stepped or called.
class SeaPlane : public FlightTest {
  protected:
    void SetUp() override {
        FlightTest::SetUp();
        centre = &make("Centre");
        target = &make("Target", {100.0f, 40.0f, -50.0f});
        plane = &make("SeaPlane", {0.0f, 3.0f, 0.0f});
        body = &plane->add_component<td::MeshRenderer>();
        wing = &make("Wing", {0.0f, 3.0f, 0.0f}, plane).add_component<td::MeshRenderer>();
        follow = &plane->add_component<SmoothFollow2D>();
        follow->target = target;
        follow->centerObject = centre;
    }

    void put_target_at(float distance_from_centre) {
        target->transform().set_position({distance_from_centre, 0.0f, 0.0f});
    }

    td::SceneObject* centre = nullptr;
    td::SceneObject* target = nullptr;
    td::SceneObject* plane = nullptr;
    td::MeshRenderer* body = nullptr;
    td::MeshRenderer* wing = nullptr;
    SmoothFollow2D* follow = nullptr;
};

TEST_F(SeaPlane, GlidesToTheTargetInXAndZKeepingItsHeight) {
    run_for(0.3);
    const td::Vec3 early = plane->transform().position();
    // Bounds on both sides catch a glide in progress: after 0.3 s the plane has left x = 0 but has
    // not jumped to x = 100.
    EXPECT_GT(early.x, 10.0f);
    EXPECT_LT(early.x, 100.0f);
    EXPECT_LT(early.z, -5.0f);
    run_for(5.0);
    // The target sits at y = 40, yet the expected y is the plane's own 3.
    EXPECT_TRUE(near_vec(plane->transform().position(), {100.0f, 3.0f, -50.0f}, 0.05f));
    // The fixture never sets meshObj, so the component has to find the renderer on its own object.
    EXPECT_EQ(follow->meshObj, body);
}

TEST_F(SeaPlane, DrawnOnlyFartherThanTheLimitFromTheNextCheckOn) {
    put_target_at(800.0f);
    frame();
    const double started = engine->time().time;
    run_until(started + 1.0 + 0.01);
    EXPECT_FALSE(body->enabled()) << "exactly at the limit is not beyond it";
    EXPECT_FALSE(wing->enabled());

    // Half a unit past the limit of 800 is enough, but only the next check, about 2 s after the
    // start, may act on it; 1.95 and 2.05 lie on either side.
    put_target_at(800.5f);
    run_until(started + 1.95);
    EXPECT_FALSE(body->enabled()) << "no check has run since the target crossed";
    run_until(started + 2.05);
    EXPECT_TRUE(body->enabled());
    EXPECT_TRUE(wing->enabled()) << "the parts of the model come and go with it";

    put_target_at(10.0f);
    run_until(started + 3.05);
    EXPECT_FALSE(body->enabled());
}

TEST_F(SeaPlane, APartDestroyedMeanwhileIsSkipped) {
    put_target_at(900.0f);
    frame();
    // One frame has run and the first check is still to come, so the part vanishes between the
    // two.
    world().destroy(wing->object());
    run_for(1.1);
    EXPECT_TRUE(body->enabled());
}

TEST_F(SeaPlane, WithoutATargetNothingMovesOrChanges) {
    follow->target = nullptr;
    run_for(2.5);
    EXPECT_TRUE(near_vec(plane->transform().position(), {0.0f, 3.0f, 0.0f}, 0.0f));
    EXPECT_TRUE(body->enabled());
}

class Steering : public FlightTest {};

TEST_F(Steering, MovementFollowsTheStickOnlyWhenCalled) {
    td::SceneObject& toy = make("Toy", {0.0f, 0.0f, 0.0f});
    auto& s = toy.add_component<staring_rotation>();
    Aircraft_Handle::position = {30.0f, 2.0f};
    frames(5);
    EXPECT_TRUE(near_vec(toy.transform().position(), {}, 0.0f));
    EXPECT_TRUE(same_rotation(toy.transform().rotation(), td::Quat::identity(), 1e-7f));

    Aircraft_Handle::position = {-90.0f, 2.0f};
    s.staring_movement();  // turns +90 about z, which leaves z forward: the move is straight ahead
    EXPECT_TRUE(same_rotation(toy.transform().rotation(), about(90.0f, {0, 0, 1})));
    EXPECT_TRUE(near_vec(toy.transform().position(), {0.0f, 0.0f, 2.0f}));

    // Bound by name, as an animation or interface event would call it.
    toy.transform().set_rotation(about(90.0f, {0, 1, 0}));
    toy.transform().set_position({});
    Aircraft_Handle::position = {0.0f, 1.0f};
    const td::OpInfo* op = s.class_info().find_op("staring_movement");
    ASSERT_NE(op, nullptr);
    op->invoke(s, td::Arg::none());
    // A quarter turn about y points forward along x; stick x = 0 adds no turn and stick y = 1
    // moves one unit.
    EXPECT_TRUE(near_vec(toy.transform().position(), {1.0f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace game::test
