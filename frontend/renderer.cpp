// The GL side of drawing: the meshes, buffers and atlas texture, the camera the view is seen through,
// and the three passes (the lit scene, the sky behind it, the canvas over it).
#include "frontend/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderers.h"
#include "frontend/canvas_batch.h"
#include "frontend/gl.h"
#include "frontend/gl_math.h"
#include "frontend/primitives.h"
#include "frontend/scene_batch.h"

namespace td::frontend {

struct Renderer::Impl {
    Font& font;
    LookCache looks;
    SceneBatch scene{looks};
    CanvasBatch canvas{font, looks};
    SceneProgram programs[kSceneShadingCount];
    SkyProgram sky;
    CanvasProgram ui;
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    Mesh meshes[kPrimitiveCount];
    GLuint instance_vbo = 0;
    GLsizeiptr instance_capacity = 0;
    GLuint sky_vao = 0;
    GLuint ui_vao = 0, ui_vbo = 0;
    GLsizeiptr ui_capacity = 0;
    GLuint atlas = 0;
    int atlas_height = 0;  // of the texture as last uploaded
    bool told_glyphs_missing = false;
    std::vector<const SceneObject*> walk;  // the camera search's objects still to visit
    const PhysicsWorld* physics = nullptr;
    float render_scale = 1.0f;
    // The framebuffer a scaled-down 3D view is drawn into before it is stretched over the window.
    GLuint scaled_fbo = 0, scaled_color = 0, scaled_depth = 0;
    int scaled_width = 0, scaled_height = 0;

    Impl(Font& f, LookTable table, ShaderDialect dialect) : font(f), looks(std::move(table)) {
        static_assert(static_cast<int>(Shade::Shadow) == static_cast<int>(SceneShading::Shadow));
        for (int k = 0; k < kSceneShadingCount; ++k)
            programs[k] = build_scene_program(dialect, static_cast<SceneShading>(k));
        sky = build_sky_program(dialect);
        ui = build_canvas_program(dialect);

        glGenBuffers(1, &instance_vbo);
        for (int p = 0; p < kPrimitiveCount; ++p) {
            const MeshData data = make_primitive(static_cast<Primitive>(p));
            Mesh& m = meshes[p];
            glGenVertexArrays(1, &m.vao);
            glBindVertexArray(m.vao);
            glGenBuffers(1, &m.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                         data.vertices.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            glGenBuffers(1, &m.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * 4),
                         data.indices.data(), GL_STATIC_DRAW);
            m.count = static_cast<GLsizei>(data.indices.size());
            glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
            for (GLuint a = 2; a <= 6; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
        }
        glGenVertexArrays(1, &sky_vao);
        glGenVertexArrays(1, &ui_vao);
        glBindVertexArray(ui_vao);
        glGenBuffers(1, &ui_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
        const GLsizei stride = sizeof(UiVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(32));
        glBindVertexArray(0);

        GLint max_texture = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
        font.set_max_atlas_height(max_texture);
        glGenTextures(1, &atlas);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        upload_atlas();
    }

    ~Impl() {
        for (Mesh& m : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        glDeleteBuffers(1, &instance_vbo);
        glDeleteVertexArrays(1, &sky_vao);
        glDeleteVertexArrays(1, &ui_vao);
        glDeleteBuffers(1, &ui_vbo);
        glDeleteTextures(1, &atlas);
        for (const SceneProgram& p : programs) glDeleteProgram(p.id);
        glDeleteFramebuffers(1, &scaled_fbo);
        glDeleteRenderbuffers(1, &scaled_color);
        glDeleteRenderbuffers(1, &scaled_depth);
        glDeleteProgram(sky.id);
        glDeleteProgram(ui.shapes);
        glDeleteProgram(ui.glyphs);
    }

    // The atlas texture as the font now holds it: reallocated when the atlas grew, else the changed
    // pixels sent again. The atlas texture must be bound.
    void upload_atlas() {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (font.atlas_height() != atlas_height) {
            atlas_height = font.atlas_height();
            font.take_dirty();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasWidth, atlas_height, 0, GL_RED,
                         GL_UNSIGNED_BYTE, font.atlas().data());
        } else if (font.take_dirty()) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasWidth, atlas_height, GL_RED, GL_UNSIGNED_BYTE,
                            font.atlas().data());
        }
    }

