// Ray casts and sphere overlaps look only at the grid cells they reach, plus the wide statics and
// the movers. Over a busy scene and thousands of seeded rays and spheres, that must answer exactly
// what walking every collider answers: the same collider, point, normal and distance bit for bit,
// the same overlap lists in the same order, through ties, rays starting inside, triggers, layer
// masks, inactive and disabled colliders, and scenery moved since the last step. Ground and sea
// slabs and boxes far larger than the grid of the small statics are found the same way, by rays
// that start or run outside the grid, from above and below.
#include "physics_fixture.h"
#include "query_pin.h"

namespace td::test {
namespace {

class QueryGrid : public PhysicsTest {
  protected:
    // A ground slab, 240 small statics of every kind over 200 m x 200 m (some turned, scaled,
    // mirrored, parented, on layer 3, triggers, inactive or disabled, some exact twins), and three
    // movers, one of them carrying a second collider on a child.
    void SetUp() override {
        ground().transform().set_local_scale({12.0f, 1.0f, 12.0f});
        Random r(7);
        SceneObject& holder = make("Holder", {5.0f, 0.0f, -5.0f});
        holder.transform().set_euler_angles({0.0f, 30.0f, 0.0f});
        for (int i = 0; i < 240; ++i) {
            const Vec3 at{r.range(-100.0f, 100.0f), r.range(0.0f, 20.0f), r.range(-100.0f, 100.0f)};
            SceneObject& o = make("S" + std::to_string(i), at, i % 11 == 0 ? &holder : nullptr);
            if (i % 4 == 1)
                o.transform().set_euler_angles({r.range(-40.0f, 40.0f), r.range(0.0f, 360.0f), 0.0f});
            if (i % 9 == 2) o.transform().set_local_scale({1.5f, -2.0f, 0.5f});
            if (i % 6 == 3) o.set_layer(3);
            const bool trigger = i % 5 == 4;
            switch (i % 3) {
                case 0:
                    box(o, {r.range(0.5f, 8.0f), r.range(0.5f, 8.0f), r.range(0.5f, 8.0f)}, trigger);
                    break;
                case 1:
                    sphere(o, r.range(0.3f, 4.0f), trigger);
                    break;
                default:
                    capsule(o, r.range(0.2f, 1.5f), r.range(1.0f, 9.0f), i % 4 == 0 ? 3 : i % 3).is_trigger =
                        trigger;
                    break;
            }
            statics.push_back(&o);
        }
        // Twins: the same box twice at one place, so every ray that hits one ties with the other.
        for (int i = 0; i < 2; ++i) {
            SceneObject& twin = make("Twin" + std::to_string(i), {30.0f, 2.0f, 30.0f});
            box(twin, {2.0f, 2.0f, 2.0f});
            statics.push_back(&twin);
        }
        statics[17]->set_active(false);
        statics[18]->get_component<Collider>()->set_enabled(false);
        for (int i = 0; i < 3; ++i) {
            SceneObject& m =
                make("Mover" + std::to_string(i), {-40.0f + 40.0f * static_cast<float>(i), 6.0f, 10.0f});
            box(m, {3.0f, 1.0f, 5.0f});
            body(m, false, true);
            movers.push_back(&m);
        }
        sphere(make("Rider", {0.0f, 2.0f, 0.0f}, movers[1]), 1.0f);
        physics.step(kFrame);  // builds the grid
    }

