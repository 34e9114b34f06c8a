// Trigger zones: enter on the first overlapping step, stay at every later one, exit when they
// part or when either side leaves the world (deactivated, disabled, destroyed); pairs without a
// body on either side never report, and hooks may take objects out mid-delivery.
#include <cmath>

#include "physics_fixture.h"

namespace td::test {
namespace {

using Triggers = PhysicsTest;

// enter, stay..., exit on consecutive steps and nothing else, all about `other`.
void expect_one_pass(const Recorder& log, const Collider& other) {
    // Enter, at least one stay and exit make three. ASSERT returns from this function, so front()
    // and back() below never run on an empty log.
    ASSERT_GE(log.heard.size(), 3u) << "too few events";
    EXPECT_EQ(log.heard.front().hook, Hook::Enter);
    EXPECT_EQ(log.heard.back().hook, Hook::Exit);
    for (std::size_t k = 0; k < log.heard.size(); ++k) {
        const Heard& h = log.heard[k];
        // Holds for the events between the first and the last. With a log of 4 events, k = 1 and k
        // = 2 must be stays.
        if (k > 0 && k + 1 < log.heard.size()) {
            EXPECT_EQ(h.hook, Hook::Stay) << "event " << k;
        }
        // One event per physics step: an enter at step 30 puts event 5 at step 35. A skipped step
        // or two events on the same step breaks the match from that point on.
        EXPECT_EQ(h.step, log.heard.front().step + k) << "event " << k << " is not on the next step";
        EXPECT_EQ(h.other, &other);
    }
}

// One combination of bodies for the pass. Each combination listed below has a body on at least one
// side, because a pair with none reports nothing.
struct PassCase {
    const char* name;
    bool runner_body;
    bool runner_kinematic;
    bool zone_body;
    // GoogleTest finds this through argument-dependent lookup and prints the case name in failures
    // instead of the raw bytes of the struct.
    friend void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerPass : public PhysicsTest, public ::testing::WithParamInterface<PassCase> {};

// The runner is placed by hand each frame, 0.05 m at a time from x = -3, so the pass does not
// depend on forces. The same path and the same expectations hold for the four body setups.
TEST_P(TriggerPass, MovingThroughZoneGivesEnterStaysExit) {
    const PassCase& tc = GetParam();
    SceneObject& zone = make("Checkpoint", {0.0f, 0.0f, 0.0f});
    BoxCollider& zone_collider = box(zone, {2, 2, 2}, true);
    // The third argument is the kinematic flag, as the runner's call below shows. The zone's body
    // is kinematic, so it stays at the origin.
    if (tc.zone_body) body(zone, false, true);
    Recorder& zone_log = recorder(zone);
    SceneObject& runner = make("Runner", {-3.0f, 0.0f, 0.0f});
    SphereCollider& runner_collider = sphere(runner, 0.25f);
    if (tc.runner_body) body(runner, false, tc.runner_kinematic);
    Recorder& runner_log = recorder(runner);

    for (int i = 0; i < 120; ++i) {
        runner.transform().set_position({-3.0f + 0.05f * static_cast<float>(i), 0.0f, 0.0f});
        frames(1);
    }

    expect_one_pass(runner_log, zone_collider);
    expect_one_pass(zone_log, runner_collider);
    // Overlapping means |x| < 1 + 0.25 at the step the event arrived.
    EXPECT_LT(std::fabs(runner_log.heard.front().own_position.x), 1.25f);
    // The second to last event is the last stay, so the runner must still be within 1.25 m of the
    // centre there. Together with the exit check below, this pins the exit to the first step
    // without overlap.
    EXPECT_LT(std::fabs(runner_log.heard[runner_log.heard.size() - 2].own_position.x), 1.25f);
    EXPECT_GE(std::fabs(runner_log.heard.back().own_position.x), 1.25f);
    // 2.5 m of overlap at 3 m/s is about 0.83 s, about 41 steps.
    EXPECT_NEAR(static_cast<double>(runner_log.heard.size()), 42.0, 2.0);
    // The runner ends at -3 + 0.05 * 119 = 2.95, well clear of the zone, and no contact may be
    // left behind.
    EXPECT_EQ(physics.contact_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Bodies, TriggerPass,
                         ::testing::Values(PassCase{"kinematic_runner", true, true, false},
                                           PassCase{"dynamic_runner_without_gravity", true, false, false},
                                           PassCase{"body_on_the_zone", false, false, true},
                                           PassCase{"bodies_on_both", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class TriggerInside : public PhysicsTest {
  protected:
    // The scene is built in the constructor because reference members have to be bound there.
    // Members are initialized in declaration order, so each object must stay declared before the
    // collider, body and recorder made from it.
    TriggerInside()
        : zone(make("Zone", {0.0f, 0.0f, 0.0f})),
          zone_collider(box(zone, {4, 4, 4}, true)),
          zone_log(recorder(zone)),
          runner(make("Runner", {0.0f, 0.0f, 0.0f})),
          runner_collider(box(runner, {1, 1, 1})),
          runner_body(body(runner, false, true)),
          runner_log(recorder(runner)) {
        // Lets the pair get past its enter and into stays, so that each test starts from an
        // established overlap. The runner's 1 m box lies wholly inside the 4 m zone.
        frames(10);
    }

    SceneObject& zone;
    BoxCollider& zone_collider;
    Recorder& zone_log;
    SceneObject& runner;
    BoxCollider& runner_collider;
    Rigidbody& runner_body;
    Recorder& runner_log;
};

TEST_F(TriggerInside, DeactivatingTheObjectInsideGivesExitAtOnceAndEnterWhenBack) {
    ASSERT_EQ(zone_log.count(Hook::Enter), 1);
    ASSERT_GT(zone_log.count(Hook::Stay), 0);
    // No frame runs between this call and the checks, so the exits have to be delivered inside
    // set_active() and not at the next step.
    runner.set_active(false);
    ASSERT_EQ(zone_log.heard.back().hook, Hook::Exit);
    EXPECT_EQ(zone_log.heard.back().other, &runner_collider);
    EXPECT_EQ(runner_log.heard.back().hook, Hook::Exit);
    const std::size_t heard = zone_log.heard.size();
    frames(10);
    EXPECT_EQ(zone_log.heard.size(), heard);

    runner.set_active(true);
    // Taken right after reactivation. If 12 steps have run by now, the new enter must carry step
    // 13.
    const std::uint64_t back_at = physics.step_count();
    frames(3);
    ASSERT_GT(zone_log.heard.size(), heard);
    EXPECT_EQ(zone_log.heard[heard].hook, Hook::Enter);
    EXPECT_EQ(zone_log.heard[heard].step, back_at + 1);
    EXPECT_EQ(zone_log.count(Hook::Enter), 2);
    // Still the single exit from the deactivation; coming back must not produce another.
    EXPECT_EQ(zone_log.count(Hook::Exit), 1);
}

TEST_F(TriggerInside, DisablingTheTriggerColliderGivesExit) {
    // Here the object stays active and only its collider goes, yet both sides must hear the exit
    // before the call returns.
    zone_collider.set_enabled(false);
    ASSERT_EQ(zone_log.heard.back().hook, Hook::Exit);
    ASSERT_EQ(runner_log.heard.back().hook, Hook::Exit);
    EXPECT_EQ(runner_log.heard.back().other, &zone_collider);
    const std::size_t heard = runner_log.heard.size();
    frames(10);
    EXPECT_EQ(runner_log.heard.size(), heard);
    zone_collider.set_enabled(true);
    frames(3);
    // `heard` was the log's size before the collider came back, so this index is the first event
    // after it: a fresh enter, not a continued stay.
    EXPECT_EQ(runner_log.heard[heard].hook, Hook::Enter);
}

TEST_F(TriggerInside, DisablingTheOnlyBodyEndsThePair) {
    // Both colliders stay enabled and overlapping. The pair ends because neither side has an
    // enabled body any more.
    runner_body.set_enabled(false);
    ASSERT_EQ(zone_log.heard.back().hook, Hook::Exit);
    EXPECT_EQ(runner_log.heard.back().hook, Hook::Exit);
    const std::size_t heard = zone_log.heard.size();
    frames(10);
    EXPECT_EQ(zone_log.heard.size(), heard);
}

TEST_F(TriggerInside, DestroyingTheObjectInsideGivesExit) {
    engine.world().destroy(runner);
    frames(1);  // the destroy lands at the end of this frame
    // Only the zone's log is read from here on. The runner has been destroyed, so the fixture's
    // references to it and its components must not be used.
    EXPECT_EQ(zone_log.heard.back().hook, Hook::Exit);
    EXPECT_EQ(zone_log.count(Hook::Exit), 1);
    const std::size_t heard = zone_log.heard.size();
    frames(10);
    EXPECT_EQ(zone_log.heard.size(), heard);
    EXPECT_EQ(physics.contact_count(), 0u);
}

// The plane has a body but no collider and the nose a collider but no body, so the plane can hear
// the zone only through its child.
TEST_F(TriggerInside, CompoundBodyHearsTriggersOfItsChildColliders) {
    SceneObject& plane = make("Plane", {0.0f, 0.0f, 0.5f});
    body(plane, false, true);
    Recorder& plane_log = recorder(plane);
    SceneObject& nose = make("Nose", {0.0f, 0.0f, 1.0f}, &plane);
    BoxCollider& nose_collider = box(nose, {0.5f, 0.5f, 0.5f});
    Recorder& nose_log = recorder(nose);
    frames(3);
    ASSERT_EQ(plane_log.count(Hook::Enter), 1);
    ASSERT_EQ(nose_log.count(Hook::Enter), 1);
    EXPECT_EQ(plane_log.heard[0].other, &zone_collider);
    // The zone hears the nose once, not once per listening object.
    int enters_from_nose = 0;
    // Filtered by collider, because the log already holds the runner's enter from the fixture's
    // constructor.
    for (const Heard& h : zone_log.heard)
        enters_from_nose += h.hook == Hook::Enter && h.other == &nose_collider;
    EXPECT_EQ(enters_from_nose, 1);

    plane.set_active(false);  // the body leaves first, then the child collider
    // Body and collider leave in two separate moves, but each listener must hear one exit, not
    // two.
    EXPECT_EQ(plane_log.count(Hook::Exit), 1);
    EXPECT_EQ(nose_log.count(Hook::Exit), 1);
}

TEST_F(Triggers, PairsWithoutAnyBodyNeverReport) {
    SceneObject& zone = make("Zone", {0.0f, 0.0f, 0.0f});
    box(zone, {2, 2, 2}, true);
    Recorder& zone_log = recorder(zone);
    SceneObject& wall = make("Wall", {0.0f, 0.0f, 0.0f});
    box(wall, {2, 2, 2});
    Recorder& wall_log = recorder(wall);
    SceneObject& mover = make("Mover", {-3.0f, 0.0f, 0.0f});
    sphere(mover, 0.5f);
    Recorder& mover_log = recorder(mover);
    for (int i = 0; i < 120; ++i) {
        // The mover goes through the zone and also through the solid wall at the same place, so
        // both a trigger pair and a solid pair without bodies are tried.
        mover.transform().set_position({-3.0f + 0.05f * static_cast<float>(i), 0.0f, 0.0f});
        frames(1);
    }
    EXPECT_TRUE(zone_log.heard.empty());
    EXPECT_TRUE(wall_log.heard.empty());
    EXPECT_TRUE(mover_log.heard.empty());
    EXPECT_EQ(physics.contact_count(), 0u);
    EXPECT_NEAR(mover.transform().position().x, 2.95f, 1e-5f);  // nothing pushed it
}

// Takes whatever enters it out of the scene on the spot.
class Shredder : public GameComponent {
  public:
    void on_trigger_enter(Collider& other) override {
        // destroy_immediate() removes the object while the enter is still being delivered, unlike
        // destroy(), which waits for the end of the frame. The name check spares Second, whose
        // events must carry on.
        if (other.object().name() == "First") world().destroy_immediate(other.object());
    }
};

TEST_F(Triggers, HookMayDestroyTheOtherSideDuringDelivery) {
    ClassRegistry::global().add<Shredder>("Shredder");
    SceneObject& zone = make("Zone", {0.0f, 0.0f, 0.0f});
    box(zone, {2, 2, 2}, true);
    Recorder& zone_log = recorder(zone);
    zone.add_component<Shredder>();
    SceneObject& first = make("First", {0.0f, 0.0f, 0.0f});
    box(first, {0.5f, 0.5f, 0.5f});
    body(first, false, true);
    SceneObject& second = make("Second", {0.5f, 0.0f, 0.0f});
    Collider& second_collider = box(second, {0.5f, 0.5f, 0.5f});
    body(second, false, true);
    Recorder& second_log = recorder(second);
    frames(5);

    // First: heard entering, then gone (its exit), never staying. Second: entering and staying.
    ASSERT_GE(zone_log.heard.size(), 3u);
    // The exit at index 1 comes from the destroy inside the hook, so it lands between First's
    // enter and Second's enter.
    EXPECT_EQ(zone_log.heard[0].hook, Hook::Enter);
    EXPECT_EQ(zone_log.heard[1].hook, Hook::Exit);
    EXPECT_EQ(zone_log.heard[2].hook, Hook::Enter);
    EXPECT_EQ(zone_log.heard[2].other, &second_collider);
    for (std::size_t k = 3; k < zone_log.heard.size(); ++k) {
        EXPECT_EQ(zone_log.heard[k].hook, Hook::Stay);
        EXPECT_EQ(zone_log.heard[k].other, &second_collider);
    }
    // Second's own enter must be neither lost nor repeated when First disappears in the middle of
    // delivery.
    EXPECT_EQ(second_log.count(Hook::Enter), 1);
    EXPECT_EQ(engine.world().find_any("First"), nullptr);
}

}  // namespace
}  // namespace td::test