    // The aircraft a cockpit camera sits in and its trim colour (its model's first lit part's),
    // found when the view camera changes: a camera named Cockpit on the aircraft's Cams.
    const Camera* cockpit_camera = nullptr;
    const SceneObject* cockpit_aircraft = nullptr;
    Color cockpit_trim = Color::white();

    ViewPoint view_point(const Camera& camera) {
        if (&camera != cockpit_camera) {
            cockpit_camera = &camera;
            cockpit_aircraft = nullptr;
            const SceneObject& o = camera.object();
            const SceneObject* cams = o.parent();
            if (o.name() == "Cockpit" && cams && cams->parent()) {
                cockpit_aircraft = cams->parent();
                cockpit_trim = trim_of(*cockpit_aircraft);
            }
        }
        const Transform& t = camera.object().transform();
        return {t.position(), t.rotation(), cockpit_aircraft, cockpit_trim};
    }

    Color trim_of(const SceneObject& aircraft) {
        walk.assign({&aircraft});
        while (!walk.empty()) {
            const SceneObject* o = walk.back();
            walk.pop_back();
            if (const MeshRenderer* mr = o->get_component<MeshRenderer>()) {
                const MeshLook& look = looks.mesh(mr->mesh);
                const Color m = mr->material_color;
                if (look.shade == Shade::Lit)
                    return {look.color.r * m.r, look.color.g * m.g, look.color.b * m.b, 1};
            }
            const auto& ch = o->children();
            walk.insert(walk.end(), ch.rbegin(), ch.rend());
        }
        return Color::white();
    }

    // The camera the game shows: the last enabled one on an active object in scene order (a camera
    // the game switches on over the tagged main camera takes the view).
    const Camera* view_camera(const World& world) {
        const Camera* camera = nullptr;
        walk.assign(world.roots().rbegin(), world.roots().rend());
        while (!walk.empty()) {
            const SceneObject* o = walk.back();
            walk.pop_back();
            if (!o || !o->active_in_hierarchy()) continue;
            if (const Camera* c = o->get_component<Camera>(); c && c->enabled()) camera = c;
            const auto& ch = o->children();
            walk.insert(walk.end(), ch.rbegin(), ch.rend());
        }
        return camera;
    }

    // The light, fog and time every scene program reads, set on each as it is first used in a frame.
    struct SceneUniforms {
        const Mat4* view_proj;
        Vec3 eye, sun, fog, sky;
        float time;
    };

    void use_program(Shade shade, const SceneUniforms& u) {
        const SceneProgram& p = programs[static_cast<int>(shade)];
        glUseProgram(p.id);
        glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, u.view_proj->m.data());
        glUniform3f(p.eye, u.eye.x, u.eye.y, u.eye.z);
        glUniform3f(p.sun, u.sun.x, u.sun.y, u.sun.z);
        glUniform3f(p.fog, u.fog.x, u.fog.y, u.fog.z);
        glUniform1f(p.fog_density, 1.0f / 900.0f);
        if (p.time >= 0) glUniform1f(p.time, u.time);
        if (p.sky >= 0) glUniform3f(p.sky, u.sky.x, u.sky.y, u.sky.z);
        if (shade == Shade::Shadow) {
            // Blended over what is drawn, leaving the depth as it is.
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
    }

