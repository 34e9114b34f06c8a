// Meshes for the primitive shapes scene data names (box, sphere, capsule, cylinder, plane) and a few
// the view needs (ring, disc, billboard quad). Unit sized and centred, so an object's scale or
// collider size stretches them; built on the CPU once and uploaded by the renderer.
#pragma once

#include <cstdint>
#include <vector>

namespace td::frontend {

struct MeshVertex {
    float position[3];
    float normal[3];
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

enum class Primitive : std::uint8_t {
    Box,
    Sphere,
    Capsule,
    Cylinder,
    Plane,
    Ring,
    Disc,
    Quad,
    Mound,
    Cone,
    Prism,
    Count
};
inline constexpr int kPrimitiveCount = static_cast<int>(Primitive::Count);

// Box: 1x1x1. Sphere: diameter 1. Capsule and cylinder: diameter 1, height 2 along y (capsule caps
// included). Plane: 1x1 in x-z facing +y. Ring: a torus of outer diameter 1 in the x-y plane. Disc:
// diameter 1 in x-z facing +y. Quad: 1x1 in x-y facing -z (billboards). Mound: a hill standing on
// the bottom of the unit box and filling most of it (the box is its collider). Cone: base of
// diameter 1 at y = -0.5, tip at y = 0.5 (a conifer's crown). Prism: a gable roof, its ridge along z
// at the top of the unit box, its eaves along the bottom edges.
MeshData make_primitive(Primitive p);

}  // namespace td::frontend
