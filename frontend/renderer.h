// Renderer: draws the scene through its active camera and then the canvas, with OpenGL 3.3 core
// (shaders valid as GLSL ES 3.00 apart from their version line). A GL context must be current for
// the whole life of a Renderer.
//
// The 3D view: every visible MeshRenderer as the primitive its mesh names, in its material colour,
// sized by the object's box collider when it has one (else its scale), lit by one sun and faded into
// the horizon by distance fog, and a sky gradient wherever nothing was drawn; the ground, water,
// runway (with markings), landing pads, checkpoint sprites (camera-facing billboards), the reward ring
// and the aircraft are named meshes with a shape and colour of their own. Crash and splash effects
// burst from the aircraft's effect objects while they are active. Objects are batched: one
// instanced draw call per shading/primitive/colour group, not per object.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/vec.h"
#include "frontend/canvas_layout.h"
#include "frontend/font.h"
#include "frontend/image.h"

namespace td {
class World;
class SceneObject;
class Camera;
}  // namespace td

namespace td::frontend {

// The shading language the context speaks; the shaders differ only in their version line.
enum class ShaderDialect : std::uint8_t { Desktop330, Es300 };

struct RenderStats {
    int draw_calls = 0;
    int instances = 0;
    int ui_vertices = 0;
};

class Renderer {
  public:
    // Throws std::runtime_error when a shader does not build (no usable GL 3.3).
    explicit Renderer(Font& font, ShaderDialect dialect = ShaderDialect::Desktop330);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Forget objects remembered from the last scene (call when a scene is swapped in or reloaded).
    void scene_changed();
    // Draws one frame into the current framebuffer of `width` x `height` pixels. `frame` counts
    // frames of game logic, for effect animation.
    void render(const World& world, const std::vector<DrawCommand>& gui, int width, int height,
                std::uint64_t frame);
    // The framebuffer's pixels, top row first.
    Image read_pixels(int width, int height) const;
    const RenderStats& stats() const { return stats_; }
    const CanvasLayout& layout() const { return layout_; }
    CanvasLayout& layout() { return layout_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    CanvasLayout layout_;
    RenderStats stats_;
};

}  // namespace td::frontend
