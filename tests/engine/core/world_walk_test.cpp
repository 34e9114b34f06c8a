// The frame walks hand runs of neighbours of one class to that class's own loop. This pins them
// against the plain walk, one virtual call per component, which a class without a HookRun gets:
// seeded scripts whose hooks disable, deactivate, destroy and create their neighbours must log the
// same hooks in the same order, frame after frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "engine/runtime/engine.h"

namespace td::test {
namespace {

struct WalkScript;
WalkScript* walk_script = nullptr;

class Walker : public GameComponent {
  public:
    int id = 0;
    void hook(const char* what);
    // These act too, from inside activations and deactivations, where the walk's flags change.
    void on_enable() override { hook("enable"); }
    void on_disable() override { hook("disable"); }
};

// Three classes with different hook sets, so the walk lists interleave them in runs of all lengths.
class WalkerA : public Walker {
  public:
    void update() override { hook("update"); }
    void late_update() override { hook("late"); }
};
class WalkerB : public Walker {
  public:
    void update() override { hook("update"); }
    void physics_step() override { hook("physics"); }
};
class WalkerC : public Walker {
  public:
    void update() override { hook("update"); }
    void late_update() override { hook("late"); }
    void physics_step() override { hook("physics"); }
    void on_gui() override { hook("gui"); }
};

struct WalkScript {
    Engine& engine;
    Random random;
    // The classes to attach with: the registered ones, or copies without HookRuns.
    std::vector<const ClassInfo*> classes;
    std::vector<SceneObject*> objects;
    std::vector<std::string> log;
    int next_id = 0;
    int depth = 0;

    void add_walker() {
        // Some below another object, so that deactivating a parent reaches them; some beside
        // another walker on the same object.
        SceneObject* parent = nullptr;
        const std::uint32_t where = random.next_u32() % 4;
        if (!objects.empty() && where > 0) {
            SceneObject* other = objects[random.next_u32() % objects.size()];
            if (!other->destroyed()) parent = other;
        }
        SceneObject& o = parent && where == 3
                             ? *parent
                             : engine.world().create_object("w" + std::to_string(next_id), parent);
        auto& w = static_cast<Walker&>(o.add_component(*classes[random.next_u32() % classes.size()]));
        w.id = next_id++;
        if (&o != parent) objects.push_back(&o);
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

void Walker::hook(const char* what) {
    if (walk_script) walk_script->act(*this, what);
}

std::vector<std::string> run_walk_script(const std::vector<const ClassInfo*>& classes, std::uint64_t seed) {
    Engine engine;
    WalkScript s{engine, Random(seed), classes, {}, {}, 0};
    for (int i = 0; i < 60; ++i) s.add_walker();
    walk_script = &s;
    for (int frame = 0; frame < 120; ++frame) engine.frame(1.0f / 60.0f);
    walk_script = nullptr;
    return s.log;
}

TEST(FrameWalk, RunsHooksInTheSameOrderAsThePlainWalk) {
    auto& registry = ClassRegistry::global();
    const std::vector<const ClassInfo*> batched = {&registry.add<WalkerA>("WalkerA"),
                                                   &registry.add<WalkerB>("WalkerB"),
                                                   &registry.add<WalkerC>("WalkerC")};
    std::vector<std::unique_ptr<ClassInfo>> copies;
    std::vector<const ClassInfo*> plain;
    for (const ClassInfo* info : batched) {
        ASSERT_NE(info->run_update, nullptr);
        auto copy = std::make_unique<ClassInfo>(*info);
        copy->run_physics = copy->run_update = copy->run_late_update = copy->run_gui = nullptr;
        plain.push_back(copy.get());
        copies.push_back(std::move(copy));
    }
    std::size_t total = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        const auto expected = run_walk_script(plain, seed);
        const auto got = run_walk_script(batched, seed);
        ASSERT_GT(expected.size(), 300u) << "seed " << seed;
        total += expected.size();
        ASSERT_EQ(got, expected) << "seed " << seed;
    }
    EXPECT_GT(total, 12u * 1000u);
}

}  // namespace
}  // namespace td::test