    int draw_scene(const SceneUniforms& u) {
        const auto& instances = scene.instances();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // The view matrix mirrors z, so what faces the camera is wound clockwise on screen.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        if (instances.empty()) return 0;
        const auto bytes = static_cast<GLsizeiptr>(instances.size() * sizeof(Instance));
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
        if (bytes > instance_capacity) {
            instance_capacity = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, instance_capacity, nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances.data());
        int calls = 0;
        int shade = -1, culled = -1;
        std::size_t i = 0;
        while (i < instances.size()) {
            std::size_t j = i;
            while (j < instances.size() && instances[j].key == instances[i].key) ++j;
            const Instance& first = instances[i];
            if (static_cast<int>(first.shade()) != shade) {
                shade = static_cast<int>(first.shade());
                use_program(first.shade(), u);
            }
            if (static_cast<int>(!first.two_sided()) != culled) {
                culled = !first.two_sided();
                if (culled)
                    glEnable(GL_CULL_FACE);
                else
                    glDisable(GL_CULL_FACE);
            }
            const Mesh& m = meshes[static_cast<int>(first.primitive())];
            glBindVertexArray(m.vao);
            const std::size_t base = i * sizeof(Instance);
            for (GLuint a = 0; a < 4; ++a)
                glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(base + offsetof(Instance, model) + a * 16));
            glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + offsetof(Instance, color)));
            glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(j - i));
            ++calls;
            i = j;
        }
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        return calls;
    }

    // The sky after the scene, only where nothing was drawn: its depth is the far plane. `right` and
    // `up` reach the edges of the view.
    void draw_sky(Vec3 forward, Vec3 right, Vec3 up, Vec3 horizon, Vec3 zenith, Vec3 ground) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glUseProgram(sky.id);
        glUniform3f(sky.forward, forward.x, forward.y, forward.z);
        glUniform3f(sky.right, right.x, right.y, right.z);
        glUniform3f(sky.up, up.x, up.y, up.z);
        glUniform3f(sky.horizon, horizon.x, horizon.y, horizon.z);
        glUniform3f(sky.zenith, zenith.x, zenith.y, zenith.z);
        glUniform3f(sky.ground, ground.x, ground.y, ground.z);
        constexpr int kColumns = 24, kRows = 40;  // rows are closer: the gradient runs up the screen
        glUniform2i(sky.cells, kColumns, kRows);
        glBindVertexArray(sky_vao);
        glDrawArrays(GL_TRIANGLES, 0, kColumns * kRows * 6);
        glDepthMask(GL_TRUE);
    }

    // The framebuffer for a 3D view of this size, (re)made when the size changes.
    void bind_scaled(int width, int height) {
        if (!scaled_fbo) {
            glGenFramebuffers(1, &scaled_fbo);
            glGenRenderbuffers(1, &scaled_color);
            glGenRenderbuffers(1, &scaled_depth);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, scaled_fbo);
        if (width == scaled_width && height == scaled_height) return;
        scaled_width = width;
        scaled_height = height;
        glBindRenderbuffer(GL_RENDERBUFFER, scaled_color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, scaled_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaled_color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaled_depth);
    }

    // The canvas in runs of shapes and of glyphs, in its order; returns the draw calls made.
    int draw_canvas(int width, int height) {
        const auto& vertices = canvas.vertices();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas);
        upload_atlas();
        glUseProgram(ui.glyphs);
        glUniform2f(ui.glyph_screen, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(ui.atlas, 0);
        glUniform2f(ui.atlas_size, static_cast<float>(Font::kAtlasWidth), static_cast<float>(atlas_height));
        glUseProgram(ui.shapes);
        glUniform2f(ui.shape_screen, static_cast<float>(width), static_cast<float>(height));
        glBindVertexArray(ui_vao);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
        const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex));
        if (bytes > ui_capacity) {
            ui_capacity = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, ui_capacity, nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
        int calls = 0;
        bool glyphs = false;  // the shape program is in use
        std::size_t start = 0;
        for (std::size_t t = 0; t <= vertices.size(); t += 3) {
            const bool glyph = t < vertices.size() && vertices[t].mode > 0.5f;
            if (t < vertices.size() && glyph == glyphs) continue;
            if (t > start) {
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start), static_cast<GLsizei>(t - start));
                ++calls;
            }
            start = t;
            glyphs = glyph;
            glUseProgram(glyphs ? ui.glyphs : ui.shapes);
        }
        glDisable(GL_BLEND);
        return calls;
    }
};

