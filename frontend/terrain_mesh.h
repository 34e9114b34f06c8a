// The ground of a TerrainRenderer as a mesh: one vertex per height sample, coloured by its height,
// steepness and tint, two triangles per grid cell. Built on the CPU when a scene's terrain is first
// drawn and uploaded by the renderer.
#pragma once

#include <cstdint>
#include <vector>

namespace td {
class TerrainRenderer;
}

namespace td::frontend {

struct TerrainVertex {
    float position[3];  // metres from the terrain object's position
    float normal[3];
    float color[4];
};

struct TerrainMeshData {
    std::vector<TerrainVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Empty when the grid is not well formed (TerrainRenderer::well_formed).
TerrainMeshData make_terrain_mesh(const TerrainRenderer& terrain);

}  // namespace td::frontend
