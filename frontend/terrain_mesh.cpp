// Terrain mesh generation.
#include "frontend/terrain_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderers.h"

namespace td::frontend {

namespace {

// Turns a well-formed height grid into vertices and triangle indices around the terrain's own
// origin. Vertices are stored row by row, in the same order as the heights and tints, so one index
// serves all three and the triangles can be computed from the column count. Colours are layered by
// successive blends, each covering part of what came before.
Color blend(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

}  // namespace

TerrainMeshData make_terrain_mesh(const TerrainRenderer& t) {
    TerrainMeshData m;
    if (!t.well_formed()) return m;
    const int nx = t.columns, nz = t.rows;
    const float dx = t.size.x / static_cast<float>(nx - 1), dz = t.size.y / static_cast<float>(nz - 1);
    // Clamping lets the slope at the border ask for neighbours outside the grid.
    const auto h = [&](int x, int z) {
        x = std::clamp(x, 0, nx - 1);
        z = std::clamp(z, 0, nz - 1);
        return t.heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(nx) +
                         static_cast<std::size_t>(x)];
    };
    m.vertices.reserve(static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz));
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            const std::size_t i =
                static_cast<std::size_t>(z) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(x);
            const float y = h(x, z);
            // Central differences; the normal of the surface y = h(x, z).
            const float gx = (h(x + 1, z) - h(x - 1, z)) / (2 * dx),
                        gz = (h(x, z + 1) - h(x, z - 1)) / (2 * dz);
            const Vec3 n = normalized(Vec3{-gx, 1.0f, -gz});
            // Grass (towards the field colour where tinted), sand by the shore, rock where steep,
            // snow high up.
            Color c = blend(t.grass, t.field, t.tints.empty() ? 0.0f : t.tints[i]);
            // Full shore colour from 1 below shore_height, half at it, none from 1 above.
            c = blend(c, t.shore, (t.shore_height + 1.0f - y) * 0.5f);
            // Rock starts where n.y falls below 0.82 and is complete at 0.70; n.y = 0.76 gives
            // half.
            c = blend(c, t.rock, (0.82f - n.y) / 0.12f);
            // Flat ground at snow_height gets 0.6 and is fully white 12 higher; at n.y = 0.7 the
            // slope adds nothing.
            c = blend(c, t.snow, (y - t.snow_height) / 30.0f + (n.y - 0.7f) * 2.0f);
            TerrainVertex v{};
            v.position[0] = -t.size.x * 0.5f + static_cast<float>(x) * dx;
            v.position[1] = y;
            v.position[2] = -t.size.y * 0.5f + static_cast<float>(z) * dz;
            v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
            v.color[0] = c.r, v.color[1] = c.g, v.color[2] = c.b, v.color[3] = 1.0f;
            m.vertices.push_back(v);
        }
    m.indices.reserve(static_cast<std::size_t>(nx - 1) * static_cast<std::size_t>(nz - 1) * 6);
    for (int z = 0; z + 1 < nz; ++z)
        for (int x = 0; x + 1 < nx; ++x) {
            // With nx = 4, the cell x = 1, z = 2 has a = 9, b = 10, c = 13, d = 14.
            const auto a = static_cast<std::uint32_t>(z * nx + x), b = a + 1;
            const auto c = a + static_cast<std::uint32_t>(nx), d = c + 1;
            // Both triangles share the edge a to d. terrain_surface splits its cells along the
            // same diagonal, so change them together or shadows leave the drawn ground.
            m.indices.insert(m.indices.end(), {a, d, b, a, c, d});  // counter-clockwise from above
        }
    return m;
}

}  // namespace td::frontend
