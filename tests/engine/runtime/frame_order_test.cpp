// Pins the order of one frame: start, the physics steps the time owes, update, delayed calls,
// routines, late update, gui, destroys. Also pins how the clocks behave at time scale 0 and 0.5.
#include <gtest/gtest.h>

#include "../core/probe.h"

namespace td::test {
namespace {

using Entries = std::vector<std::string>;

class FrameOrder : public ::testing::Test {
  protected:
    void SetUp() override {
        register_probe();
        Probe::log = &log;
    }
    void TearDown() override { Probe::log = nullptr; }
    HookLog log;
    Engine engine;
};

TEST_F(FrameOrder, OneFrameRunsHooksCallsAndRoutinesInOrder) {
    auto& o = engine.world().create_object("o");
    auto& p = o.add_component<Probe>();
    p.label = "p";
    log.clear();
    engine.frame(0.001f);  // start happens here; physics owes nothing yet
    ASSERT_EQ(log.entries.front(), "p.start");
    p.start_routine(p.blink());  // blink0 now, blink1 next frame
    p.invoke("tick", 0.0f);
    log.clear();
    // 0.001 s owed from before + 0.05 s at a 0.02 s step: two steps.
    engine.time().fixed_delta_time = 0.02f;
    engine.frame(0.05f);
    engine.world().destroy(o);
    engine.frame(0.001f);
    EXPECT_EQ(log.entries, (Entries{"p.physics", "p.physics", "p.update", "p.tick", "p.blink1", "p.late",
                                    "p.gui", "p.update", "p.late", "p.gui", "p.disable", "p.destroy"}));
}

TEST_F(FrameOrder, TimeScaleZeroFreezesGameTimeAndPhysicsButFramesRun) {
    auto& o = engine.world().create_object("o");
    auto& p = o.add_component<Probe>();
    engine.frame(1.0f / 60);
    p.invoke("ping", 0.5f);
    engine.time().time_scale = 0.0f;
    log.clear();
    engine.run_frames(120, 1.0f / 60);
    EXPECT_EQ(p.pings, 0);
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "probe.physics"), 0);
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "probe.update"), 120);
    engine.time().time_scale = 0.5f;
    engine.run_frames(59, 1.0f / 60);  // 59/120 s of game time: still short of 0.5
    EXPECT_EQ(p.pings, 0);
    engine.run_frames(2, 1.0f / 60);  // 61/120 s: due
    EXPECT_EQ(p.pings, 1);
}

TEST_F(FrameOrder, RepeatingCallsRunOnPeriodAndStopWhenCancelled) {
    auto& o = engine.world().create_object("o");
    auto& p = o.add_component<Probe>();
    engine.frame(0.01f);
    ASSERT_TRUE(p.invoke_repeating("ping", 0.1f, 0.1f));
    EXPECT_FALSE(p.invoke("no_such_op", 0.0f));  // an unknown name schedules nothing
    engine.run_frames(50, 0.01f);                // 0.5 s: due at 0.11, 0.21, ..., 0.51
    EXPECT_EQ(p.pings, 4);
    engine.run_frames(1, 0.01f);
    EXPECT_EQ(p.pings, 5);
    p.cancel_invoke();
    engine.run_frames(100, 0.01f);
    EXPECT_EQ(p.pings, 5);
}

TEST_F(FrameOrder, DelayedCallsKeepRunningOnInactiveObjects) {
    auto& o = engine.world().create_object("o");
    auto& p = o.add_component<Probe>();
    engine.frame(0.01f);
    p.invoke("ping", 0.05f);
    o.set_active(false);
    engine.run_frames(10, 0.01f);
    EXPECT_EQ(p.pings, 1);
}

TEST_F(FrameOrder, RoutineWaitsCountGameTime) {
    auto& o = engine.world().create_object("o");
    auto& p = o.add_component<Probe>();
    p.label = "p";
    engine.frame(0.01f);
    p.start_routine(p.blink());
    engine.frame(0.01f);  // blink1, then waits 0.5 s of game time
    log.clear();
    engine.time().time_scale = 0.5f;
    engine.run_frames(99, 0.01f);  // 0.495 s game
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "p.blink2"), 0);
    engine.run_frames(2, 0.01f);
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "p.blink2"), 1);
}

TEST_F(FrameOrder, StoppingRoutinesOfAComponentLeavesOthersRunning) {
    auto& a = engine.world().create_object("a").add_component<Probe>();
    auto& b = engine.world().create_object("b").add_component<Probe>();
    a.label = "a";
    b.label = "b";
    engine.frame(0.01f);
    a.start_routine(a.blink());
    b.start_routine(b.blink());
    a.stop_all_routines();
    log.clear();
    engine.frame(0.01f);
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "a.blink1"), 0);
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "b.blink1"), 1);
}

// Systems take each frame step they have a hook of their own for, in the order they were added,
// whether the hook is their class's or inherited from a system class above it; a system with no
// hooks of its own takes none. A component's hooks run between, as the frame order places them.
std::vector<std::string>* system_log = nullptr;
struct Begins : EngineSystem {
    void begin_frame(Engine&) override { system_log->push_back("begin"); }
};
struct BeginsTooAndEnds : Begins {
    void end_frame(Engine&) override { system_log->push_back("end"); }
};
struct Steps : EngineSystem {
    void fixed_step(Engine&, float) override { system_log->push_back("step"); }
    void after_late_update(Engine&) override { system_log->push_back("after_late"); }
};
struct Draws : EngineSystem {
    void before_gui(Engine&) override { system_log->push_back("gui"); }
    void begin_frame(Engine&) override { system_log->push_back("begin2"); }
};
struct Quiet : EngineSystem {};

TEST(FrameSystems, EachStepCallsTheSystemsWithThatHookInTheOrderAdded) {
    std::vector<std::string> entries;
    system_log = &entries;
    Engine engine;
    engine.add_system<Quiet>();
    engine.add_system<BeginsTooAndEnds>();
    engine.add_system<Steps>();
    engine.add_system<Draws>();
    engine.add_system<Begins>();
    engine.time().fixed_delta_time = 0.02f;
    engine.frame(0.021f);
    system_log = nullptr;
    EXPECT_EQ(entries,
              (std::vector<std::string>{"begin", "begin2", "begin", "step", "after_late", "gui", "end"}));
}

}  // namespace
}  // namespace td::test