Renderer::Renderer(Font& font, LookTable looks, ShaderDialect dialect)
    : impl_(std::make_unique<Impl>(font, std::move(looks), dialect)) {}
Renderer::~Renderer() = default;

const LookTable& Renderer::looks() const {
    return impl_->looks.table();
}

void Renderer::set_physics(const PhysicsWorld* physics) {
    impl_->physics = physics;
}

void Renderer::set_render_scale(float scale) {
    if (!valid_render_scale(scale))
        throw std::invalid_argument("render scale " + std::to_string(scale) + " is outside " +
                                    std::to_string(kMinRenderScale) + " to 1");
    impl_->render_scale = scale;
}

float Renderer::render_scale() const {
    return impl_->render_scale;
}

void Renderer::scene_changed() {
    impl_->cockpit_camera = nullptr;
    impl_->cockpit_aircraft = nullptr;
    impl_->scene.scene_changed();
    impl_->looks.clear();
}

void Renderer::render(const World& world, const std::vector<DrawCommand>& gui, int width, int height,
                      std::uint64_t frame) {
    Impl& d = *impl_;
    stats_ = {};
    d.looks.prepare(world);
    GLint window_fbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &window_fbo);
    // The 3D view at the render scale: straight into the window at 1, else into a smaller
    // framebuffer stretched over the window before the canvas is drawn sharp on top.
    const bool scaled = d.render_scale < 1.0f;
    const int scene_width =
        scaled ? std::max(1, static_cast<int>(std::lround(width * d.render_scale))) : width;
    const int scene_height =
        scaled ? std::max(1, static_cast<int>(std::lround(height * d.render_scale))) : height;
    if (scaled) d.bind_scaled(scene_width, scene_height);
    glViewport(0, 0, scene_width, scene_height);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (const Camera* camera = d.view_camera(world)) {
        const Vec3 horizon{0.74f, 0.84f, 0.93f}, zenith{0.26f, 0.5f, 0.86f}, ground{0.5f, 0.6f, 0.5f};
        const Transform& ct = camera->object().transform();
        const Quat q = ct.rotation();
        const Vec3 eye = ct.position();
        const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
        const Mat4 view_proj = perspective(camera->field_of_view, aspect, std::max(camera->near_clip, 0.05f),
                                           std::max(camera->far_clip, 10.0f)) *
                               view_matrix(eye, q);
        const Vec3 right = q * Vec3{1, 0, 0}, up = q * Vec3{0, 1, 0}, forward = q * Vec3{0, 0, 1};
        d.scene.gather(world, d.physics, d.view_point(*camera), frame);
        stats_.instances = static_cast<int>(d.scene.instances().size());
        const Impl::SceneUniforms uniforms{&view_proj, eye,    normalized(Vec3{-0.45f, 0.8f, -0.35f}),
                                           horizon,    zenith, static_cast<float>(frame) / 60.0f};
        stats_.draw_calls += d.draw_scene(uniforms);
        const float tan_half = std::tan(camera->field_of_view * 3.14159265f / 360.0f);
        d.draw_sky(forward, right * (tan_half * aspect), up * tan_half, horizon, zenith, ground);
        ++stats_.draw_calls;
    }
    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.scaled_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(window_fbo));
        glBlitFramebuffer(0, 0, scene_width, scene_height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window_fbo));
        glViewport(0, 0, width, height);
        ++stats_.draw_calls;
    }

    // The canvas on top, in one draw call.
    layout_.build(world, gui);
    if (!d.canvas.build(layout_.items(), CanvasScaler::fit(width, height)) && !d.told_glyphs_missing) {
        std::fputs(
            "touchdown: this frame shows more letters than the largest glyph texture holds; "
            "some are missing\n",
            stderr);
        d.told_glyphs_missing = true;
    }
    stats_.ui_vertices = static_cast<int>(d.canvas.vertices().size());
    if (!d.canvas.vertices().empty()) stats_.draw_calls += d.draw_canvas(width, height);
    glBindVertexArray(0);
}

Image Renderer::read_pixels(int width, int height) const {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL's rows start at the bottom.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    return image;
}

}  // namespace td::frontend
