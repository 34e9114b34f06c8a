// Lifecycle rules of objects and components: load at first activation, start before the first
// update, disable and routine stop on deactivation, deferred and immediate destroy, broadcasts.
#include <gtest/gtest.h>

#include "engine/core/delayed_calls.h"
#include "engine/core/routine_runner.h"
#include "probe.h"

namespace td::test {
namespace {

using Entries = std::vector<std::string>;

// The fixture gives each test its own engine and one shared log that the probes' hooks append to.
// A test acts on the world, then compares take() with an exact list, so order, duplicates and
// unexpected hooks all count. Probe::log is static, so SetUp must point it at this fixture's log
// before a test adds a probe, and TearDown nulls it before the engine and the log are destroyed.
class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override {
        register_probe();
        Probe::log = &log;
    }
    void TearDown() override { Probe::log = nullptr; }

    // The label is set only after add_component returns. On an active object outside a build the
    // load and enable hooks have already run by then, so tests either build between begin_build
    // and end_build or discard those entries with take().
    Probe& probe_on(SceneObject& o, const std::string& label) {
        auto& p = o.add_component<Probe>();
        p.label = label;
        return p;
    }
    // Entries since the last call.
    Entries take() {
        // Copy before clearing, so that each check sees only what happened since the previous one.
        Entries e = log.entries;
        log.clear();
        return e;
    }