    RayQuery random_ray(Random& r) const {
        RayQuery q;
        q.origin = {r.range(-130.0f, 130.0f), r.range(-5.0f, 40.0f), r.range(-130.0f, 130.0f)};
        const int kind = r.range_int(0, 6);
        if (kind == 0) {
            // Aimed at a collider, often from inside it.
            const SceneObject& target =
                *statics[static_cast<std::size_t>(r.range_int(0, static_cast<int>(statics.size())))];
            const Vec3 at = target.transform().position();
            if (r.range_int(0, 3) == 0)
                q.origin = at + Vec3{r.range(-0.2f, 0.2f), 0.0f, r.range(-0.2f, 0.2f)};
            q.direction = at - q.origin + Vec3{0.0f, 0.01f, 0.0f};
        } else if (kind == 1) {
            // Along an axis, both ways.
            const float s = r.range_int(0, 2) == 0 ? -1.0f : 1.0f;
            const int axis = r.range_int(0, 3);
            q.direction = {axis == 0 ? s : 0.0f, axis == 1 ? s : 0.0f, axis == 2 ? s : 0.0f};
        } else if (kind == 2) {
            // Level, as the pilot looks ahead; from far outside the scenery too.
            q.direction = {r.range(-1.0f, 1.0f), 0.0f, r.range(-1.0f, 1.0f)};
            if (r.range_int(0, 4) == 0) q.origin = -q.direction * 900.0f + Vec3{0.0f, q.origin.y, 0.0f};
        } else if (kind == 3) {
            // Level along the top face of the twins, grazing it.
            q.origin = {r.range(-20.0f, 20.0f), 3.0f, r.range(-20.0f, 20.0f)};
            q.direction = {30.0f - q.origin.x, 0.0f, 30.0f - q.origin.z};
        } else {
            q.direction = {r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f), r.range(-1.0f, 1.0f)};
        }
        const int reach = r.range_int(0, 4);
        q.max_distance = reach == 0 ? kInfinity : (reach == 1 ? 0.0f : r.range(0.0f, 250.0f));
        const int mask = r.range_int(0, 3);
        q.mask = mask == 0 ? kAllLayers : (mask == 1 ? ~layer_bit(3) : layer_bit(3));
        q.triggers = r.range_int(0, 2) == 0;
        return q;
    }

    std::optional<RaycastHit> plain(const RayQuery& q) {
        physics.set_broadphase(false);
        auto hit = physics.raycast(q.origin, q.direction, q.max_distance, q.mask, q.triggers);
        physics.set_broadphase(true);
        return hit;
    }

