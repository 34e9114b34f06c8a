// Shadow placement.
#include "frontend/shadow.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"

namespace td::frontend {

namespace {

bool part_of(const SceneObject* o, const SceneObject& caster) {
    for (; o; o = o->parent())
        if (o == &caster) return true;
    return false;
}

}  // namespace

std::optional<ShadowSpot> shadow_below(const PhysicsWorld& physics, const SceneObject& caster, float rest) {
    const Vec3 down{0, -1, 0};
    const Vec3 origin = caster.transform().position();
    Vec3 from = origin;
    // The caster's own colliders the ray does not start inside (a wheel, a float) are passed
    // through; a few of them at most.
    for (int tries = 0; tries < 4; ++tries) {
        const float reach = kShadowReach + rest - (origin.y - from.y);
        if (reach <= 0) return std::nullopt;
        const auto hit = physics.raycast(from, down, reach);
        if (!hit) return std::nullopt;
        if (part_of(hit->object, caster)) {
            from = hit->point + down * 0.01f;
            continue;
        }
        ShadowSpot spot;
        spot.normal = hit->normal;
        spot.point = hit->point + hit->normal * kShadowLift;
        spot.height = std::max(origin.y - hit->point.y - rest, 0.0f);
        const float fade = 1.0f - spot.height / kShadowReach;
        spot.strength = kShadowMaxStrength * fade * fade;
        spot.spread = 1.0f + spot.height / 60.0f;
        if (spot.strength < 0.01f) return std::nullopt;
        return spot;
    }
    return std::nullopt;
}

}  // namespace td::frontend
