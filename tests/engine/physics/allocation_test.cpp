// Steady-state physics allocates nothing: a body resting on the ground, a body staying inside a
// trigger zone, and ray casts, over 100 fixed steps through the full frame loop.
#include "physics_fixture.h"
#include "tests/support/alloc_counter.h"

namespace td::test {
namespace {

using PhysicsAllocation = PhysicsTest;

TEST_F(PhysicsAllocation, SteadyStepsAllocateNothing) {
    ground();
    SceneObject& crate = make("Crate", {0.0f, 0.5f, 0.0f});
    box(crate, {1, 1, 1});
    body(crate);
    Recorder& crate_log = recorder(crate);
    SceneObject& zone = make("Zone", {5.0f, 1.0f, 0.0f});
    box(zone, {4, 2, 4}, true);
    Recorder& zone_log = recorder(zone);
    SceneObject& visitor = make("Visitor", {5.0f, 1.0f, 0.0f});
    sphere(visitor, 0.5f);
    body(visitor, false, true);
    for (int i = 0; i < 40; ++i)
        box(make("Building", {-30.0f + 3.0f * static_cast<float>(i), 0.0f, 30.0f}), {2, 6, 2});
    engine.run_frames(60, 0.02f);
    ASSERT_EQ(crate_log.count(Hook::Collision), 1);
    const int stays_before = zone_log.count(Hook::Stay);
    ASSERT_GT(stays_before, 0);

    float seen = 0.0f;
    long allocations = 0;
    {
        AllocationCounter counter;
        for (int i = 0; i < 100; ++i) {
            engine.frame(0.02f);
            if (auto hit = physics.raycast({0.0f, 5.0f, 0.0f}, Vec3::down())) seen += hit->distance;
        }
        allocations = counter.allocations();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(zone_log.count(Hook::Stay), stays_before + 100);
    EXPECT_EQ(crate_log.count(Hook::Collision), 1);
    EXPECT_NEAR(seen, 100 * 4.0f, 1e-2f);  // the crate's top, every time
}

}  // namespace
}  // namespace td::test
