// Ray casts and sphere overlaps look only at the grid cells they reach, plus the wide statics and
// the movers. Over a busy scene and thousands of seeded rays and spheres, that must answer exactly
// what walking every collider answers: the same collider, point, normal and distance bit for bit,
// the same overlap lists in the same order, through ties, rays starting inside, triggers, layer
// masks, inactive and disabled colliders, and scenery moved since the last step.
#include <cstring>

#include "engine/math/random.h"
#include "physics_fixture.h"

namespace td::test {
namespace {

struct RayQuery {
    Vec3 origin;
    Vec3 direction;
    float max_distance = kInfinity;
    std::uint32_t mask = kAllLayers;
    bool triggers = false;
};

bool same_bits(const std::optional<RaycastHit>& a, const std::optional<RaycastHit>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->collider == b->collider && a->object == b->object &&
           std::memcmp(&a->point, &b->point, sizeof(Vec3)) == 0 &&
           std::memcmp(&a->normal, &b->normal, sizeof(Vec3)) == 0 &&
           std::memcmp(&a->distance, &b->distance, sizeof(float)) == 0;
}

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

}  // namespace
}  // namespace td::test
