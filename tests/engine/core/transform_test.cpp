// World positions and rotations through the parent chain, including after the parent, a
// grandparent or the parent link itself changes (the world values are cached).
#include <gtest/gtest.h>

#include "engine/runtime/engine.h"

namespace td::test {
namespace {

constexpr float kEps = 1e-4f;

TEST(Transform, WorldValuesFollowEveryChangeUpTheChain) {
    World world;
    auto& grand = world.create_object("grand");
    auto& parent = world.create_object("parent", &grand);
    auto& child = world.create_object("child", &parent);
    parent.transform().set_local_position({0, 0, 10});
    child.transform().set_local_position({0, 0, 1});
    EXPECT_TRUE(approx_equal(child.transform().position(), Vec3{0, 0, 11}, kEps));

    grand.transform().set_local_euler_angles({0, 90, 0});  // turn right: +z becomes +x
    EXPECT_TRUE(approx_equal(child.transform().position(), Vec3{11, 0, 0}, kEps));
    EXPECT_TRUE(approx_equal(child.transform().forward(), Vec3{1, 0, 0}, kEps));

    grand.transform().set_local_scale({2, 2, 2});
    EXPECT_TRUE(approx_equal(child.transform().position(), Vec3{22, 0, 0}, kEps));
    EXPECT_TRUE(approx_equal(child.transform().lossy_scale(), Vec3{2, 2, 2}, kEps));

    child.transform().set_position({1, 2, 3});  // a world setter writes the local value through the chain
    EXPECT_TRUE(approx_equal(child.transform().position(), Vec3{1, 2, 3}, kEps));

    child.set_parent(nullptr, true);  // leaving the chain keeps the world place
    EXPECT_TRUE(approx_equal(child.transform().position(), Vec3{1, 2, 3}, kEps));
    grand.transform().set_local_position({100, 0, 0});
    EXPECT_TRUE(approx_equal(child.transform().position(), Vec3{1, 2, 3}, kEps));

    child.set_parent(&parent, false);  // joining without keeping: the local value now reads in the parent
    EXPECT_TRUE(
        approx_equal(child.transform().position(), parent.transform().transform_point({1, 2, 3}), kEps));
}

TEST(Transform, TranslateAndRotateInOwnOrWorldSpace) {
    World world;
    auto& o = world.create_object("o");
    o.transform().set_euler_angles({0, 90, 0});
    o.transform().translate({0, 0, 5});  // own forward is world +x
    EXPECT_TRUE(approx_equal(o.transform().position(), Vec3{5, 0, 0}, kEps));
    o.transform().translate({0, 0, 5}, Space::World);
    EXPECT_TRUE(approx_equal(o.transform().position(), Vec3{5, 0, 5}, kEps));
    o.transform().rotate({30, 0, 0});  // pitch about its own right axis: nose down
    EXPECT_LT(o.transform().forward().y, -0.49f);
    o.transform().look_at(o.transform().position() + Vec3{0, 0, 1});
    EXPECT_TRUE(approx_equal(o.transform().forward(), Vec3{0, 0, 1}, kEps));
}

}  // namespace
}  // namespace td::test
