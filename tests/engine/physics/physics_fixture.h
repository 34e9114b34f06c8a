// Test fixtures for the physics world: an engine with a PhysicsWorld, helpers that build small
// scenes in code, and a component that writes down every physics event it hears.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/engine.h"

namespace td::test {

// Builds small scenes against a live engine and logs what physics reports back. A test derives
// from PhysicsTest, adds objects, shapes and bodies through its helpers, then advances the engine.
// Each attached Recorder appends a Heard entry per callback, tagged with one of these kinds, and
// the test reads that log afterwards.
enum class Hook { Enter, Stay, Exit, Collision };

struct Heard {
    Hook hook;
    std::uint64_t step;  // the physics world's step count when it arrived
    Collider* other;
    SceneObject* other_object;
    Collision collision;  // for Collision only
    Vec3 own_position;    // the listener's object position when it arrived
};

class Recorder : public GameComponent {
  public:
    // Kept in arrival order and not cleared here, so counts cover the whole test.
    std::vector<Heard> heard;

    // Room for a long test, so recording allocates nothing while counted.
    Recorder() { heard.reserve(4096); }

    void on_trigger_enter(Collider& other) override { note(Hook::Enter, other, nullptr); }
    void on_trigger_stay(Collider& other) override { note(Hook::Stay, other, nullptr); }
    void on_trigger_exit(Collider& other) override { note(Hook::Exit, other, nullptr); }
    void on_collision(const Collision& c) override { note(Hook::Collision, *c.collider, &c); }

    int count(Hook hook) const {
        int n = 0;
        for (const Heard& h : heard) n += h.hook == hook ? 1 : 0;
        return n;
    }
    std::vector<Hook> hooks() const {
        std::vector<Hook> out;
        for (const Heard& h : heard) out.push_back(h.hook);
        return out;
    }

  private:
    // Step and position are sampled inside the callback, because both may change before the test
    // reads them. The engine must own a PhysicsWorld, since the lookup is dereferenced unchecked.
    // For triggers c is null and the collision stays value-initialised.
    void note(Hook hook, Collider& other, const Collision* c) {
        Heard h{hook,   engine().system<PhysicsWorld>()->step_count(),
                &other, &other.object(),
                {},     transform().position()};
        if (c) h.collision = *c;
        heard.push_back(h);
    }
};

inline const char* to_string(Hook h) {
    switch (h) {
        case Hook::Enter:
            return "enter";
        case Hook::Stay:
            return "stay";
        case Hook::Exit:
            return "exit";
        case Hook::Collision:
            return "collision";
    }
    return "?";
}

// Lets GoogleTest print hooks by name in failure messages; argument-dependent lookup finds it
// because it shares Hook's namespace.
inline std::ostream& operator<<(std::ostream& os, Hook h) {
    return os << to_string(h);
}

// The helpers are public because parameterised cases call them from lambdas holding only a
// PhysicsTest reference.
class PhysicsTest : public ::testing::Test {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

    PhysicsTest() : physics(engine.add_system<PhysicsWorld>()) {
        register_physics_classes();
        ClassRegistry::global().add<Recorder>("PhysicsRecorder");
    }

    SceneObject& make(const std::string& name, Vec3 position, SceneObject* parent = nullptr) {
        SceneObject& o = engine.world().create_object(name, parent);
        // Set after parenting, as a world position: a wheel made at y 1.5 under a plane at y 2
        // hangs 0.5 below it.
        o.transform().set_position(position);
        return o;
    }
    BoxCollider& box(SceneObject& o, Vec3 size, bool trigger = false) {
        auto& c = o.add_component<BoxCollider>();
        c.size = size;
        c.is_trigger = trigger;
        return c;
    }
    SphereCollider& sphere(SceneObject& o, float radius, bool trigger = false) {
        auto& c = o.add_component<SphereCollider>();
        c.radius = radius;
        c.is_trigger = trigger;
        return c;
    }
    // Height runs end to end, caps included: radius 0.5 and height 2 along direction 1 (y) rests
    // with its centre 1.0 above the ground.
    CapsuleCollider& capsule(SceneObject& o, float radius, float height, int direction) {
        auto& c = o.add_component<CapsuleCollider>();
        c.radius = radius;
        c.height = height;
        c.direction = direction;
        return c;
    }
    Rigidbody& body(SceneObject& o, bool gravity = true, bool kinematic = false) {
        auto& b = o.add_component<Rigidbody>();
        b.use_gravity = gravity;
        b.is_kinematic = kinematic;
        return b;
    }
    Recorder& recorder(SceneObject& o) { return o.add_component<Recorder>(); }

    // A static slab whose top face is at y = 0.
    SceneObject& ground() {
        // Centre at -0.5 plus half the 1 m thickness puts the top at 0.
        SceneObject& g = make("Ground", {0.0f, -0.5f, 0.0f});
        g.set_tag("Environment");
        box(g, {20.0f, 1.0f, 20.0f});
        return g;
    }

    void frames(int n) { engine.run_frames(n, kFrame); }

    // Must stay declared before physics, whose initialiser calls add_system on it; members
    // initialise in declaration order.
    Engine engine;
    PhysicsWorld& physics;
};

}  // namespace td::test
