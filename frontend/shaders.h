// The renderer's GL programs (one per shading of the scene, the sky behind it, the canvas over it)
// and the places of their uniforms. The sources are GLSL ES 3.00 apart from their version line, so a
// desktop GL 3.3 core context and an OpenGL ES 3.0 / WebGL 2 one build the same shaders.
//
// Each scene shading has a program of its own rather than a branch in one: a software rasteriser
// runs every branch of a shader for every pixel, and a shader that may discard loses the early
// depth test for all that it draws.
#pragma once

#include <cstdint>

#include "frontend/gl.h"

namespace td::frontend {

// The shading language the context speaks; the shaders differ only in their version line.
enum class ShaderDialect : std::uint8_t { Desktop330, Es300 };

// The scene shadings, in the order they are drawn: opaque ones first, then the blended ones.
//   Lit: one sun, ambient light and distance fog.
//   Water: waves in the normal, the sky mirrored more at grazing angles, the sun's glint.
//   Billboard: a camera-facing ring (the rest of the quad is cut away).
//   Glow: unlit, fogged.
//   Shadow: a soft dark blob on the ground, blended; its colour's alpha is its strength.
enum class SceneShading : std::uint8_t { Lit, Water, Billboard, Glow, Shadow, Count };
inline constexpr int kSceneShadingCount = static_cast<int>(SceneShading::Count);

// Instanced meshes (per-instance model matrix and colour) with the shared light and fog uniforms;
// each program has the ones its shading reads, the others are -1.
struct SceneProgram {
    GLuint id = 0;
    GLint view_proj = -1, eye = -1, sun = -1, fog = -1, fog_density = -1, time = -1, sky = -1;
    GLint sun_color = -1, ambient = -1;
};

// A grid of u_cells quads over the screen at the far plane, coloured by the view direction (the
// camera's forward, right and up, the last two scaled to the edges of the view); drawn with six
// vertices a cell and no vertex buffer. The gradient is found per corner; the detailed program adds
// the sun and a layer of cloud per pixel, for skies that have them.
struct SkyProgram {
    GLuint id = 0;
    GLint forward = -1, right = -1, up = -1, horizon = -1, zenith = -1, ground = -1, cells = -1;
    GLint sun = -1, sun_color = -1, sun_glow = -1, clouds = -1, cloud_color = -1;
};

// Canvas quads: rounded rectangles by a distance field, glyphs from the font atlas, or pictures
// from the looks' art atlas, a program for each (the quad's shape mode says which it is).
struct CanvasProgram {
    GLuint shapes = 0, glyphs = 0, art = 0;
    GLint shape_screen = -1, glyph_screen = -1, art_screen = -1;
    GLint atlas = -1, atlas_size = -1, art_texture = -1, art_size = -1;
};

// Each throws std::runtime_error with the compiler's or linker's log when the program does not build.
SceneProgram build_scene_program(ShaderDialect dialect, SceneShading shading);
SkyProgram build_sky_program(ShaderDialect dialect, bool detailed);
CanvasProgram build_canvas_program(ShaderDialect dialect);

}  // namespace td::frontend
