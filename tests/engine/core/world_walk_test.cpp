// The frame walks' rules, checked at every hook they call: a walk visits the components whose class
// has its hook in the order they joined, and calls exactly those that are enabled, on an active
// object, not destroyed and started at the moment it reaches them. Seeded scripts whose hooks
// disable, deactivate, destroy and create their neighbours run long; at each walk hook the test
// checks the one it calls and every one the walk passed over since the previous call (no hook ran
// in between, so what they are now is what the walk saw), and at the end of each walk the ones
// after the last call.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/math/random.h"
#include "engine/runtime/engine.h"

namespace td::test {
namespace {

enum Hook : unsigned { kPhysics, kUpdate, kLate, kGui, kHookCount };
const char* const kHookNames[kHookCount] = {"physics", "update", "late", "gui"};
constexpr unsigned bit(Hook h) {
    return 1u << h;
}

struct WalkScript;
WalkScript* walk_script = nullptr;

class Walker : public GameComponent {
  public:
    int id = 0;                   // its place in attach order, which is the walks' order
    unsigned hooks;               // the walk hooks its class overrides
    void hook(const char* what);  // an activation hook
    void walk_hook(Hook h);
    // These act too, from inside activations and deactivations, where the walk's flags change.
    void on_enable() override { hook("enable"); }
    void on_disable() override { hook("disable"); }

  protected:
    explicit Walker(unsigned h);
};

// Three classes with different hook sets, so the walk lists interleave them in runs of all lengths.
class WalkerA : public Walker {
  public:
    WalkerA() : Walker(bit(kUpdate) | bit(kLate)) {}
    void update() override { walk_hook(kUpdate); }
    void late_update() override { walk_hook(kLate); }
};
class WalkerB : public Walker {
  public:
    WalkerB() : Walker(bit(kUpdate) | bit(kPhysics)) {}
    void update() override { walk_hook(kUpdate); }
    void physics_step() override { walk_hook(kPhysics); }
};
class WalkerC : public Walker {
  public:
    WalkerC() : Walker(bit(kUpdate) | bit(kLate) | bit(kPhysics) | bit(kGui)) {}
    void update() override { walk_hook(kUpdate); }
    void late_update() override { walk_hook(kLate); }
    void physics_step() override { walk_hook(kPhysics); }
    void on_gui() override { walk_hook(kGui); }
};

bool walks(const Walker& w) {
    return w.is_active_and_enabled() && w.started();
}

struct WalkScript {
    WalkScript(Engine& e, std::uint64_t seed, std::vector<const ClassInfo*> c)
        : engine(e), random(seed), classes(std::move(c)) {}

    Engine& engine;
    Random random;
    std::vector<const ClassInfo*> classes;
    std::vector<SceneObject*> objects;  // what the script acts on; the first walker is not here
    std::vector<Walker*> walkers;       // by id
    std::vector<std::string> log;
    std::vector<std::string> faults;
    int depth = 0;
    bool acting = false;  // off while the first walkers are set up
    // The walk in progress: the first walker, which has every hook and is never acted on, opens
    // each one; `last` is the id of the one it called last.
    bool in_walk = false;
    Hook walk = kUpdate;
    int last = 0;
    int frame = 0;
    // How often the checks met each case, so that a script that stops reaching one is noticed.
    int calls[kHookCount] = {};
    int passed_over = 0;

    Walker& add_walker(const ClassInfo& cls, SceneObject* parent, bool beside) {
        SceneObject& o =
            beside ? *parent : engine.world().create_object("w" + std::to_string(walkers.size()), parent);
        auto& w = static_cast<Walker&>(o.add_component(cls));
        if (!beside && w.id > 0) objects.push_back(&o);
        return w;
    }

    void add_walker() {
        // Some below another object, so that deactivating a parent reaches them; some beside
        // another walker on the same object.
        SceneObject* parent = nullptr;
        const std::uint32_t where = random.next_u32() % 4;
        if (!objects.empty() && where > 0) {
            SceneObject* other = objects[random.next_u32() % objects.size()];
            if (!other->destroyed()) parent = other;
        }
        add_walker(*classes[random.next_u32() % classes.size()], parent, parent && where == 3);
    }

    void fault(const Walker& w, const std::string& what) {
        if (faults.size() < 20)
            faults.push_back("frame " + std::to_string(frame) + ", " + kHookNames[walk] + " walk, walker " +
                             std::to_string(w.id) + ": " + what);
    }

    // The walk passed over walkers (first, end) without calling them: none of them may be due.
    void check_passed_over(int first, int end) {
        for (int j = first + 1; j < end; ++j) {
            const Walker& w = *walkers[static_cast<std::size_t>(j)];
            if (!(w.hooks & bit(walk))) continue;
            ++passed_over;
            if (walks(w)) fault(w, "passed over while enabled, active and started");
        }
    }

