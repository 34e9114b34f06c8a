// The renderer's three GL programs (the lit scene, the sky behind it, the canvas over it) and the
// places of their uniforms. The sources are GLSL ES 3.00 apart from their version line, so a desktop
// GL 3.3 core context and an OpenGL ES 3.0 / WebGL 2 one build the same shaders.
#pragma once

#include <cstdint>

#include "frontend/gl.h"

namespace td::frontend {

// The shading language the context speaks; the shaders differ only in their version line.
enum class ShaderDialect : std::uint8_t { Desktop330, Es300 };

// The lit pass: instanced meshes (per-instance model matrix and colour) with one sun, fog and a
// shading kind (lit, water, billboard frame, glow).
struct SceneProgram {
    GLuint id = 0;
    GLint view_proj = -1, eye = -1, sun = -1, fog = -1, fog_density = -1, kind = -1, time = -1;
    GLint sun_color = -1, ambient = -1;
};

// A full-screen triangle at the far plane, coloured by the view direction, with the sun and a
// layer of cloud.
struct SkyProgram {
    GLuint id = 0;
    GLint inv_view_proj = -1, horizon = -1, zenith = -1, ground = -1;
    GLint sun = -1, sun_color = -1, sun_glow = -1, clouds = -1, cloud_color = -1;
};

// Canvas quads: rounded rectangles by a distance field, or glyphs from the font atlas.
struct CanvasProgram {
    GLuint id = 0;
    GLint screen = -1, atlas = -1, art = -1;
};

// Each throws std::runtime_error with the compiler's or linker's log when the program does not build.
SceneProgram build_scene_program(ShaderDialect dialect);
SkyProgram build_sky_program(ShaderDialect dialect);
CanvasProgram build_canvas_program(ShaderDialect dialect);

}  // namespace td::frontend