    HookLog log;
    Engine engine;
    static constexpr float kDt = 1.0f / 60.0f;
};

TEST_F(Lifecycle, HiddenObjectLoadsAtFirstActivationEvenWhenDisabled) {
    World& w = engine.world();
    w.begin_build();
    auto& hidden = w.create_object("hidden");
    hidden.set_active(false);
    auto& p = hidden.add_component<Probe>();
    p.label = "p";
    // Disabling the component as well as its object separates the two conditions: activating the
    // object is enough for load, while enable and start also need the component enabled.
    p.set_enabled(false);
    w.end_build();
    engine.frame(kDt);
    EXPECT_EQ(take(), Entries{});

    hidden.set_active(true);
    EXPECT_EQ(take(), Entries{"p.load"});  // disabled: no enable, no start
    p.set_enabled(true);
    EXPECT_EQ(take(), Entries{"p.enable"});
    engine.frame(kDt);
    // Start is not part of enabling; it waits for the next frame, where it comes ahead of even the
    // physics hook.
    EXPECT_EQ(take(), (Entries{"p.start", "p.physics", "p.update", "p.late", "p.gui"}));
    hidden.set_active(false);
    hidden.set_active(true);
    EXPECT_EQ(take(), (Entries{"p.disable", "p.enable"}));  // load and start run once only
}

TEST_F(Lifecycle, StartRunsOnceBeforeFirstUpdateAndAllStartsPrecedeUpdates) {
    World& w = engine.world();
    w.begin_build();
    auto& a = w.create_object("a");
    auto& b = w.create_object("b");
    probe_on(a, "a");
    probe_on(b, "b");
    w.end_build();
    // Ending the build finishes load and enable for one object before it turns to the next, rather
    // than loading all of them first.
    EXPECT_EQ(take(), (Entries{"a.load", "a.enable", "b.load", "b.enable"}));
    engine.time().fixed_delta_time = 1.0f;  // keep physics out of this frame
    engine.frame(kDt);
    EXPECT_EQ(take(),
              (Entries{"a.start", "b.start", "a.update", "b.update", "a.late", "b.late", "a.gui", "b.gui"}));
    engine.frame(kDt);
    EXPECT_EQ(take(), (Entries{"a.update", "b.update", "a.late", "b.late", "a.gui", "b.gui"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateJoinsNextFrame) {
    class Spawner : public GameComponent {
      public:
        bool done = false;
        void update() override {
            if (done) return;
            // Without this flag every frame would add another probe, and the second frame's
            // expected list would no longer hold.
            done = true;
            object().add_component<Probe>();  // hooks run inside the add, before a label is set
        }
    };
    ClassRegistry::global().add<Spawner>("LifecycleSpawner");
    engine.time().fixed_delta_time = 1.0f;
    auto& o = engine.world().create_object("o");
    o.add_component<Spawner>();
    engine.frame(kDt);
    // Load and enable happen inside the add, but a component added in mid-update gets no start,
    // update, late or gui until the following frame.
    EXPECT_EQ(take(), (Entries{"probe.load", "probe.enable"}));
    engine.frame(kDt);
    EXPECT_EQ(take(), (Entries{"probe.start", "probe.update", "probe.late", "probe.gui"}));
}

TEST_F(Lifecycle, DeactivatingParentDisablesChildrenAndStopsTheirRoutines) {
    World& w = engine.world();
    auto& parent = w.create_object("parent");
    auto& child = w.create_object("child", &parent);
    auto& p = probe_on(child, "c");
    engine.frame(kDt);
    take();
    p.start_routine(p.blink());
    EXPECT_EQ(take(), Entries{"c.blink0"});  // runs to its first wait at once
    EXPECT_EQ(engine.routines().running(p.handle()), 1u);
    parent.set_active(false);
    EXPECT_EQ(take(), Entries{"c.disable"});
    EXPECT_FALSE(child.active_in_hierarchy());
    // Deactivating the parent leaves the child's own flag set, which is why reactivating the
    // parent alone brings the child back.
    EXPECT_TRUE(child.active_self());
    EXPECT_EQ(engine.routines().running(p.handle()), 0u);
    parent.set_active(true);
    engine.run_frames(60, kDt);
    // rfind with position 0 matches only at the start of the string: "c.blink1" would give 0 and
    // fail, while "c.enable" gives npos and passes. The other hooks of the reactivated probe are
    // therefore allowed here.
    for (auto& e : take()) EXPECT_NE(e.rfind("c.blink", 0), 0u) << e;  // the routine is gone for good
}

TEST_F(Lifecycle, DestroyIsDeferredToFrameEndAndImmediateDestroyIsNot) {
    World& w = engine.world();
    auto& a = w.create_object("a");
    auto& b = w.create_object("b");
    probe_on(a, "a");
    probe_on(b, "b");
    engine.time().fixed_delta_time = 1.0f;
    engine.frame(kDt);
    take();

    class Killer : public GameComponent {
      public:
        SceneObject* victim = nullptr;
        void update() override {
            if (victim) world().destroy(*victim);
            // Cleared so that later frames do not ask again to destroy an object that is already
            // gone.
            victim = nullptr;
        }
    };
    ClassRegistry::global().add<Killer>("LifecycleKiller");
    auto& k = w.create_object("k").add_component<Killer>();
    engine.frame(kDt);  // killer joins
    take();
    k.victim = &a;
    engine.frame(kDt);
    // a still gets its late and gui hooks this frame, then goes at the end of it.
    EXPECT_EQ(take(), (Entries{"a.update", "b.update", "a.late", "b.late", "a.gui", "b.gui", "a.disable",
                               "a.destroy"}));
    EXPECT_EQ(w.find_any("a"), nullptr);

    w.destroy_immediate(b);
    // Both hooks have run by the time the call returns, with no frame in between.
    EXPECT_EQ(take(), (Entries{"b.disable", "b.destroy"}));
    EXPECT_EQ(w.find_any("b"), nullptr);
    engine.frame(kDt);
    EXPECT_EQ(take(), Entries{});
}

TEST_F(Lifecycle, DelayedCallOfDestroyedComponentIsDroppedSilently) {
    auto& o = engine.world().create_object("o");
    auto& p = probe_on(o, "p");
    EXPECT_TRUE(p.invoke("ping", 0.1f));
    engine.world().destroy_immediate(o);
    take();
    // Thirty frames are 0.5 s, well past the 0.1 s delay, so a call that was still alive would
    // have logged its ping.
    engine.run_frames(30, kDt);
    EXPECT_EQ(take(), Entries{});
}

TEST_F(Lifecycle, BroadcastReachesActiveSubtreeDepthFirstWithoutRequiringReceivers) {
    World& w = engine.world();
    auto& root = w.create_object("root");
    auto& left = w.create_object("left", &root);
    auto& leaf = w.create_object("leaf", &left);
    auto& off = w.create_object("off", &root);
    auto& right = w.create_object("right", &root);
    w.create_object("empty", &root);  // no receiver there
    probe_on(root, "root");
    probe_on(leaf, "leaf");
    probe_on(off, "off");
    probe_on(right, "right");
    off.set_active(false);
    take();
    w.broadcast(root, NameId::intern("ping"));
    // "left" has no probe, yet the broadcast passes through it to "leaf", and finishes that branch
    // before "right". The inactive "off" is skipped.
    EXPECT_EQ(take(), (Entries{"root.ping", "leaf.ping", "right.ping"}));
    // An operation that no probe has leaves no entry, as the next check shows by listing only the
    // "take" calls.
    w.broadcast(root, NameId::intern("no_such_operation"));
    w.broadcast(root, NameId::intern("take"), Arg::of(7));
    EXPECT_EQ(take(), (Entries{"root.take", "leaf.take", "right.take"}));
    EXPECT_EQ(leaf.get_component<Probe>()->last_int, 7);
}

TEST_F(Lifecycle, SpawnCopiesFieldsAndActivatesTheCopy) {
    World& w = engine.world();
    auto& tmpl = w.create_object("tmpl");
    auto& inner = w.create_object("inner", &tmpl);
    auto& p = probe_on(inner, "tmpl");
    p.pings = 5;
    // The template's probe has already loaded by now; its entries are discarded below, so the
    // final check sees only the copy's hooks.
    tmpl.set_active(false);
    take();
    SceneObject& copy = w.spawn(tmpl);
    copy.set_active(true);
    auto* cp = copy.find("inner")->get_component<Probe>();
    ASSERT_NE(cp, nullptr);
    EXPECT_NE(cp, &p);
    EXPECT_EQ(cp->pings, 5);
    EXPECT_EQ(cp->label, "tmpl");
    // The copy loads for itself although the template already had, and logs under the copied
    // label.
    EXPECT_EQ(take(), (Entries{"tmpl.load", "tmpl.enable"}));
}

TEST_F(Lifecycle, AReferenceToADestroyedObjectReadsDeadUntilTheSceneIsCleared) {
    World& w = engine.world();
    auto& a = w.create_object("a");
    auto& p = probe_on(a, "a");
    SceneObject* held = &a;  // as a component's scene reference would hold it
    engine.frame(kDt);
    take();
    w.destroy(a);
    engine.frame(kDt);
    EXPECT_TRUE(held->destroyed());
    EXPECT_FALSE(held->active_in_hierarchy());
    EXPECT_TRUE(p.destroyed());
    EXPECT_EQ(w.find_any("a"), nullptr);
    held->set_active(true);  // harmless on a dead object
    EXPECT_FALSE(held->active_in_hierarchy());
    // Only the last entry matters, since the frame also logged ordinary hooks. It being the
    // destroy shows that set_active on the dead object ran none.
    EXPECT_EQ(take().back(), "a.destroy");
}

TEST_F(Lifecycle, FindByPathAndName) {
    World& w = engine.world();
    auto& canvas = w.create_object("Canvas");
    auto& pause = w.create_object("Pause", &canvas);
    auto& resume = w.create_object("Resume", &pause);
    pause.set_active(false);
    EXPECT_EQ(w.find_path("Canvas/Pause/Resume"), &resume);
    EXPECT_EQ(w.find_path("Canvas/Nope"), nullptr);
    // "Resume" is active itself but sits under the inactive "Pause", so the active search misses
    // it while the path and any-state searches find it.
    EXPECT_EQ(w.find_active("Resume"), nullptr);
    EXPECT_EQ(w.find_any("Resume"), &resume);
    EXPECT_EQ(resume.path(), "Canvas/Pause/Resume");
}

}  // namespace
}  // namespace td::test
