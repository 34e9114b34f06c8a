// Renderers: what draws an object, a mesh or a sprite, and the main colour of its material. Whether
// it draws is its enabled switch (on an active object).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace td {

class MeshRenderer : public GameComponent {
  public:
    std::string mesh;
    Color material_color = Color::white();

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("mesh", &MeshRenderer::mesh);
        c.field("material_color", &MeshRenderer::material_color);
    }

    bool visible() const { return is_active_and_enabled(); }
};

class SpriteRenderer : public GameComponent {
  public:
    std::string sprite;
    Color material_color = Color::white();

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("sprite", &SpriteRenderer::sprite);
        c.field("material_color", &SpriteRenderer::material_color);
    }

    bool visible() const { return is_active_and_enabled(); }
};

// The light and air of a scene: the sky's colours, the sun, haze and clouds. The renderer takes the
// first one on an active object; a scene without one gets the renderer's own daylight.
class Atmosphere : public GameComponent {
  public:
    Color zenith{0.26f, 0.5f, 0.86f, 1};
    Color horizon{0.74f, 0.84f, 0.93f, 1};
    Color below{0.5f, 0.6f, 0.5f, 1};  // the sky under the horizon, where no ground is drawn
    Color fog{0.74f, 0.84f, 0.93f, 1};
    float fog_distance = 900.0f;               // metres at which the haze has hidden about two thirds
    Vec3 sun_direction{-0.45f, 0.8f, -0.35f};  // towards the sun
    Color sun_color{0.72f, 0.72f, 0.72f, 1};
    Color ambient{0.38f, 0.38f, 0.38f, 1};
    float clouds = 0.0f;  // share of the sky covered, 0 to 1
    Color cloud_color{1, 1, 1, 1};
    float draw_distance = 0.0f;  // the camera's far plane is pushed out to this (0: the camera's own)

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("zenith", &Atmosphere::zenith);
        c.field("horizon", &Atmosphere::horizon);
        c.field("below", &Atmosphere::below);
        c.field("fog", &Atmosphere::fog);
        c.field("fog_distance", &Atmosphere::fog_distance);
        c.field("sun_direction", &Atmosphere::sun_direction);
        c.field("sun_color", &Atmosphere::sun_color);
        c.field("ambient", &Atmosphere::ambient);
        c.field("clouds", &Atmosphere::clouds);
        c.field("cloud_color", &Atmosphere::cloud_color);
        c.field("draw_distance", &Atmosphere::draw_distance);
    }
};

// Ground drawn from a grid of heights: `columns` x `rows` samples (row-major, rows along z) spread
// evenly over `size` metres round the object's position. Each sample's colour comes from its height
// and steepness: `shore` up to `shore_height`, `grass` above, `rock` on steep slopes, `snow` above
// `snow_height`; `tints` (one value per sample, 0 to 1, may be empty) blends grass towards `field`
// for fields and patches. Only a look: what the aircraft can reach carries colliders of its own.
class TerrainRenderer : public GameComponent {
  public:
    Vec2 size{1000, 1000};
    int columns = 0;
    int rows = 0;
    std::vector<float> heights;
    std::vector<float> tints;
    Color grass{0.36f, 0.56f, 0.26f, 1};
    Color field{0.62f, 0.6f, 0.3f, 1};
    Color rock{0.45f, 0.42f, 0.38f, 1};
    Color shore{0.76f, 0.7f, 0.52f, 1};
    Color snow{0.95f, 0.96f, 0.98f, 1};
    float shore_height = -1.0e6f;  // no shore unless given
    float snow_height = 1.0e6f;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("size", &TerrainRenderer::size);
        c.field("columns", &TerrainRenderer::columns);
        c.field("rows", &TerrainRenderer::rows);
        c.field("heights", &TerrainRenderer::heights);
        c.field("tints", &TerrainRenderer::tints);
        c.field("grass", &TerrainRenderer::grass);
        c.field("field", &TerrainRenderer::field);
        c.field("rock", &TerrainRenderer::rock);
        c.field("shore", &TerrainRenderer::shore);
        c.field("snow", &TerrainRenderer::snow);
        c.field("shore_height", &TerrainRenderer::shore_height);
        c.field("snow_height", &TerrainRenderer::snow_height);
    }

    bool visible() const { return is_active_and_enabled(); }
    // Whether the grid is whole: at least 2 x 2 samples, one height (and one tint, if any) each.
    bool well_formed() const {
        const auto n = static_cast<std::size_t>(columns > 0 ? columns : 0) *
                       static_cast<std::size_t>(rows > 0 ? rows : 0);
        return columns >= 2 && rows >= 2 && heights.size() == n && (tints.empty() || tints.size() == n);
    }
};

}  // namespace td
