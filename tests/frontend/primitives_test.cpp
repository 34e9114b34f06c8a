// The primitive meshes are wound so that back-face culling keeps what faces the camera: every
// triangle counter-clockwise seen from the side its vertex normals point to, and the closed shapes
// closed, every edge shared by exactly two triangles running opposite ways.
#include "frontend/primitives.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace {

namespace fr = td::frontend;

// Positions rounded to a grid, so that vertices repeated along seams count as one point.
using Point = std::array<long, 3>;
// Scaling by 1e4 before rounding gives a grid of 0.0001: 0.5 and 0.50002 both become 5000, so seam
// copies that differ by float error compare equal. Normals are ignored, since copies at a seam may
// carry different ones.
Point key(const fr::MeshVertex& v) {
    return {std::lround(v.position[0] * 1e4), std::lround(v.position[1] * 1e4),
            std::lround(v.position[2] * 1e4)};
}

class PrimitiveMesh : public ::testing::TestWithParam<fr::Primitive> {};

TEST_P(PrimitiveMesh, TrianglesFaceTheirNormals) {
    const fr::MeshData m = fr::make_primitive(GetParam());
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    int facing = 0;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const auto& a = m.vertices[m.indices[t]];
        const auto& b = m.vertices[m.indices[t + 1]];
        const auto& c = m.vertices[m.indices[t + 2]];
        float e1[3], e2[3];
        for (int k = 0; k < 3; ++k)
            e1[k] = b.position[k] - a.position[k], e2[k] = c.position[k] - a.position[k];
        // The cross product e1 x e2 points to the side from which a, b, c run counter-clockwise.
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        // The cross product's length is twice the triangle's area; as a threshold against zero the
        // factor does not matter.
        const float area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A triangle without area has no direction: its dot product would be about 0 and fail the
        // check below.
        if (area < 1e-7f) continue;  // the poles of a sphere
        float dot = 0;
        // Neither vector is normalised because the sign alone is tested. Summing the three normals
        // compares the face with their average direction.
        for (int k = 0; k < 3; ++k) dot += n[k] * (a.normal[k] + b.normal[k] + c.normal[k]);
        EXPECT_GT(dot, 0.0f) << "triangle " << t / 3;
        ++facing;
    }
    // Guards against a mesh whose triangles were all skipped, which would otherwise pass
    // unchecked.
    EXPECT_GT(facing, 0);
}

TEST_P(PrimitiveMesh, ClosedShapesHaveEveryEdgeTwiceInOppositeDirections) {
    const fr::Primitive p = GetParam();
    const fr::MeshData m = fr::make_primitive(p);
    // Counts directed edges, so from-to and to-from are separate entries.
    std::map<std::pair<Point, Point>, int> edges;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const Point a = key(m.vertices[m.indices[t]]), b = key(m.vertices[m.indices[t + 1]]),
                    c = key(m.vertices[m.indices[t + 2]]);
        // With a == b the sliver would add a-a, a-c and c-a, spoiling the counts of real edges
        // between a and c.
        if (a == b || b == c || c == a) continue;  // the poles' slivers
        for (int e = 0; e < 3; ++e) {
            const Point from = key(m.vertices[m.indices[t + e]]);
            const Point to = key(m.vertices[m.indices[t + (e + 1) % 3]]);
            ++edges[{from, to}];
        }
    }
    bool closed = true;
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        // In a lone quad split into ABC and ACD, the diagonal appears as C-A and A-C and matches,
        // but A-B has no reverse, so the mesh counts as open.
        if (count != 1 || back == edges.end() || back->second != 1) closed = false;
    }
    // Checked both ways: a shape that is_closed calls open must really have an unmatched edge.
    EXPECT_EQ(closed, fr::is_closed(p));
}

TEST_P(PrimitiveMesh, IsTheSameEveryTime) {
    const fr::MeshData a = fr::make_primitive(GetParam()), b = fr::make_primitive(GetParam());
    // Must stop the test on a mismatch, because the loop below indexes b by a's size.
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    EXPECT_EQ(a.indices, b.indices);
    for (std::size_t i = 0; i < a.vertices.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.vertices[i].position[k], b.vertices[i].position[k]);
            EXPECT_EQ(a.vertices[i].normal[k], b.vertices[i].normal[k]);
        }
}

// The enum value is the index, so the names must keep the enum's order. A missing name would leave
// a null pointer at the end, which std::string must not be given.
const char* name_of(fr::Primitive p) {
    constexpr const char* kNames[fr::kPrimitiveCount] = {"box",  "sphere",   "capsule", "cylinder", "plane",
                                                         "ring", "disc",     "quad",    "bird",     "wing",
                                                         "fin",  "fuselage", "mound",   "cone",     "prism"};
    return kNames[static_cast<int>(p)];
}

// The list is written by hand: a new primitive is tested once it is added here and named in
// name_of, where the names must be unique.
INSTANTIATE_TEST_SUITE_P(All, PrimitiveMesh,
                         ::testing::Values(fr::Primitive::Box, fr::Primitive::Sphere, fr::Primitive::Capsule,
                                           fr::Primitive::Cylinder, fr::Primitive::Plane, fr::Primitive::Ring,
                                           fr::Primitive::Disc, fr::Primitive::Quad, fr::Primitive::Bird,
                                           fr::Primitive::Wing, fr::Primitive::Fin, fr::Primitive::Fuselage,
                                           fr::Primitive::Mound, fr::Primitive::Cone, fr::Primitive::Prism),
                         [](const auto& info) { return std::string(name_of(info.param)); });

}  // namespace
