// The GL side of drawing: the meshes, buffers and atlas texture, the camera the view is seen through,
// and the three passes (the lit scene, the sky behind it, the canvas over it).
#include "frontend/renderer.h"

#include <algorithm>
#include <cstdio>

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
    SceneProgram lit;
    SkyProgram sky;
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
    GLuint art = 0;        // the looks' pictures, sent once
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

    Impl(Font& f, LookTable table, ShaderDialect dialect) : font(f), looks(std::move(table)) {
        lit = build_scene_program(dialect);
        sky = build_sky_program(dialect);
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
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, std::max(pictures.width, 1), std::max(pictures.height, 1), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, pictures.rgba.empty() ? clear_pixel : pictures.rgba.data());
    }

    ~Impl() {
        for (Mesh& m : meshes) delete_mesh(m);
        delete_mesh(terrain_mesh);
        glDeleteBuffers(1, &instance_vbo);
        glDeleteVertexArrays(1, &sky_vao);
        glDeleteVertexArrays(1, &ui_vao);
        glDeleteBuffers(1, &ui_vbo);
        glDeleteTextures(1, &atlas);
        glDeleteTextures(1, &art);
        glDeleteProgram(lit.id);
        glDeleteProgram(sky.id);
        glDeleteProgram(ui.id);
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
        glUniform1i(lit.kind, static_cast<int>(Shade::Lit));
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

    int draw_scene(const Mat4& view_proj, Vec3 eye, const Atmosphere& air, std::uint64_t frame) {
        const auto& instances = scene.instances();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glUseProgram(lit.id);
        glUniformMatrix4fv(lit.view_proj, 1, GL_FALSE, view_proj.m.data());
        glUniform3f(lit.eye, eye.x, eye.y, eye.z);
        const Vec3 sun = normalized(air.sun_direction);
        glUniform3f(lit.sun, sun.x, sun.y, sun.z);
        glUniform3f(lit.sun_color, air.sun_color.r, air.sun_color.g, air.sun_color.b);
        glUniform3f(lit.ambient, air.ambient.r, air.ambient.g, air.ambient.b);
        glUniform3f(lit.fog, air.fog.r, air.fog.g, air.fog.b);
        glUniform1f(lit.fog_density, 1.0f / std::max(air.fog_distance, 1.0f));
        glUniform1f(lit.time, static_cast<float>(frame) / 60.0f);
        int calls = 0;
        if (terrain) {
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
        std::size_t i = 0;
        while (i < instances.size()) {
            std::size_t j = i;
            while (j < instances.size() && instances[j].key == instances[i].key) ++j;
            const Mesh& m = meshes[static_cast<int>(instances[i].primitive())];
            glBindVertexArray(m.vao);
            const std::size_t base = i * sizeof(Instance);
            for (GLuint a = 0; a < 4; ++a)
                glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(base + offsetof(Instance, model) + a * 16));
            glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + offsetof(Instance, color)));
            glUniform1i(lit.kind, static_cast<int>(instances[i].shade()));
            glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(j - i));
            ++calls;
            i = j;
        }
        return calls;
    }

    // The sky after the scene, only where nothing was drawn: its depth is the far plane.
    void draw_sky(const Mat4& view_proj, const Atmosphere& air, bool own) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glUseProgram(sky.id);
        const Mat4 inv = inverse(view_proj);
        glUniformMatrix4fv(sky.inv_view_proj, 1, GL_FALSE, inv.m.data());
        glUniform3f(sky.horizon, air.horizon.r, air.horizon.g, air.horizon.b);
        glUniform3f(sky.zenith, air.zenith.r, air.zenith.g, air.zenith.b);
        glUniform3f(sky.ground, air.below.r, air.below.g, air.below.b);
        const Vec3 sun = normalized(air.sun_direction);
        glUniform3f(sky.sun, sun.x, sun.y, sun.z);
        glUniform3f(sky.sun_color, air.sun_color.r, air.sun_color.g, air.sun_color.b);
        // The renderer's own daylight has no sun disc: the scenes made before atmospheres look as
        // they did.
        glUniform1f(sky.sun_glow, own ? 1.0f : 0.0f);
        glUniform1f(sky.clouds, std::clamp(air.clouds, 0.0f, 1.0f));
        glUniform3f(sky.cloud_color, air.cloud_color.r, air.cloud_color.g, air.cloud_color.b);
        glBindVertexArray(sky_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
    }

    void draw_canvas(int width, int height) {
        const auto& vertices = canvas.vertices();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        // Colours blend; the frame stays opaque, so a shot (or a page behind a browser's canvas) shows
        // the translucent panels as the screen does, not washed out by the alpha they leave.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glUseProgram(ui.id);
        glUniform2f(ui.screen, static_cast<float>(width), static_cast<float>(height));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas);
        upload_atlas();
        glUniform1i(ui.atlas, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, art);
        glUniform1i(ui.art, 1);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(ui_vao);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
        const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(UiVertex));
        if (bytes > ui_capacity) {
            ui_capacity = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, ui_capacity, nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        glDisable(GL_BLEND);
    }
};

Renderer::Renderer(Font& font, LookTable looks, ShaderDialect dialect)
    : impl_(std::make_unique<Impl>(font, std::move(looks), dialect)) {}
Renderer::~Renderer() = default;

const LookTable& Renderer::looks() const {
    return impl_->looks.table();
}

void Renderer::scene_changed() {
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
    glViewport(0, 0, width, height);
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
        d.scene.gather(world, eye, q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, frame);
        d.ways.update(world, d.looks, view_proj, eye, width, height);
        stats_.instances = static_cast<int>(d.scene.instances().size());
        stats_.draw_calls += d.draw_scene(view_proj, eye, air, frame);
        d.draw_sky(view_proj, air, d.atmosphere != nullptr);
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
    if (!d.canvas.vertices().empty()) {
        d.draw_canvas(width, height);
        ++stats_.draw_calls;
    }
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
