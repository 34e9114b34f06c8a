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
#include "engine/runtime/engine.h"
#include "engine/services/localization.h"
#include "frontend/canvas_batch.h"
#include "frontend/gl.h"
#include "frontend/gl_math.h"
#include "frontend/model_picture.h"
#include "frontend/primitives.h"
#include "frontend/scene_batch.h"
#include "frontend/terrain_mesh.h"
#include "frontend/waypoints.h"

namespace td::frontend {

struct Renderer::Impl {
    Font& font;
    LookCache looks;
    SceneBatch scene{looks};
    CanvasBatch canvas{font, looks};
    ModelPictures pictures;
    Waypoints ways;
    SceneProgram programs[kSceneShadingCount];
    SkyProgram sky_plain, sky_detailed;
    CanvasProgram ui;
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    Mesh meshes[kPrimitiveCount];
    // The scene's terrain, built when a new one is first seen.
    Mesh terrain_mesh;
    const TerrainRenderer* terrain_built = nullptr;
    bool terrain_stale = true;
    // Found by the camera search each frame: the scene's first atmosphere and terrain.
    const Atmosphere* atmosphere = nullptr;
    const TerrainRenderer* terrain = nullptr;
    GLuint instance_vbo = 0;
    GLsizeiptr instance_capacity = 0;
    GLuint sky_vao = 0;
    GLuint ui_vao = 0, ui_vbo = 0;
    GLsizeiptr ui_capacity = 0;
    GLuint atlas = 0;
    GLuint art = 0;  // the looks' pictures, sent once
    int art_width = 1, art_height = 1;
    int atlas_height = 0;  // of the texture as last uploaded
    bool told_glyphs_missing = false;
    std::vector<const SceneObject*> walk;  // the camera search's objects still to visit
    // The request to turn the phone in the current language, looked up again only when it changes.
    std::string turn_language;
    std::string turn_text = "Turn your phone sideways to play";

    const std::string& turn_request(const World& world) {
        Localization* localization = world.has_engine() ? world.engine().system<Localization>() : nullptr;
        if (localization && localization->current_language() != turn_language) {
            turn_language = localization->current_language();
            turn_text = localization->text(kTurnRequestKey);
        }
        return turn_text;
    }
    const PhysicsWorld* physics = nullptr;
    float render_scale = 1.0f;
    // The framebuffer a scaled-down 3D view is drawn into before it is stretched over the window.
    GLuint scaled_fbo = 0, scaled_color = 0, scaled_depth = 0;
    int scaled_width = 0, scaled_height = 0;

    Impl(Font& f, LookTable table, ShaderDialect dialect) : font(f), looks(std::move(table)) {
        static_assert(static_cast<int>(Shade::Shadow) == static_cast<int>(SceneShading::Shadow));
        for (int k = 0; k < kSceneShadingCount; ++k)
            programs[k] = build_scene_program(dialect, static_cast<SceneShading>(k));
        sky_plain = build_sky_program(dialect, false);
        sky_detailed = build_sky_program(dialect, true);
        ui = build_canvas_program(dialect);

        glGenBuffers(1, &instance_vbo);
        for (int p = 0; p < kPrimitiveCount; ++p) {
            const MeshData data = make_primitive(static_cast<Primitive>(p));
            upload_mesh(meshes[p], data.vertices, data.indices);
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

        const Image& pictures = looks.art_atlas().pixels();
        glGenTextures(1, &art);
        glBindTexture(GL_TEXTURE_2D, art);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const std::uint8_t clear_pixel[4] = {0, 0, 0, 0};
        art_width = std::max(pictures.width, 1);
        art_height = std::max(pictures.height, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, art_width, art_height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pictures.rgba.empty() ? clear_pixel : pictures.rgba.data());
    }

    ~Impl() {
        for (Mesh& m : meshes) delete_mesh(m);
        delete_mesh(terrain_mesh);
        glDeleteBuffers(1, &instance_vbo);
        glDeleteVertexArrays(1, &sky_vao);
        glDeleteVertexArrays(1, &ui_vao);
        glDeleteBuffers(1, &ui_vbo);
        glDeleteTextures(1, &atlas);
        for (const SceneProgram& p : programs) glDeleteProgram(p.id);
        glDeleteFramebuffers(1, &scaled_fbo);
        glDeleteRenderbuffers(1, &scaled_color);
        glDeleteRenderbuffers(1, &scaled_depth);
        glDeleteProgram(sky_plain.id);
        glDeleteProgram(sky_detailed.id);
        glDeleteProgram(ui.shapes);
        glDeleteProgram(ui.glyphs);
        glDeleteProgram(ui.art);
        glDeleteTextures(1, &art);
    }

    // Makes `m` the mesh of these vertices (position, then normal, first in each) and triangles; its
    // vertex array stays bound, its vertex buffer too, for more attributes.
    template <class Vertex>
    static void upload_mesh(Mesh& m, const std::vector<Vertex>& vertices,
                            const std::vector<std::uint32_t>& indices) {
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
                     GL_STATIC_DRAW);
        m.count = static_cast<GLsizei>(indices.size());
    }

