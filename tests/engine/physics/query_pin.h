// Pins the physics world's ray casts and sphere overlaps, as its grid answers them, against
// walking every collider: the same collider, point, normal and distance bit for bit, and the same
// overlap lists in the same order. Also samples queries over a scene and well beyond it, so the
// same pin runs on a fixture built in code and on shipped scenes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "engine/physics/physics_world.h"

namespace td::test {

struct RayQuery {
    Vec3 origin;
    Vec3 direction;
    float max_distance = kInfinity;
    std::uint32_t mask = kAllLayers;
    bool triggers = false;
};

struct SphereQuery {
    Vec3 center;
    float radius = 0.0f;
    std::uint32_t mask = kAllLayers;
    bool triggers = true;
};

inline bool same_bits(const std::optional<RaycastHit>& a, const std::optional<RaycastHit>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return a->collider == b->collider && a->object == b->object &&
           std::memcmp(&a->point, &b->point, sizeof(Vec3)) == 0 &&
           std::memcmp(&a->normal, &b->normal, sizeof(Vec3)) == 0 &&
           std::memcmp(&a->distance, &b->distance, sizeof(float)) == 0;
}

inline std::ostream& operator<<(std::ostream& os, const RayQuery& q) {
    return os << "ray from " << q.origin << " along " << q.direction << " reach " << q.max_distance
              << " mask " << q.mask << (q.triggers ? " with triggers" : "");
}

inline std::ostream& operator<<(std::ostream& os, const SphereQuery& q) {
    return os << "sphere at " << q.center << " radius " << q.radius << " mask " << q.mask
              << (q.triggers ? " with triggers" : "");
}

inline std::string describe(const std::optional<RaycastHit>& h) {
    if (!h) return "nothing";
    std::ostringstream os;
    os.precision(9);
    os << h->object->name() << " at " << h->point << " normal " << h->normal << " distance " << h->distance;
    return os.str();
}

// What the grid's side of a run of pinned queries looked at and found.
struct PinTally {
    std::size_t queries = 0;
    std::size_t hits = 0;       // rays that hit, spheres' colliders found
    std::size_t looked_at = 0;  // colliders the grid's side looked at
};

inline ::testing::AssertionResult ray_matches_walk(PhysicsWorld& physics, const RayQuery& q,
                                                   PinTally& tally) {
    const auto grid = physics.raycast(q.origin, q.direction, q.max_distance, q.mask, q.triggers);
    tally.looked_at += physics.colliders_looked_at();
    ++tally.queries;
    physics.set_broadphase(false);
    const auto walk = physics.raycast(q.origin, q.direction, q.max_distance, q.mask, q.triggers);
    physics.set_broadphase(true);
    if (walk) ++tally.hits;
    if (same_bits(grid, walk)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << q << ": the grid finds " << describe(grid) << ", the walk " << describe(walk);
}

inline ::testing::AssertionResult sphere_matches_walk(PhysicsWorld& physics, const SphereQuery& q,
                                                      PinTally& tally) {
    std::vector<Collider*> grid;
    std::vector<Collider*> walk;
    physics.overlap_sphere(q.center, q.radius, grid, q.mask, q.triggers);
    tally.looked_at += physics.colliders_looked_at();
    ++tally.queries;
    physics.set_broadphase(false);
    physics.overlap_sphere(q.center, q.radius, walk, q.mask, q.triggers);
    physics.set_broadphase(true);
    tally.hits += walk.size();
    if (grid == walk) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << q << ": the grid lists " << grid.size() << ", the walk " << walk.size();
}

// Samples queries over a scene: `area` spans what it holds (the largest colliders included),
// `near` the bounds of colliders worth aiming at. Origins lie over the area and as far again
// beyond each side, high above and deep below it; rays go straight down or up, level, steep, along
// the axes, aimed at a collider (sometimes from inside it) or in from far outside.
class QuerySampler {
  public:
    QuerySampler(std::uint64_t seed, const Bounds& area, std::vector<Bounds> near)
        : r_(seed), area_(area), near_(std::move(near)) {
        const Vec3 size = area.max - area.min;
        reach_ = std::fmax(size.x, std::fmax(size.y, size.z)) + 1.0f;
        outer_ = {area.min - size - Vec3{10.0f, 10.0f, 10.0f}, area.max + size + Vec3{10.0f, 10.0f, 10.0f}};
    }

    RayQuery ray() {
        RayQuery q;
        q.origin = anywhere();
        const int kind = r_.range_int(0, 8);
        if (kind == 0) {
            q.origin.y = area_.max.y + r_.range(0.0f, 300.0f);
            q.direction = {0.0f, -1.0f, 0.0f};
        } else if (kind == 1) {
            q.origin.y = area_.min.y - r_.range(0.0f, 300.0f);
            q.direction = {0.0f, 1.0f, 0.0f};
        } else if (kind == 2) {
            // Level at a height where things stand, as the pilot looks ahead.
            q.origin.y = r_.range(area_.min.y, area_.max.y);
            q.direction = {r_.range(-1.0f, 1.0f), 0.0f, r_.range(-1.0f, 1.0f)};
        } else if (kind == 3) {
            const float s = r_.range_int(0, 2) == 0 ? -1.0f : 1.0f;
            const int axis = r_.range_int(0, 3);
            q.direction = {axis == 0 ? s : 0.0f, axis == 1 ? s : 0.0f, axis == 2 ? s : 0.0f};
        } else if (kind == 4 && !near_.empty()) {
            const Bounds& b = pick();
            const Vec3 at = b.center();
            if (r_.range_int(0, 3) == 0) q.origin = within(b);
            q.direction = at - q.origin + Vec3{0.0f, 0.01f, 0.0f};
        } else if (kind == 5) {
            // From far outside, into the area.
            const Vec3 at = near_.empty() ? within(area_) : within(pick());
            const Vec3 from{r_.range(-1.0f, 1.0f), r_.range(-1.0f, 1.0f), r_.range(-1.0f, 1.0f)};
            q.origin = at + normalized(from) * (3.0f * reach_);
            q.direction = at - q.origin;
        } else {
            q.direction = {r_.range(-1.0f, 1.0f), r_.range(-1.0f, 1.0f), r_.range(-1.0f, 1.0f)};
        }
        if (q.direction == Vec3::zero()) q.direction = {0.0f, -1.0f, 0.0f};
        const int reach = r_.range_int(0, 6);
        q.max_distance = reach < 3 ? kInfinity : (reach == 3 ? 0.0f : r_.range(0.0f, 2.0f * reach_));
        q.mask = mask();
        q.triggers = r_.range_int(0, 2) == 0;
        return q;
    }

    SphereQuery sphere() {
        SphereQuery q;
        q.center = r_.range_int(0, 2) == 0 || near_.empty() ? anywhere() : within(pick());
        const int size = r_.range_int(0, 6);
        q.radius = size == 0 ? 0.0f : (size == 1 ? r_.range(0.0f, reach_) : r_.range(0.0f, 30.0f));
        q.mask = mask();
        q.triggers = r_.range_int(0, 2) == 0;
        return q;
    }

  private:
    Vec3 within(const Bounds& b) {
        return {r_.range(b.min.x, b.max.x), r_.range(b.min.y, b.max.y), r_.range(b.min.z, b.max.z)};
    }
    Vec3 anywhere() { return within(outer_); }
    const Bounds& pick() {
        return near_[static_cast<std::size_t>(r_.range_int(0, static_cast<int>(near_.size())))];
    }
    std::uint32_t mask() {
        const int m = r_.range_int(0, 4);
        return m < 2 ? kAllLayers : (m == 2 ? ~layer_bit(r_.range_int(0, 8)) : layer_bit(r_.range_int(0, 8)));
    }

    Random r_;
    Bounds area_;
    Bounds outer_;
    std::vector<Bounds> near_;
    float reach_ = 1.0f;
};

}  // namespace td::test