    std::vector<SceneObject*> statics;
    std::vector<SceneObject*> movers;
};

TEST_F(QueryGrid, RayCastsHitWhatWalkingEveryColliderHits) {
    Random r(2024);
    int hits = 0;
    int ties = 0;
    std::size_t looked_at = 0;
    for (int n = 0; n < 6000; ++n) {
        const RayQuery q = random_ray(r);
        const auto grid = physics.raycast(q.origin, q.direction, q.max_distance, q.mask, q.triggers);
        looked_at += physics.colliders_looked_at();
        const auto walk = plain(q);
        ASSERT_TRUE(same_bits(grid, walk)) << "ray " << n;
        if (walk) ++hits;
        if (walk && walk->object == statics[statics.size() - 2]) ++ties;
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(ties, 20);  // won by the first twin, never the second
    // The grid narrowed the walk: on average a small part of the scene.
    EXPECT_LT(looked_at, 6000u * physics.collider_count() / 4);
}

TEST_F(QueryGrid, OverlapsListWhatWalkingEveryColliderLists) {
    Random r(99);
    std::vector<Collider*> grid;
    std::vector<Collider*> walk;
    std::size_t found = 0;
    std::size_t looked_at = 0;
    for (int n = 0; n < 3000; ++n) {
        const Vec3 c{r.range(-120.0f, 120.0f), r.range(-5.0f, 30.0f), r.range(-120.0f, 120.0f)};
        const float radius = r.range_int(0, 5) == 0 ? 0.0f : r.range(0.0f, 18.0f);
        const std::uint32_t mask = r.range_int(0, 2) == 0 ? kAllLayers : ~layer_bit(3);
        const bool triggers = r.range_int(0, 2) == 0;
        physics.overlap_sphere(c, radius, grid, mask, triggers);
        looked_at += physics.colliders_looked_at();
        physics.set_broadphase(false);
        physics.overlap_sphere(c, radius, walk, mask, triggers);
        physics.set_broadphase(true);
        ASSERT_EQ(grid, walk) << "sphere " << n;
        found += walk.size();
    }
    EXPECT_GT(found, 3000u);
    EXPECT_LT(looked_at, 3000u * physics.collider_count() / 4);
}

TEST_F(QueryGrid, SceneryChangedSinceTheStepIsStillSeen) {
    // Straight down onto a small static, then that static moved, resized or switched off by game
    // code before any step: the next query must see it as it is now, and after a step the grid
    // takes over again.
    SceneObject& post = *statics[40];
    const Vec3 first_place = post.transform().position();
    std::size_t looked_at = 0;  // by the grid's side of the last check
    auto check = [&](const char* what) {
        for (const Vec3 at : {first_place, post.transform().position()}) {
            const RayQuery down{
                at + Vec3{0.0f, 30.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, kInfinity, kAllLayers, true};
            const auto grid =
                physics.raycast(down.origin, down.direction, down.max_distance, down.mask, down.triggers);
            looked_at = physics.colliders_looked_at();
            EXPECT_TRUE(same_bits(grid, plain(down))) << what;
            const Vec3 beside = at + Vec3{3.0f, 0.0f, 0.0f};
            const std::vector<Collider*> near = physics.overlap_sphere(beside, 4.0f);
            physics.set_broadphase(false);
            EXPECT_EQ(near, physics.overlap_sphere(beside, 4.0f)) << what;
            physics.set_broadphase(true);
        }
    };
    check("as built");
    EXPECT_LT(looked_at, physics.collider_count());

    post.transform().set_position(statics[41]->transform().position());
    check("moved");
    EXPECT_EQ(looked_at, physics.collider_count());  // the walk, until a step
    physics.step(kFrame);
    check("moved, after a step");
    EXPECT_LT(looked_at, physics.collider_count());

    if (auto* b = post.get_component<BoxCollider>()) b->size = {40.0f, 2.0f, 40.0f};
    if (auto* s = post.get_component<SphereCollider>()) s->radius = 20.0f;
    if (auto* c = post.get_component<CapsuleCollider>()) c->radius = 20.0f;
    physics.shape_changed();
    check("grown");
    physics.step(kFrame);
    check("grown, after a step");

    statics[11]->parent()->transform().set_position({-60.0f, 0.0f, 60.0f});
    check("parent moved");
    statics[22]->set_parent(movers[0]);
    physics.step(kFrame);
    check("now riding a mover");
    post.get_component<Collider>()->set_enabled(false);
    check("off");
    physics.step(kFrame);
    check("off, after a step");
}

// A few small statics make a small grid; below, around and above them lies scenery far larger
// than that grid, as in a mission field: a ground slab, a sea slab on it, a ceiling, a box turned
// across the whole field, one that overhangs the grid on one side, a sphere as big as a hill
// under the ground and a capsule along the field.
struct Layout {
    const char* name;
    int smalls;
    float spread;  // the small statics stand within this distance of (0, 0, 200)
    float min_size, max_size;
};

class QueryGridWideScenery : public PhysicsTest, public ::testing::WithParamInterface<Layout> {
  protected:
    void SetUp() override {
        const Layout& l = GetParam();
        Random r(31);
        for (int i = 0; i < l.smalls; ++i) {
            SceneObject& o = make(
                "Small" + std::to_string(i),
                {r.range(-l.spread, l.spread), r.range(0.0f, 30.0f), 200.0f + r.range(-l.spread, l.spread)});
            if (i % 3 == 2) o.set_layer(2);
            const float size = r.range(l.min_size, l.max_size);
            if (i % 2 == 0)
                box(o, {size, r.range(l.min_size, l.max_size), size}, i % 4 == 0);
            else
                sphere(o, size * 0.5f, i % 5 == 1);
        }
        struct Big {
            const char* name;
            Vec3 at;
            Vec3 size;
            float yaw = 0.0f;
            const char* tag = "Environment";
        };
        const Big bigs[] = {
            {"Ground", {0.0f, -5.0f, 0.0f}, {2400.0f, 10.0f, 2400.0f}},
            {"Sea", {-500.0f, -4.5f, 0.0f}, {400.0f, 10.0f, 2400.0f}, 0.0f, "Water"},
            {"Ceiling", {100.0f, 400.0f, -50.0f}, {3000.0f, 2.0f, 3000.0f}},
            {"Turned", {0.0f, 60.0f, 0.0f}, {1500.0f, 20.0f, 50.0f}, 45.0f},
            {"Overhang", {250.0f, 12.0f, 150.0f}, {700.0f, 4.0f, 30.0f}},
        };
        for (const Big& b : bigs) {
            SceneObject& o = make(b.name, b.at);
            o.set_tag(b.tag);
            o.transform().set_euler_angles({0.0f, b.yaw, 0.0f});
            box(o, b.size);
        }
        sphere(make("Buried", {300.0f, -1000.0f, 300.0f}), 995.0f);
        capsule(make("Pipe", {-100.0f, 3.0f, 0.0f}), 2.0f, 2000.0f, 2);
        SceneObject& mover = make("Mover", {0.0f, 2.0f, 0.0f});
        box(mover, {3.0f, 1.5f, 5.0f}, true);
        body(mover, false, true);
        physics.step(kFrame);  // builds the grid
    }

    QuerySampler sampler(std::uint64_t seed) {
        std::vector<Bounds> near;
        Bounds area{{kInfinity, kInfinity, kInfinity}, {-kInfinity, -kInfinity, -kInfinity}};
        for (Collider* c : engine.world().find_components<Collider>()) {
            near.push_back(c->bounds());
            area.enclose(c->bounds());
        }
        return QuerySampler(seed, area, near);
    }
};

TEST_P(QueryGridWideScenery, StraightDownAndUpEverywhereHitWhatTheWalkHits) {
    PinTally tally;
    int sea = 0;
    int expected_sea = 0;
    for (float z = -1600.0f; z <= 1600.0f; z += 50.0f) {
        for (float x = -1600.0f; x <= 1600.0f; x += 50.0f) {
            for (const float y : {2.0f, 150.0f, 1000.0f, -30.0f}) {
                for (const float dy : {-1.0f, 1.0f}) {
                    const RayQuery q{{x, y, z}, {0.0f, dy, 0.0f}};
                    ASSERT_TRUE(ray_matches_walk(physics, q, tally));
                    // Well inside the sea, a ray down from just above it finds the water.
                    if (y != 2.0f || dy > 0.0f ||
                        !(x > -700.0f && x < -300.0f && z > -1200.0f && z < 1200.0f))
                        continue;
                    ++expected_sea;
                    const auto hit = physics.raycast(q.origin, q.direction);
                    if (hit && hit->object->compare_tag("Water")) ++sea;
                }
            }
        }
    }
    EXPECT_EQ(expected_sea, 7 * 47);
    EXPECT_EQ(sea, expected_sea);
    EXPECT_GT(tally.hits, tally.queries / 2);
}

TEST_P(QueryGridWideScenery, RayCastsHitWhatWalkingEveryColliderHits) {
    QuerySampler sample = sampler(11);
    PinTally tally;
    for (int n = 0; n < 8000; ++n) ASSERT_TRUE(ray_matches_walk(physics, sample.ray(), tally)) << "ray " << n;
    EXPECT_GT(tally.hits, tally.queries / 10);
    EXPECT_LT(tally.looked_at, tally.queries * physics.collider_count()) << "the grid took part";
}

TEST_P(QueryGridWideScenery, OverlapsListWhatWalkingEveryColliderLists) {
    QuerySampler sample = sampler(12);
    PinTally tally;
    for (int n = 0; n < 4000; ++n)
        ASSERT_TRUE(sphere_matches_walk(physics, sample.sphere(), tally)) << "sphere " << n;
    EXPECT_GT(tally.hits, tally.queries / 2);
    // A grid of one static has nothing to leave out of a sphere's cells.
    if (GetParam().smalls > 1) {
        EXPECT_LT(tally.looked_at, tally.queries * physics.collider_count()) << "the grid took part";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, QueryGridWideScenery,
                         ::testing::Values(Layout{"one", 1, 0.0f, 10.0f, 10.0f},
                                           Layout{"few_large", 8, 150.0f, 20.0f, 60.0f},
                                           Layout{"many_small", 60, 150.0f, 1.0f, 8.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace td::test