    void end_walk() {
        if (!in_walk) return;
        check_passed_over(last, static_cast<int>(walkers.size()));
        in_walk = false;
    }

    void on_walk_hook(Walker& w, Hook h) {
        if (depth > 0) {
            walk = h;
            fault(w, "called from inside another hook");
            return;
        }
        if (w.id == 0) {
            end_walk();
            in_walk = true;
            walk = h;
            last = 0;
        } else if (!in_walk || walk != h) {
            walk = h;
            fault(w, "called outside its walk");
            return;
        } else if (w.id <= last) {
            fault(w, "called after walker " + std::to_string(last));
            return;
        } else {
            check_passed_over(last, w.id);
            last = w.id;
        }
        ++calls[h];
        if (!walks(w)) fault(w, "called while not enabled, active and started");
        if (!w.runs_hooks()) fault(w, "called while its walk flag is off");
    }

    // An activation hook the engine calls itself comes between walks.
    void on_activation_hook() {
        if (depth == 0) end_walk();
    }

    void act(Walker& who, const char* what) {
        log.push_back(std::to_string(who.id) + " " + what);
        if (depth > 2) return;
        ++depth;
        act_on_other();
        --depth;
    }

    void act_on_other() {
        const std::uint32_t roll = random.next_u32() % 100;
        SceneObject* other = objects[random.next_u32() % objects.size()];
        if (other->destroyed()) return;
        const auto& components = other->components();
        auto* target = static_cast<Walker*>(components[random.next_u32() % components.size()].get());
        if (roll < 10) {
            target->set_enabled(!target->enabled());
        } else if (roll < 18) {
            other->set_active(!other->active_self());
        } else if (roll < 21) {
            engine.world().destroy(*other);
        } else if (roll < 23) {
            engine.world().destroy_immediate(*other);
        } else if (roll < 26 && objects.size() < 120) {
            add_walker();
        }
    }
};

// Numbered as made, which is just before it is attached: a walker made inside another's activation
// hook is attached (and joins the walks) before the one whose attach ran that hook.
Walker::Walker(unsigned h) : hooks(h) {
    id = static_cast<int>(walk_script->walkers.size());
    walk_script->walkers.push_back(this);
}

void Walker::hook(const char* what) {
    if (!walk_script->acting) return;
    walk_script->on_activation_hook();
    walk_script->act(*this, what);
}

void Walker::walk_hook(Hook h) {
    if (!walk_script->acting) return;
    walk_script->on_walk_hook(*this, h);
    walk_script->act(*this, kHookNames[h]);
}

struct WalkRun {
    std::vector<std::string> log, faults;
    int calls[kHookCount] = {};
    int passed_over = 0;
};

WalkRun run_walk_script(const std::vector<const ClassInfo*>& classes, std::uint64_t seed) {
    Engine engine;
    WalkScript s(engine, seed, classes);
    walk_script = &s;
    // The first walker opens every walk, since it joined first and is never acted on.
    s.add_walker(*classes.back(), nullptr, false);
    for (int i = 0; i < 60; ++i) s.add_walker();
    s.acting = true;
    for (int frame = 0; frame < 120; ++frame) {
        s.frame = frame;
        engine.frame(1.0f / 60.0f);
        s.end_walk();
    }
    walk_script = nullptr;
    WalkRun run{s.log, s.faults, {}, s.passed_over};
    for (unsigned h = 0; h < kHookCount; ++h) run.calls[h] = s.calls[h];
    return run;
}

TEST(FrameWalk, CallsTheDueComponentsInJoinOrder) {
    auto& registry = ClassRegistry::global();
    // WalkerC last: the first walker has every hook.
    const std::vector<const ClassInfo*> classes = {&registry.add<WalkerA>("WalkerA"),
                                                   &registry.add<WalkerB>("WalkerB"),
                                                   &registry.add<WalkerC>("WalkerC")};
    std::size_t total = 0;
    WalkRun sum;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        const WalkRun run = run_walk_script(classes, seed);
        ASSERT_GT(run.log.size(), 300u) << "seed " << seed;
        total += run.log.size();
        for (const std::string& f : run.faults) ADD_FAILURE() << "seed " << seed << ": " << f;
        for (unsigned h = 0; h < kHookCount; ++h) sum.calls[h] += run.calls[h];
        sum.passed_over += run.passed_over;
        // The same seed makes the same run.
        ASSERT_EQ(run_walk_script(classes, seed).log, run.log) << "seed " << seed;
    }
    EXPECT_GT(total, 12u * 1000u);
    for (unsigned h = 0; h < kHookCount; ++h) EXPECT_GT(sum.calls[h], 1000) << kHookNames[h];
    EXPECT_GT(sum.passed_over, 1000);
}

}  // namespace
}  // namespace td::test
