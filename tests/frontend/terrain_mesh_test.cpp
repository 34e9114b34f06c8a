// The ground's mesh from a height grid, and the shapes scenery stands on: a grid that is not whole
// draws nothing, samples are coloured by height, slope and tint, and a hill's mound stays inside the
// box its collider is.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/render/renderers.h"
#include "frontend/primitives.h"
#include "frontend/terrain_mesh.h"

namespace {

using td::frontend::make_terrain_mesh;

// Components are not copied: each grid is made where it is used.
std::unique_ptr<td::TerrainRenderer> grid(int columns, int rows, std::vector<float> heights,
                                          std::vector<float> tints = {}) {
    auto made = std::make_unique<td::TerrainRenderer>();
    td::TerrainRenderer& t = *made;
    t.size = {100, 100};
    t.columns = columns;
    t.rows = rows;
    t.heights = std::move(heights);
    t.tints = std::move(tints);
    t.grass = {0, 1, 0, 1};
    t.field = {1, 1, 0, 1};
    t.rock = {0.5f, 0.5f, 0.5f, 1};
    t.shore = {1, 0.8f, 0.5f, 1};
    t.snow = {1, 1, 1, 1};
    t.shore_height = -5;
    t.snow_height = 200;
    return made;
}

bool near_color(const float* c, td::Color want) {
    return std::abs(c[0] - want.r) < 0.02f && std::abs(c[1] - want.g) < 0.02f &&
           std::abs(c[2] - want.b) < 0.02f;
}

TEST(TerrainMesh, AGridThatIsNotWholeDrawsNothing) {
    const struct {
        const char* what;
        std::unique_ptr<td::TerrainRenderer> t;
    } cases[] = {
        {"one column", grid(1, 3, {0, 0, 0})},
        {"a height missing", grid(2, 2, {0, 0, 0})},
        {"a height too many", grid(2, 2, {0, 0, 0, 0, 0})},
        {"tints but not one a sample", grid(2, 2, {0, 0, 0, 0}, {0.5f})},
        {"no rows", grid(3, 0, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto mesh = make_terrain_mesh(*c.t);
        EXPECT_TRUE(mesh.vertices.empty());
        EXPECT_TRUE(mesh.indices.empty());
    }
}

TEST(TerrainMesh, SamplesSpanTheSizeAndAreColouredByHeightSlopeAndTint) {
    // 3 x 3 samples 50 m apart: flat grass with one tinted sample, a cliff up the last column, a
    // low corner by the shore and a snowy top.
    const auto made = grid(3, 3, {-20, 0, 0, 0, 0, 0, 250, 250, 250}, {0, 1, 0, 0, 0, 0, 0, 0, 0});
    const td::TerrainRenderer& t = *made;
    const auto mesh = make_terrain_mesh(t);
    ASSERT_EQ(mesh.vertices.size(), 9u);
    ASSERT_EQ(mesh.indices.size(), 2u * 2 * 2 * 3);
    EXPECT_FLOAT_EQ(mesh.vertices[0].position[0], -50);
    EXPECT_FLOAT_EQ(mesh.vertices[0].position[2], -50);
    EXPECT_FLOAT_EQ(mesh.vertices[8].position[0], 50);
    EXPECT_FLOAT_EQ(mesh.vertices[8].position[2], 50);
    EXPECT_FLOAT_EQ(mesh.vertices[4].position[1], 0);
    EXPECT_TRUE(near_color(mesh.vertices[0].color, t.shore)) << "below the shore height";
    EXPECT_TRUE(near_color(mesh.vertices[1].color, t.field)) << "tinted";
    EXPECT_TRUE(near_color(mesh.vertices[2].color, t.grass)) << "flat and untinted";
    EXPECT_TRUE(near_color(mesh.vertices[4].color, t.rock)) << "the foot of the cliff is steep";
    EXPECT_TRUE(near_color(mesh.vertices[7].color, t.snow) || near_color(mesh.vertices[7].color, t.rock))
        << "the cliff top";
    // The cliff's normal leans away from it, towards -z, and always up.
    EXPECT_LT(mesh.vertices[4].normal[2], -0.5f);
    for (const auto& v : mesh.vertices) EXPECT_GT(v.normal[1], 0.0f);
    for (std::uint32_t i : mesh.indices) EXPECT_LT(i, 9u);
}

TEST(Primitives, AMoundStandsOnTheBottomOfItsBoxAndStaysInside) {
    // The hill's collider is its box: the look may not stick out of it, and must reach its top and
    // stand on its bottom.
    const auto m = td::frontend::make_primitive(td::frontend::Primitive::Mound);
    ASSERT_FALSE(m.vertices.empty());
    float top = -1, bottom = 1;
    for (const auto& v : m.vertices) {
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(v.position[a], -0.5f - 1e-5f);
            EXPECT_LE(v.position[a], 0.5f + 1e-5f);
        }
        top = std::max(top, v.position[1]);
        bottom = std::min(bottom, v.position[1]);
        EXPECT_GT(v.normal[1], 0.0f);
    }
    EXPECT_NEAR(top, 0.5f, 1e-4f);
    EXPECT_NEAR(bottom, -0.5f, 1e-4f);
}

}  // namespace
