// Meshes for the primitive shapes scene data names (box, sphere, capsule, cylinder, plane) and a few
// the view needs (ring, disc, billboard quad, bird). Unit sized and centred, so an object's scale or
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
    Bird,
    Wing,
    Fin,
    Fuselage,
    Mound,
    Cone,
    Prism,
    Count
};
inline constexpr int kPrimitiveCount = static_cast<int>(Primitive::Count);

// Box: 1x1x1. Sphere: diameter 1. Capsule and cylinder: diameter 1, height 2 along y (capsule caps
// included). Plane: 1x1 in x-z facing +y. Ring: a torus of outer diameter 1 in the x-y plane. Disc:
// diameter 1 in x-z facing +y. Quad: 1x1 in x-y facing -z (billboards). Bird: a gull gliding along
// +z, its wings (span 1 along x) bent up at the shoulder and down at the wrist, with body, head,
// beak and tail, built of closed parts. Mound: a hill standing on the bottom of the unit box and
// filling most of it (the box is its collider). Cone: base of diameter 1 at y = -0.5, tip at
// y = 0.5 (a conifer's crown). Prism: a gable roof, its ridge along z at the top of the unit box, its
// eaves along the bottom edges. Wing: 1x1x1, span along x, an aerofoil's section across z (the
// rounded leading edge at +z) and y. Fin: the same standing up (span along y, thickness along x).
// Fuselage: a body of revolution 1 long along y and 1 across, nose rounded at +y, tail narrowing
// towards -y.
// Triangles are wound counter-clockwise seen from outside (from the side the normals face).
MeshData make_primitive(Primitive p);
// Whether the shape encloses a volume, so its back faces never show from outside.
bool is_closed(Primitive p);

}  // namespace td::frontend