    static void delete_mesh(Mesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        m = Mesh{};
    }

    // The terrain's mesh, with its colour per vertex in the instance colour's place; its model
    // matrix is given as constant attributes when it is drawn.
    void build_terrain(const TerrainRenderer* t) {
        delete_mesh(terrain_mesh);
        terrain_built = t;
        terrain_stale = false;
        if (!t) return;
        const TerrainMeshData data = make_terrain_mesh(*t);
        if (data.indices.empty()) return;
        upload_mesh(terrain_mesh, data.vertices, data.indices);
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex),
                              reinterpret_cast<void*>(offsetof(TerrainVertex, color)));
        glBindVertexArray(0);
    }

    void draw_terrain() {
        if (terrain != terrain_built || terrain_stale) build_terrain(terrain);
        if (!terrain || !terrain->visible() || terrain_mesh.count == 0) return;
        const Vec3 at = terrain->object().transform().position();
        glBindVertexArray(terrain_mesh.vao);
        glVertexAttrib4f(2, 1, 0, 0, 0);
        glVertexAttrib4f(3, 0, 1, 0, 0);
        glVertexAttrib4f(4, 0, 0, 1, 0);
        glVertexAttrib4f(5, at.x, at.y, at.z, 1);
        glDrawElements(GL_TRIANGLES, terrain_mesh.count, GL_UNSIGNED_INT, nullptr);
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
    // the game switches on over the tagged main camera takes the view). The same search finds the
    // first atmosphere and terrain.
    const Camera* view_camera(const World& world) {
        const Camera* camera = nullptr;
        atmosphere = nullptr;
        terrain = nullptr;
        walk.assign(world.roots().rbegin(), world.roots().rend());
        while (!walk.empty()) {
            const SceneObject* o = walk.back();
            walk.pop_back();
            if (!o || !o->active_in_hierarchy()) continue;
            if (const Camera* c = o->get_component<Camera>(); c && c->enabled()) camera = c;
            if (const Atmosphere* a = o->get_component<Atmosphere>(); a && !atmosphere && a->enabled())
                atmosphere = a;
            if (const TerrainRenderer* t = o->get_component<TerrainRenderer>(); t && !terrain) terrain = t;
            const auto& ch = o->children();
            walk.insert(walk.end(), ch.rbegin(), ch.rend());
        }
        return camera;
    }

    // The light, fog and time every scene program reads, set on each as it is first used in a frame.
    struct SceneUniforms {
        const Mat4* view_proj;
        Vec3 eye;
        const Atmosphere* air;
        float time;
    };

    void use_program(Shade shade, const SceneUniforms& u) {
        const SceneProgram& p = programs[static_cast<int>(shade)];
        const Atmosphere& air = *u.air;
        glUseProgram(p.id);
        glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, u.view_proj->m.data());
        glUniform3f(p.eye, u.eye.x, u.eye.y, u.eye.z);
        const Vec3 sun = normalized(air.sun_direction);
        glUniform3f(p.sun, sun.x, sun.y, sun.z);
        glUniform3f(p.sun_color, air.sun_color.r, air.sun_color.g, air.sun_color.b);
        glUniform3f(p.ambient, air.ambient.r, air.ambient.g, air.ambient.b);
        glUniform3f(p.fog, air.fog.r, air.fog.g, air.fog.b);
        glUniform1f(p.fog_density, 1.0f / std::max(air.fog_distance, 1.0f));
        if (p.time >= 0) glUniform1f(p.time, u.time);
        if (p.sky >= 0) glUniform3f(p.sky, air.zenith.r, air.zenith.g, air.zenith.b);
        if (shade == Shade::Shadow) {
            // Blended over what is drawn, leaving the depth as it is.
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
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
        int calls = 0;
        if (terrain) {
            // A height field seen from above: its back faces never show.
            use_program(Shade::Lit, u);
            glEnable(GL_CULL_FACE);
            draw_terrain();
            calls += terrain_mesh.count > 0 ? 1 : 0;
        }
        if (instances.empty()) return calls;
        const auto bytes = static_cast<GLsizeiptr>(instances.size() * sizeof(Instance));
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
        if (bytes > instance_capacity) {
            instance_capacity = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, instance_capacity, nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances.data());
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
    // `up` reach the edges of the view. `own`: the scene's atmosphere, which shows its sun (the
    // renderer's daylight has no sun disc, so scenes made before atmospheres look as they did); the
    // detailed program only for a sky with a sun or clouds.
    void draw_sky(Vec3 forward, Vec3 right, Vec3 up, const Atmosphere& air, bool own) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        const float clouds = std::clamp(air.clouds, 0.0f, 1.0f);
        const SkyProgram& sky = own || clouds > 0 ? sky_detailed : sky_plain;
        glUseProgram(sky.id);
        glUniform3f(sky.forward, forward.x, forward.y, forward.z);
        glUniform3f(sky.right, right.x, right.y, right.z);
        glUniform3f(sky.up, up.x, up.y, up.z);
        glUniform3f(sky.horizon, air.horizon.r, air.horizon.g, air.horizon.b);
        glUniform3f(sky.zenith, air.zenith.r, air.zenith.g, air.zenith.b);
        glUniform3f(sky.ground, air.below.r, air.below.g, air.below.b);
        const Vec3 sun = normalized(air.sun_direction);
        glUniform3f(sky.sun, sun.x, sun.y, sun.z);
        glUniform3f(sky.sun_color, air.sun_color.r, air.sun_color.g, air.sun_color.b);
        glUniform1f(sky.sun_glow, own ? 1.0f : 0.0f);
        glUniform1f(sky.clouds, clouds);
        glUniform3f(sky.cloud_color, air.cloud_color.r, air.cloud_color.g, air.cloud_color.b);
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

    // The canvas in runs of shapes, glyphs and pictures, in its order; returns the draw calls made.
    int draw_canvas(int width, int height) {
        const auto& vertices = canvas.vertices();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // Colours blend; the frame stays opaque, so a shot (or a page behind a browser's canvas) shows
        // the translucent panels as the screen does, not washed out by the alpha they leave.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas);
        upload_atlas();
        glUseProgram(ui.glyphs);
        glUniform2f(ui.glyph_screen, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(ui.atlas, 0);
        glUniform2f(ui.atlas_size, static_cast<float>(Font::kAtlasWidth), static_cast<float>(atlas_height));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, art);
        glActiveTexture(GL_TEXTURE0);
        glUseProgram(ui.art);
        glUniform2f(ui.art_screen, static_cast<float>(width), static_cast<float>(height));
        glUniform1i(ui.art_texture, 1);
        glUniform2f(ui.art_size, static_cast<float>(art_width), static_cast<float>(art_height));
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
        int kind = 0;  // of the program in use: 0 shapes, 1 glyphs, 2 pictures (the vertices' mode)
        std::size_t start = 0;
        for (std::size_t t = 0; t <= vertices.size(); t += 3) {
            const int next = t < vertices.size() ? static_cast<int>(vertices[t].mode + 0.5f) : -1;
            if (next == kind) continue;
            if (t > start) {
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start), static_cast<GLsizei>(t - start));
                ++calls;
            }
            start = t;
            kind = next;
            if (kind >= 0) glUseProgram(kind == 2 ? ui.art : kind == 1 ? ui.glyphs : ui.shapes);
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
    impl_->terrain_stale = true;
    impl_->looks.clear();
    impl_->pictures.clear();
    impl_->ways.scene_changed();
}

void Renderer::render(const World& world, const std::vector<DrawCommand>& gui, int width, int height,
                      std::uint64_t frame) {
    Impl& d = *impl_;
    stats_ = {};
    d.looks.prepare(world);
    d.pictures.prepare(world, d.looks);
    d.canvas.set_pictures(&d.pictures);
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

    d.ways.clear();
    if (const Camera* camera = d.view_camera(world)) {
        static const Atmosphere daylight;
        const Atmosphere& air = d.atmosphere ? *d.atmosphere : daylight;
        const Transform& ct = camera->object().transform();
        const Quat q = ct.rotation();
        const Vec3 eye = ct.position();
        const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
        const Mat4 view_proj = perspective(camera->field_of_view, aspect, std::max(camera->near_clip, 0.05f),
                                           std::max({camera->far_clip, air.draw_distance, 10.0f})) *
                               view_matrix(eye, q);
        const Vec3 right = q * Vec3{1, 0, 0}, up = q * Vec3{0, 1, 0}, forward = q * Vec3{0, 0, 1};
        d.scene.gather(world, d.physics, d.terrain, d.view_point(*camera), frame);
        d.ways.update(world, d.looks, view_proj, eye, width, height);
        stats_.instances = static_cast<int>(d.scene.instances().size());
        const Impl::SceneUniforms uniforms{&view_proj, eye, &air, static_cast<float>(frame) / 60.0f};
        stats_.draw_calls += d.draw_scene(uniforms);
        const float tan_half = std::tan(camera->field_of_view * 3.14159265f / 360.0f);
        d.draw_sky(forward, right * (tan_half * aspect), up * tan_half, air, d.atmosphere != nullptr);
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
    const CanvasScaler scaler = CanvasScaler::fit(width, height);
    if (scaler.upright_window)
        layout_.build_turn_request(d.turn_request(world), scaler, width, height);
    else
        layout_.build(world, gui);
    // Upright, the HUD's way markers are not shown either.
    if (!d.canvas.build(layout_.items(), scaler, scaler.upright_window ? nullptr : &d.ways.items()) &&
        !d.told_glyphs_missing) {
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

// Reads the lower left width by height pixels of the framebuffer bound for reading. Call it after
// render and before the buffers are swapped, since a swap may leave the back buffer undefined.
Image Renderer::read_pixels(int width, int height) const {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL's rows start at the bottom.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Half the rows are enough, because each swap settles two. With a height of 5, rows 0 and 4
    // and rows 1 and 3 change places and row 2 stays; going on to the end would turn the picture
    // back.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    return image;
}

}  // namespace td::frontend
