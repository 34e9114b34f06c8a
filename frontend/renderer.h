// Renderer: draws the scene through its active camera and then the canvas, with OpenGL 3.3 core or
// OpenGL ES 3.0 (the same shaders, see shaders.h). A GL context must be current for the whole life
// of a Renderer.
//
// The 3D view (scene_batch.h): every visible mesh as the look its name has in the look table, lit by
// one sun and faded into the horizon by distance fog, one instanced draw call per
// shading/culling/primitive/colour group (a program per shading, back faces of closed shapes
// culled), shadows blended last, and a sky gradient wherever nothing was drawn. The 3D view may be
// drawn at a fraction of the window's size and stretched over it (the render scale, for slow
// machines). The canvas (canvas_layout.h, canvas_batch.h) on top at full size in one draw call, in
// the canvas's back-to-front order.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/vec.h"
#include "frontend/canvas_layout.h"
#include "frontend/font.h"
#include "frontend/image.h"
#include "frontend/looks.h"
#include "frontend/shaders.h"

namespace td {
class PhysicsWorld;
class World;
class SceneObject;
class Camera;
}  // namespace td

namespace td::frontend {

// The smallest render scale: below it the view is too coarse to fly by.
inline constexpr float kMinRenderScale = 0.25f;
inline bool valid_render_scale(float scale) {
    return scale >= kMinRenderScale && scale <= 1.0f;  // false for NaN too
}

struct RenderStats {
    int draw_calls = 0;  // of the last frame, the stretch of a scaled 3D view included
    int instances = 0;
    int ui_vertices = 0;
};

// The text key of the request to turn the phone (content/locale), shown in an upright window.
inline constexpr std::string_view kTurnRequestKey = "turn_device";

class Renderer {
  public:
    // Throws std::runtime_error when a shader does not build (no usable GL 3.3 or ES 3.0).
    Renderer(Font& font, LookTable looks, ShaderDialect dialect = ShaderDialect::Desktop330);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Where shadows find the ground below their casters (null: they lie where their objects are).
    void set_physics(const PhysicsWorld* physics);
    // The share of the window's width and height the 3D view is drawn at, kMinRenderScale to 1;
    // throws std::invalid_argument outside that.
    void set_render_scale(float scale);
    float render_scale() const;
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
    const LookTable& looks() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    CanvasLayout layout_;
    RenderStats stats_;
};

}  // namespace td::frontend
