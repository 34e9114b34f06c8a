// Shadow placement.
#include "frontend/shadow.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderers.h"

namespace td::frontend {

namespace {

// Finds where a caster's blob shadow lies and how dark and wide it is. A ray goes straight down
// through the physics world and starts again just below a hit that belongs to the caster, while
// the drawn terrain gives its own height at the same x, z. The higher of the two surfaces wins,
// and one shared step turns it into a spot, so lift, fade and spread follow the same rule for
// both. Nothing is kept between calls.
bool part_of(const SceneObject* o, const SceneObject& caster) {
    for (; o; o = o->parent())
        if (o == &caster) return true;
    return false;
}

}  // namespace

// The grid is taken as centred on the object's position and aligned with the world axes.
std::optional<SurfacePoint> terrain_surface(const TerrainRenderer& t, float x, float z) {
    if (!t.well_formed() || !t.visible()) return std::nullopt;
    const Vec3 at = t.object().transform().position();
    const int nx = t.columns, nz = t.rows;
    const float dx = t.size.x / static_cast<float>(nx - 1), dz = t.size.y / static_cast<float>(nz - 1);
    // Position in grid steps: with size.x 100, 11 columns and the object at 0, dx is 10 and x =
    // -20 gives gx = 3.
    const float gx = (x - at.x + t.size.x * 0.5f) / dx, gz = (z - at.z + t.size.y * 0.5f) / dz;
    // Written as a negated "inside" test so that a NaN is turned away too, before the casts to
    // int.
    if (!(gx >= 0 && gz >= 0 && gx <= static_cast<float>(nx - 1) && gz <= static_cast<float>(nz - 1)))
        return std::nullopt;
    // A point on the far edge has gx = nx - 1, where no cell starts; it goes to the last cell with
    // fx = 1.
    const int cx = std::min(static_cast<int>(gx), nx - 2), cz = std::min(static_cast<int>(gz), nz - 2);
    const float fx = gx - static_cast<float>(cx), fz = gz - static_cast<float>(cz);
    const auto h = [&](int i, int j) {
        return t.heights[static_cast<std::size_t>(cz + j) * static_cast<std::size_t>(nx) +
                         static_cast<std::size_t>(cx + i)];
    };
    const float a = h(0, 0), b = h(1, 0), c = h(0, 1), d = h(1, 1);
    // The cell's two triangles meet along its diagonal from (0, 0) to (1, 1).
    float sx, sz, y;
    // With a = 0, b = 2, d = 3, fx = 0.5 and fz = 0.25, y is 0 + 1 + 0.25 = 1.25. On the diagonal
    // both branches give the same height.
    if (fx >= fz) {
        sx = (b - a) / dx, sz = (d - b) / dz;
        y = a + fx * (b - a) + fz * (d - b);
    } else {
        sx = (d - c) / dx, sz = (c - a) / dz;
        y = a + fz * (c - a) + fx * (d - c);
    }
    return SurfacePoint{at.y + y, normalized(Vec3{-sx, 1.0f, -sz})};
}

std::optional<ShadowSpot> shadow_below(const PhysicsWorld& physics, const SceneObject& caster, float rest,
                                       const TerrainRenderer* terrain) {
    const Vec3 down{0, -1, 0};
    const Vec3 origin = caster.transform().position();
    std::optional<SurfacePoint> relief;
    if (terrain) {
        relief = terrain_surface(*terrain, origin.x, origin.z);
        if (relief && relief->height > origin.y) relief.reset();  // flying below the drawn relief
    }
    // The nearer of the relief and what the ray hits.
    const auto spot_at = [&](Vec3 point, Vec3 normal) -> std::optional<ShadowSpot> {
        if (relief && relief->height > point.y) point.y = relief->height, normal = relief->normal;
        ShadowSpot spot;
        spot.normal = normal;
        spot.point = point + normal * kShadowLift;
        // 80 above the surface with rest 5 gives height 75, fade 0.5, strength 0.15 and spread
        // 2.25.
        spot.height = std::max(origin.y - point.y - rest, 0.0f);
        const float fade = 1.0f - spot.height / kShadowReach;
        spot.strength = kShadowMaxStrength * fade * fade;
        spot.spread = 1.0f + spot.height / 60.0f;
        // The height test is needed because past the reach fade turns negative and its square
        // grows again.
        if (spot.height >= kShadowReach || spot.strength < 0.01f) return std::nullopt;
        return spot;
    };
    Vec3 from = origin;
    // The caster's own colliders the ray does not start inside (a wheel, a float) are passed
    // through; a few of them at most.
    for (int tries = 0; tries < 4; ++tries) {
        // What earlier tries have covered is taken off, so restarts do not lengthen the total
        // reach.
        const float reach = kShadowReach + rest - (origin.y - from.y);
        const auto hit = reach > 0 ? physics.raycast(from, down, reach) : std::nullopt;
        if (!hit) break;
        if (part_of(hit->object, caster)) {
            from = hit->point + down * 0.01f;
            continue;
        }
        return spot_at(hit->point, hit->normal);
    }
    if (relief) return spot_at({origin.x, relief->height, origin.z}, relief->normal);
    return std::nullopt;
}

}  // namespace td::frontend
