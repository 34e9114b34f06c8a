// A steady frame allocates nothing: updates, a repeating delayed call per component, a routine
// waiting on game time, and a store read each frame.
#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/runtime/engine.h"
#include "tests/support/alloc_counter.h"

namespace td::test {
namespace {

// Fifty movers run an update that reads the store, a repeating call and an endless routine, and a
// counter opened after a warm-up must see no allocation in the next 100 frames.
class SteadyMover : public GameComponent {
  public:
    int ticks = 0;
    int reads = 0;
    static void describe(ClassBuilder<SteadyMover>& c) {
        c.op<&SteadyMover::tick>("tick");
        c.op<&SteadyMover::loop>("loop");
    }
    void update() override {
        transform().translate({0.0f, 0.0f, 0.01f});
        reads += engine().store().get_int("health_Index") > 0 ? 1 : 0;
    }
    void tick() { ++ticks; }
    Routine loop() {
        for (;;) co_await seconds(0.1f);
    }
};

TEST(SteadyFrame, AllocatesNothing) {
    ClassRegistry::global().add<SteadyMover>("SteadyMover");
    Engine engine;
    engine.store().set_int("health_Index", 40000);
    std::vector<SteadyMover*> movers;
    for (int i = 0; i < 50; ++i) {
        auto& o = engine.world().create_object("mover" + std::to_string(i));
        auto& m = o.add_component<SteadyMover>();
        m.invoke_repeating("tick", 0.0f, 0.05f);
        m.start_routine(m.loop());
        movers.push_back(&m);
    }
    // Ten frames run before the counter exists, so one-time allocations of the first frames are
    // not counted.
    engine.run_frames(10, 1.0f / 60.0f);
    AllocationCounter counter;
    engine.run_frames(100, 1.0f / 60.0f);
    EXPECT_EQ(counter.allocations(), 0);
    // 110 frames of 1/60 s make about 1.83 s, some 36 periods of 0.05 s, so 30 leaves slack. Reads
    // below go up by one per frame, warm-up included.
    EXPECT_GT(movers[0]->ticks, 30);
    EXPECT_EQ(movers[0]->reads, 110);
}

}  // namespace
}  // namespace td::test
