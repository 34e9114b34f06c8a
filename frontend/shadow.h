// Where a shadow falls: straight below its caster on the first solid collider (ground, water,
// a deck, a roof) within reach, found through the physics world's ray query, which reads the
// world and changes nothing, or on the drawn terrain's relief where that is higher. The blob fades
// and spreads with the caster's height above that spot.
#pragma once

#include <optional>

#include "engine/math/vec.h"

namespace td {
class PhysicsWorld;
class SceneObject;
class TerrainRenderer;
}  // namespace td

namespace td::frontend {

struct ShadowSpot {
    Vec3 point;          // on the surface hit, lifted a little so it never fights it for depth
    Vec3 normal;         // of the surface hit
    float height = 0;    // of the caster above its resting height over this spot
    float strength = 0;  // the blob's darkness, 0 to kMaxStrength
    float spread = 1;    // how much wider than at rest the blob is drawn
};

inline constexpr float kShadowReach = 150.0f;      // no shadow from higher than this
inline constexpr float kShadowMaxStrength = 0.6f;  // at rest on the ground
inline constexpr float kShadowLift = 0.1f;         // above the surface: over runway paint too

// The spot below `caster`'s position; `rest` is how far below it the surface lies when the caster
// stands on it. Colliders of the caster and its children are looked through; `terrain` (may be
// null) is the relief drawn over the ground. None when nothing solid lies within reach or the
// shadow would be too faint to see.
std::optional<ShadowSpot> shadow_below(const PhysicsWorld& physics, const SceneObject& caster, float rest,
                                       const TerrainRenderer* terrain = nullptr);

// The height of a terrain's drawn surface (its triangles, as the renderer draws them) at world x, z
// and its normal there; none outside its grid or for a grid that is not whole.
struct SurfacePoint {
    float height = 0;
    Vec3 normal{0, 1, 0};
};
std::optional<SurfacePoint> terrain_surface(const TerrainRenderer& terrain, float x, float z);

}  // namespace td::frontend
