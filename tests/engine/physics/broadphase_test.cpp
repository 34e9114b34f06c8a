// The static grid only narrows which pairs a step looks at. Two copies of a busy scene, one with
// the grid and one looking at every pair, must hear the same events at the same steps and end
// with the same positions, bit for bit, while the scenery moves, grows, changes parent and leaves.
#include <cstring>

#include "physics_fixture.h"

namespace td::test {
namespace {

// Plays one scripted scene in two separate fixtures and compares what came out. The script depends
// only on the frame number, with no random input, so a difference between the runs points at the
// pair search. Positions are collected after every frame, four movers at a time, while the events
// are read from the recorders once the last frame is done. The search mode has to be chosen before
// the scene is built, so that a run uses one mode throughout.
struct Outcome {
    std::vector<std::string> events;
    std::vector<Vec3> positions;
};

// Offsets along the fixed z axis, whichever way the object is turned; the movers travel along z.
Vec3 ahead(const SceneObject& o, float dz) {
    return o.transform().position() + Vec3{0.0f, 0.0f, dz};
}

class BroadphaseScene : public PhysicsTest {
  public:
    void TestBody() override {}
    Outcome play(bool grid) {
        physics.set_broadphase(grid);
        ground();
        std::vector<SceneObject*> statics;
        for (int i = 0; i < 60; ++i) {
            const float x = static_cast<float>(i % 10) * 3.0f - 15.0f;
            const float z = static_cast<float>(i / 10) * 3.0f - 9.0f;
            SceneObject& s = make("Static" + std::to_string(i), {x, 0.5f, z});
            s.transform().set_euler_angles({0.0f, static_cast<float>(i) * 23.0f, 0.0f});
            if (i % 3 == 0)
                sphere(s, 0.6f);
            else if (i % 7 == 0)
                box(s, {2.0f, 2.0f, 2.0f}, true);
            else
                capsule(s, 0.3f, 1.5f, i % 3);
            recorder(s);
            statics.push_back(&s);
        }
        SceneObject& holder = make("Holder", {0.0f, 0.0f, 0.0f});
        SceneObject& hung = make("Hung", {4.0f, 0.5f, 4.0f}, &holder);
        BoxCollider& hung_box = box(hung, {1.0f, 1.0f, 1.0f});
        std::vector<SceneObject*> movers;
        for (int i = 0; i < 4; ++i) {
            SceneObject& m =
                make("Mover" + std::to_string(i), {-14.0f + static_cast<float>(i) * 7.0f, 3.0f, -9.0f});
            sphere(m, 0.5f);
            Rigidbody& b = body(m);
            b.velocity = {0.5f, 0.0f, 4.0f};
            recorder(m);
            movers.push_back(&m);
        }
        Outcome run;
        for (int frame = 0; frame < 240; ++frame) {
            // Scenery moved, carried by its parent and resized right in front of the bodies.
            if (frame == 40) statics[12]->transform().set_position(ahead(*movers[0], 0.8f));
            if (frame == 60)
                holder.transform().set_position(ahead(*movers[2], 0.9f) - Vec3{4.0f, 0.5f, 4.0f});
            if (frame == 70)
                holder.transform().set_position(ahead(*movers[3], 2.5f) - Vec3{4.0f, 0.5f, 4.0f});
            if (frame == 80) {
                hung_box.size = {6.0f, 2.0f, 6.0f};
                physics.shape_changed();
            }
            if (frame == 100) statics[20]->set_parent(movers[1]);
            if (frame == 120) statics[31]->get_component<Collider>()->set_enabled(false);
            if (frame == 140) engine.world().destroy(*statics[44]);
            if (frame == 160) statics[31]->get_component<Collider>()->set_enabled(true);
            engine.frame(kFrame);
            for (SceneObject* m : movers) {
                m->get_component<Rigidbody>()->velocity.z = frame % 80 < 40 ? 4.0f : -4.0f;
                run.positions.push_back(m->transform().position());
            }
        }
        collect_events(run);
        return run;
    }

    // Every recorder's events, by listener.
    void collect_events(Outcome& run) {
        for (SceneObject* s : engine.world().find_with_tag("Untagged"))
            if (auto* r = s->get_component<Recorder>())
                for (const Heard& h : r->heard)
                    run.events.push_back(s->name() + " " + to_string(h.hook) + " " + h.other_object->name() +
                                         " @" + std::to_string(h.step));
    }
};

// A mission-sized field: a few statics make a small grid, while the ground and sea slabs, a route
// zone, a turned wall and a long ridge reach far beyond it. Bodies dropped and thrown inside and
// far outside the grid land on the slabs, slide off the sea onto the ground and across the grid's
// edges, and pass through the zone.
class FieldScene : public BroadphaseScene {
  public:
    Outcome play(bool grid) {
        physics.set_broadphase(grid);
        struct Slab {
            const char* name;
            Vec3 at;
            Vec3 size;
            float yaw;
            bool trigger;
        };
        const Slab slabs[] = {
            {"Ground", {0.0f, -5.0f, 0.0f}, {2400.0f, 10.0f, 2400.0f}, 0.0f, false},
            {"Sea", {-500.0f, -4.5f, 0.0f}, {400.0f, 10.0f, 2400.0f}, 0.0f, false},
            {"Zone", {300.0f, 10.0f, 0.0f}, {600.0f, 30.0f, 80.0f}, 0.0f, true},
            {"Wall", {0.0f, 20.0f, -300.0f}, {1500.0f, 40.0f, 4.0f}, 30.0f, false},
            {"Ridge", {-100.0f, 0.0f, 100.0f}, {6.0f, 3.0f, 900.0f}, 0.0f, false},
        };
        for (const Slab& s : slabs) {
            SceneObject& o = make(s.name, s.at);
            o.transform().set_euler_angles({0.0f, s.yaw, 0.0f});
            box(o, s.size, s.trigger);
            recorder(o);
        }
        for (int i = 0; i < 6; ++i) {
            SceneObject& o = make("Small" + std::to_string(i), {static_cast<float>(i) * 30.0f, 5.0f, 200.0f});
            box(o, {20.0f, 10.0f, 20.0f}, i == 3);
            recorder(o);
        }
        std::vector<SceneObject*> movers;
        const Vec3 starts[] = {{-400.0f, 3.0f, 0.0f},  {-310.0f, 4.0f, 50.0f},  {0.0f, 2.0f, 0.0f},
                               {600.0f, 6.0f, 0.0f},   {1100.0f, 3.0f, 900.0f}, {-1150.0f, 8.0f, -1150.0f},
                               {60.0f, 20.0f, 200.0f}, {-101.0f, 9.0f, 300.0f}, {40.0f, 30.0f, -310.0f}};
        for (std::size_t i = 0; i < std::size(starts); ++i) {
            SceneObject& m = make("Body" + std::to_string(i), starts[i]);
            if (i % 3 == 0)
                sphere(m, 0.8f);
            else if (i % 3 == 1)
                box(m, {3.0f, 1.5f, 5.0f});
            else
                capsule(m, 0.4f, 4.0f, 2);
            Rigidbody& b = body(m);
            b.velocity = {static_cast<float>(i % 4) * 6.0f - 9.0f, 0.0f,
                          static_cast<float>(i % 3) * 5.0f - 5.0f};
            recorder(m);
            movers.push_back(&m);
        }
        Outcome run;
        for (int frame = 0; frame < 300; ++frame) {
            engine.frame(kFrame);
            for (SceneObject* m : movers) run.positions.push_back(m->transform().position());
        }
        collect_events(run);
        return run;
    }
};

// Unlike ==, a byte comparison tells 0 from -0 and accepts identical NaNs. The sizes are checked
// first so that memcmp stays within both arrays.
bool same_bits(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec3)) == 0;
}

// The scene played in a fresh engine without the grid and in another with it.
template <class Scene>
void expect_grid_plays_as_plain(std::size_t at_least_events) {
    Outcome plain, grid;
    {
        Scene scene;
        plain = scene.play(false);
    }
    {
        Scene scene;
        grid = scene.play(true);
    }
    ASSERT_GT(plain.events.size(), at_least_events);
    EXPECT_EQ(grid.events, plain.events);
    EXPECT_TRUE(same_bits(grid.positions, plain.positions));
}

TEST(Broadphase, FindsWhatVisitingEveryPairFinds) {
    expect_grid_plays_as_plain<BroadphaseScene>(50);
}

TEST(Broadphase, FindsWhatVisitingEveryPairFindsOnSceneryLargerThanTheGrid) {
    expect_grid_plays_as_plain<FieldScene>(20);
}

}  // namespace
}  // namespace td::test
