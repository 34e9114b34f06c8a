// The GL renderer: scene gathering into instance batches, the sky, the lit pass and the canvas.
#include "frontend/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/renderers.h"
#include "frontend/gl.h"
#include "frontend/primitives.h"

namespace td::frontend {

namespace {

// Column-major 4x4, as GL takes it.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
};

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(i, k) * b.at(k, j);
            r.at(i, j) = s;
        }
    return r;
}

// Translation * rotation * scale.
Mat4 trs(Vec3 t, const Quat& q, Vec3 s) {
    const Vec3 x = q * Vec3{1, 0, 0}, y = q * Vec3{0, 1, 0}, z = q * Vec3{0, 0, 1};
    Mat4 r;
    r.at(0, 0) = x.x * s.x, r.at(1, 0) = x.y * s.x, r.at(2, 0) = x.z * s.x;
    r.at(0, 1) = y.x * s.y, r.at(1, 1) = y.y * s.y, r.at(2, 1) = y.z * s.y;
    r.at(0, 2) = z.x * s.z, r.at(1, 2) = z.y * s.z, r.at(2, 2) = z.z * s.z;
    r.at(0, 3) = t.x, r.at(1, 3) = t.y, r.at(2, 3) = t.z;
    return r;
}

Mat4 invert_affine_rigid_view(Vec3 eye, const Quat& q) {
    // The engine's camera looks along +z with y up; GL's looks along -z, so z is flipped.
    const Vec3 x = q * Vec3{1, 0, 0}, y = q * Vec3{0, 1, 0}, z = q * Vec3{0, 0, 1};
    Mat4 v;
    const Vec3 rows[3] = {x, y, Vec3{-z.x, -z.y, -z.z}};
    for (int i = 0; i < 3; ++i) {
        v.at(i, 0) = rows[i].x, v.at(i, 1) = rows[i].y, v.at(i, 2) = rows[i].z;
        v.at(i, 3) = -(rows[i].x * eye.x + rows[i].y * eye.y + rows[i].z * eye.z);
    }
    return v;
}

Mat4 perspective(float fovy_deg, float aspect, float n, float f) {
    const float t = 1.0f / std::tan(fovy_deg * 3.14159265f / 360.0f);
    Mat4 p;
    p.m.fill(0);
    p.at(0, 0) = t / aspect;
    p.at(1, 1) = t;
    p.at(2, 2) = (f + n) / (n - f);
    p.at(2, 3) = 2 * f * n / (n - f);
    p.at(3, 2) = -1;
    return p;
}

Mat4 inverse(const Mat4& a) {
    // Gauss-Jordan on a copy; the matrices here are always invertible.
    float m[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j) m[i][j] = j < 4 ? a.at(i, j) : (j - 4 == i ? 1.0f : 0.0f);
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
        for (int j = 0; j < 8; ++j) std::swap(m[c][j], m[pivot][j]);
        const float d = m[c][c] == 0 ? 1e-12f : m[c][c];
        for (int j = 0; j < 8; ++j) m[c][j] /= d;
        for (int r = 0; r < 4; ++r)
            if (r != c) {
                const float k = m[r][c];
                for (int j = 0; j < 8; ++j) m[r][j] -= k * m[c][j];
            }
    }
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.at(i, j) = m[i][j + 4];
    return r;
}

// ---- shaders ----------------------------------------------------------------------------------
// Each source is the body after the version line: "#version 330 core" for desktop GL,
// "#version 300 es" for OpenGL ES 3.0 and WebGL 2.
const char* version_line(ShaderDialect d) {
    return d == ShaderDialect::Es300 ? "#version 300 es\n" : "#version 330 core\n";
}
constexpr const char* kPrecision = "precision highp float;\n";

constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_model0;
layout(location = 3) in vec4 a_model1;
layout(location = 4) in vec4 a_model2;
layout(location = 5) in vec4 a_model3;
layout(location = 6) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_eye;
out vec3 v_normal;
out vec3 v_world;
out vec4 v_color;
out vec2 v_local;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = normalize(transpose(inverse(mat3(model))) * a_normal);
    v_color = a_color;
    v_local = a_position.xy;
    gl_Position = u_view_proj * world;
}
)";

constexpr const char* kLitFragment = R"(
in vec3 v_normal;
in vec3 v_world;
in vec4 v_color;
in vec2 v_local;
uniform vec3 u_eye;
uniform vec3 u_sun;
uniform vec3 u_fog;
uniform float u_fog_density;
uniform int u_kind;   // 0 lit, 1 water, 2 billboard frame, 3 glow
uniform float u_time;
out vec4 o_color;
void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    vec3 base = v_color.rgb;
    vec3 lit;
    if (u_kind == 2) {
        vec2 q = abs(v_local) * 2.0;
        float edge = max(q.x, q.y);
        if (edge < 0.78) discard;
        lit = base;
    } else if (u_kind == 3) {
        lit = base;
    } else {
        float diffuse = max(dot(n, u_sun), 0.0);
        lit = base * (0.38 + 0.72 * diffuse);
        if (u_kind == 1) {
            vec3 view = normalize(u_eye - v_world);
            vec3 h = normalize(view + u_sun);
            float ripple = 0.5 + 0.5 * sin(v_world.x * 0.35 + u_time * 1.7) * sin(v_world.z * 0.29 - u_time * 1.3);
            lit += vec3(0.9) * pow(max(dot(n, h), 0.0), 60.0) + base * 0.12 * ripple;
        }
    }
    float dist = length(v_world - u_eye);
    float fog = 1.0 - exp(-pow(dist * u_fog_density, 1.6));
    o_color = vec4(mix(lit, u_fog, clamp(fog, 0.0, 1.0)), 1.0);
}
)";

constexpr const char* kSkyVertex = R"(
out vec2 v_ndc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in vec2 v_ndc;
uniform mat4 u_inv_view_proj;
uniform vec3 u_horizon;
uniform vec3 u_zenith;
uniform vec3 u_ground;
out vec4 o_color;
void main() {
    vec4 a = u_inv_view_proj * vec4(v_ndc, -1.0, 1.0);
    vec4 b = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = dir.y;
    vec3 c = t >= 0.0 ? mix(u_horizon, u_zenith, smoothstep(0.0, 0.55, t)) : mix(u_horizon, u_ground, smoothstep(0.0, 0.2, -t));
    o_color = vec4(c, 1.0);
}
)";

constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_local;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;  // mode, half width, half height, corner radius
uniform vec2 u_screen;
out vec2 v_local;
out vec4 v_color;
out vec4 v_shape;
void main() {
    v_local = a_local;
    v_color = a_color;
    v_shape = a_shape;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFragment = R"(
in vec2 v_local;
in vec4 v_color;
in vec4 v_shape;
uniform sampler2D u_atlas;
out vec4 o_color;
void main() {
    float alpha;
    if (v_shape.x > 0.5) {
        alpha = texture(u_atlas, v_local).r;
    } else {
        vec2 q = abs(v_local) - v_shape.yz + vec2(v_shape.w);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.w;
        alpha = clamp(0.5 - d, 0.0, 1.0);
    }
    o_color = vec4(v_color.rgb, v_color.a * alpha);
}
)";

GLuint compile(ShaderDialect dialect, GLenum type, const char* body, const char* what) {
    const GLuint s = glCreateShader(type);
    const char* parts[3] = {version_line(dialect), kPrecision, body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("the ") + what + " shader did not build: " + log);
    }
    return s;
}

GLuint program(ShaderDialect dialect, const char* vs, const char* fs, const char* what) {
    const GLuint p = glCreateProgram();
    const GLuint v = compile(dialect, GL_VERTEX_SHADER, vs, what),
                 f = compile(dialect, GL_FRAGMENT_SHADER, fs, what);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) throw std::runtime_error(std::string("the ") + what + " shader did not link");
    return p;
}

// ---- what the scene's meshes look like --------------------------------------------------------

enum class Shade : std::uint8_t { Lit = 0, Water = 1, Billboard = 2, Glow = 3 };

// Style tables are matched by a hash of the name, so a frame compares integers, not strings.
constexpr std::uint32_t name_hash(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

struct MeshStyle {
    std::string_view name;
    Primitive primitive;
    Color color;
    Shade shade;
    float default_size;  // the size of the shape when the object has no box collider and scale 1
};

constexpr Color kWhite = Color::white();
constexpr MeshStyle kStyles[] = {
    {"box", Primitive::Box, kWhite, Shade::Lit, 1},
    {"cube", Primitive::Box, kWhite, Shade::Lit, 1},
    {"sphere", Primitive::Sphere, kWhite, Shade::Lit, 1},
    {"capsule", Primitive::Capsule, kWhite, Shade::Lit, 1},
    {"cylinder", Primitive::Cylinder, kWhite, Shade::Lit, 1},
    {"plane", Primitive::Plane, kWhite, Shade::Lit, 1},
    {"quad", Primitive::Quad, kWhite, Shade::Lit, 1},
    {"terrain", Primitive::Box, {0.36f, 0.56f, 0.26f, 1}, Shade::Lit, 1},
    {"hill", Primitive::Sphere, {0.30f, 0.48f, 0.22f, 1}, Shade::Lit, 1},
    {"water", Primitive::Box, {0.12f, 0.38f, 0.62f, 1}, Shade::Water, 1},
    {"runway", Primitive::Plane, {0.24f, 0.24f, 0.26f, 1}, Shade::Lit, 1},
    {"landing_pad", Primitive::Plane, {0.95f, 0.62f, 0.12f, 1}, Shade::Lit, 1},
    {"checkpoint_sprite", Primitive::Quad, {1.0f, 0.84f, 0.1f, 1}, Shade::Billboard, 20},
    {"ring", Primitive::Ring, {1.0f, 0.78f, 0.12f, 1}, Shade::Glow, 14},
    {"shadow", Primitive::Disc, {0.16f, 0.22f, 0.14f, 1}, Shade::Lit, 4},
    {"aircraft", Primitive::Box, {0.92f, 0.92f, 0.95f, 1}, Shade::Lit, 1},
};
constexpr std::size_t kAircraftStyle = std::size(kStyles) - 1;

constexpr std::size_t kRunwayStyle = 10;
static_assert(kStyles[kRunwayStyle].name == "runway");
static_assert(kStyles[kAircraftStyle].name == "aircraft");

constexpr auto kStyleHashes = [] {
    std::array<std::uint32_t, std::size(kStyles)> h{};
    for (std::size_t i = 0; i < h.size(); ++i) h[i] = name_hash(kStyles[i].name);
    return h;
}();

const MeshStyle& style_of(std::string_view mesh) {
    const std::uint32_t h = name_hash(mesh);
    for (std::size_t i = 0; i < kStyleHashes.size(); ++i)
        if (kStyleHashes[i] == h) return kStyles[i];
    return kStyles[0];
}

Color mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

std::uint32_t pack(Color c) {
    const auto ch = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | ch(c.a);
}

struct Instance {
    std::uint64_t key;  // shade, primitive, colour: the batch it joins
    float model[16];
    float color[4];
};

struct UiVertex {
    float x, y, lx, ly;
    float r, g, b, a;
    float mode, hw, hh, radius;
};

// What an image's texture name looks like: a fill colour, a corner radius (fraction of the short
// side) and an optional glyph drawn on it.
struct ImageStyle {
    std::string_view name;
    Color color;
    float radius;
    std::string_view icon;
    bool title = false;      // the icon is a title line across a full-screen picture
    float thickness = 1.0f;  // of the rectangle's height drawn (a needle is a thin bar along it)
};

constexpr Color kCard{0.86f, 0.9f, 0.96f, 0.95f};
constexpr Color kFuel{0.2f, 0.8f, 0.3f, 0.9f};
constexpr Color kLoading{0.05f, 0.16f, 0.34f, 1.0f};
constexpr const char* kPlane = "\xE2\x9C\x88";

constexpr ImageStyle kImageStyles[] = {
    {"button", {0.17f, 0.42f, 0.72f, 0.92f}, 0.25f, ""},
    {"button_disabled", {0.4f, 0.42f, 0.46f, 0.8f}, 0.25f, ""},
    {"panel", {0.06f, 0.09f, 0.16f, 0.86f}, 0.06f, ""},
    {"dialog", {0.08f, 0.11f, 0.2f, 0.92f}, 0.06f, ""},
    {"alert", {0.45f, 0.1f, 0.08f, 0.92f}, 0.06f, ""},
    {"splash", kLoading, 0.0f, "touchdown", true},
    {"menu_background", {0.85f, 0.92f, 1.0f, 0.12f}, 0.0f, ""},
    {"title_plate", {0.05f, 0.12f, 0.26f, 0.72f}, 0.12f, ""},
    {"store_background", {0.06f, 0.1f, 0.18f, 0.88f}, 0.0f, ""},
    {"settings_background", {0.06f, 0.1f, 0.18f, 0.88f}, 0.0f, ""},
    {"levels_background", {0.06f, 0.1f, 0.18f, 0.88f}, 0.0f, ""},
    {"loading", kLoading, 0.0f, ""},
    {"loading_0", kLoading, 0.0f, "touchdown", true},
    {"loading_1", kLoading, 0.0f, "touchdown", true},
    {"loading_2", kLoading, 0.0f, "touchdown", true},
    {"loading_cover", {0.02f, 0.05f, 0.1f, 0.9f}, 0.0f, ""},
    {"mission_normal", {0.35f, 0.38f, 0.44f, 0.9f}, 0.2f, ""},
    {"mission_open", {0.17f, 0.42f, 0.72f, 0.95f}, 0.2f, ""},
    {"mission_highlight", {1.0f, 0.62f, 0.12f, 0.95f}, 0.2f, ""},
    {"mission_done", {0.2f, 0.65f, 0.3f, 0.95f}, 0.2f, ""},
    {"group_lock", {0.1f, 0.1f, 0.12f, 0.75f}, 0.1f, "\xE2\x9C\x96"},
    {"claimed_cover", {0.2f, 0.2f, 0.22f, 0.7f}, 0.1f, "\xE2\x9C\x93"},
    {"owned_badge", {0.2f, 0.7f, 0.3f, 0.95f}, 0.5f, "\xE2\x9C\x93"},
    {"price_tag", {1.0f, 0.82f, 0.2f, 0.95f}, 0.3f, ""},
    {"video_button", {0.85f, 0.2f, 0.2f, 0.95f}, 0.25f, "\xE2\x96\xB6"},
    {"sound_on", {0.2f, 0.7f, 0.35f, 0.95f}, 0.5f, "\xE2\x99\xAA"},
    {"sound_off", {0.4f, 0.4f, 0.44f, 0.95f}, 0.5f, "\xE2\x99\xAA"},
    {"music_on", {0.2f, 0.7f, 0.35f, 0.95f}, 0.5f, "\xE2\x99\xAB"},
    {"music_off", {0.4f, 0.4f, 0.44f, 0.95f}, 0.5f, "\xE2\x99\xAB"},
    {"star", {1.0f, 0.8f, 0.1f, 1.0f}, 0.5f, "\xE2\x98\x85"},
    {"coin", {1.0f, 0.8f, 0.1f, 1.0f}, 0.5f, "$"},
    {"life_cash", {0.3f, 0.8f, 0.5f, 1.0f}, 0.5f, "\xE2\x9C\x9A"},
    {"lock", {0.4f, 0.4f, 0.45f, 1.0f}, 0.3f, "\xE2\x9C\x96"},
    {"joystick_pad", {0.92f, 0.94f, 1.0f, 0.22f}, 0.5f, ""},
    {"handle", {0.9f, 0.9f, 0.95f, 0.55f}, 0.5f, ""},
    {"knob", {0.9f, 0.9f, 0.95f, 0.55f}, 0.5f, ""},
    {"hand", {1.0f, 0.92f, 0.8f, 0.9f}, 0.5f, "\xE2\x98\x9D"},
    {"throttle_hint", {1.0f, 1.0f, 1.0f, 0.25f}, 0.2f, "\xE2\x87\x85"},
    {"needle", {0.95f, 0.2f, 0.15f, 1.0f}, 0.5f, "", false, 0.14f},
    {"dial", {0.08f, 0.08f, 0.1f, 0.7f}, 0.5f, ""},
    {"speedometer", {0.08f, 0.08f, 0.1f, 0.7f}, 0.5f, ""},
    {"horizon", {0.35f, 0.6f, 0.9f, 0.7f}, 0.5f, ""},
    {"gear_down", {0.2f, 0.75f, 0.3f, 1.0f}, 0.3f, "\xE2\x96\xBC"},
    {"gear_up", {0.8f, 0.3f, 0.2f, 1.0f}, 0.3f, "\xE2\x96\xB2"},
    {"boost_off", {0.3f, 0.3f, 0.35f, 1.0f}, 0.3f, "\xC2\xBB"},
    {"boost_on", {1.0f, 0.55f, 0.1f, 1.0f}, 0.3f, "\xC2\xBB"},
    {"hold_on", {1.0f, 0.85f, 0.2f, 1.0f}, 0.3f, "\xE2\x97\x8F"},
    {"altitude_alert", {0.85f, 0.15f, 0.1f, 0.9f}, 0.2f, "\xE2\x96\xB2"},
    {"arrow", {0.2f, 0.95f, 0.35f, 1.0f}, 0.2f, "\xE2\x96\xB2"},
    {"aircraft_card_0", kCard, 0.1f, kPlane},
    {"aircraft_card_1", kCard, 0.1f, kPlane},
    {"aircraft_card_2", kCard, 0.1f, kPlane},
    {"aircraft_card_3", kCard, 0.1f, kPlane},
    {"aircraft_card_4", kCard, 0.1f, kPlane},
    {"aircraft_card_5", kCard, 0.1f, kPlane},
    {"aircraft_card_6", kCard, 0.1f, kPlane},
    {"plane_picture_0", kCard, 0.1f, kPlane},
    {"plane_picture_1", kCard, 0.1f, kPlane},
    {"plane_picture_2", kCard, 0.1f, kPlane},
    {"fuel_0", {0.85f, 0.15f, 0.1f, 0.9f}, 0.2f, ""},
    {"fuel_1", kFuel, 0.2f, ""},
    {"fuel_2", kFuel, 0.2f, ""},
    {"fuel_3", kFuel, 0.2f, ""},
    {"fuel_4", kFuel, 0.2f, ""},
    {"fuel_5", kFuel, 0.2f, ""},
    {"fuel_6", kFuel, 0.2f, ""},
    {"fuel_7", kFuel, 0.2f, ""},
    {"fuel_8", kFuel, 0.2f, ""},
    {"fuel_9", kFuel, 0.2f, ""},
    {"fuel_10", kFuel, 0.2f, ""},
    {"fuel_11", kFuel, 0.2f, ""},
};

constexpr auto kImageHashes = [] {
    std::array<std::uint32_t, std::size(kImageStyles)> h{};
    for (std::size_t i = 0; i < h.size(); ++i) h[i] = name_hash(kImageStyles[i].name);
    return h;
}();

ImageStyle image_style(std::string_view name) {
    const std::uint32_t h = name_hash(name);
    for (std::size_t i = 0; i < kImageHashes.size(); ++i)
        if (kImageHashes[i] == h) return kImageStyles[i];
    // Anything else: a translucent tile whose hue comes from its name, so different images differ.
    const float hue = static_cast<float>(h % 360u) / 60.0f;
    const float x = 1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f);
    Color c{0.6f, 0.6f, 0.6f, 0.8f};
    const int sector = static_cast<int>(hue);
    const float hi = 0.75f, lo = 0.3f, mid = lo + (hi - lo) * x;
    const float rgb[6][3] = {{hi, mid, lo}, {mid, hi, lo}, {lo, hi, mid},
                             {lo, mid, hi}, {mid, lo, hi}, {hi, lo, mid}};
    c.r = rgb[sector % 6][0], c.g = rgb[sector % 6][1], c.b = rgb[sector % 6][2];
    return {name, c, 0.2f, ""};
}

}  // namespace

struct Renderer::Impl {
    Font& font;
    GLuint lit = 0, sky = 0, ui = 0;
    GLint lit_view_proj = -1, lit_eye = -1, lit_sun = -1, lit_fog = -1, lit_fog_density = -1, lit_kind = -1,
          lit_time = -1;
    GLint sky_inv = -1, sky_horizon = -1, sky_zenith = -1, sky_ground = -1;
    GLint ui_screen = -1, ui_atlas = -1;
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

    std::vector<Instance> instances;
    std::vector<UiVertex> ui_vertices;
    struct Effect {
        const SceneObject* object;
        bool splash;
        std::uint64_t since;
        bool was_active;
    };
    std::vector<Effect> effects;
    bool effects_bound = false;

    Vec3 eye{0, 0, 0};
    Vec3 cam_right{1, 0, 0}, cam_up{0, 1, 0};
    std::uint64_t frame = 0;

    Impl(Font& f, ShaderDialect dialect) : font(f) {
        lit = program(dialect, kLitVertex, kLitFragment, "scene");
        sky = program(dialect, kSkyVertex, kSkyFragment, "sky");
        ui = program(dialect, kUiVertex, kUiFragment, "canvas");
        lit_view_proj = glGetUniformLocation(lit, "u_view_proj");
        lit_eye = glGetUniformLocation(lit, "u_eye");
        lit_sun = glGetUniformLocation(lit, "u_sun");
        lit_fog = glGetUniformLocation(lit, "u_fog");
        lit_fog_density = glGetUniformLocation(lit, "u_fog_density");
        lit_kind = glGetUniformLocation(lit, "u_kind");
        lit_time = glGetUniformLocation(lit, "u_time");
        sky_inv = glGetUniformLocation(sky, "u_inv_view_proj");
        sky_horizon = glGetUniformLocation(sky, "u_horizon");
        sky_zenith = glGetUniformLocation(sky, "u_zenith");
        sky_ground = glGetUniformLocation(sky, "u_ground");
        ui_screen = glGetUniformLocation(ui, "u_screen");
        ui_atlas = glGetUniformLocation(ui, "u_atlas");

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

        glGenTextures(1, &atlas);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     font.atlas().data());

        instances.reserve(4096);
        ui_vertices.reserve(16384);
        effects.reserve(64);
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
        glDeleteProgram(lit);
        glDeleteProgram(sky);
        glDeleteProgram(ui);
    }

    void add(Shade shade, Primitive p, Color color, const Mat4& model) {
        Instance in;
        in.key = static_cast<std::uint64_t>(shade) << 40 | static_cast<std::uint64_t>(p) << 32 | pack(color);
        std::memcpy(in.model, model.m.data(), sizeof in.model);
        in.color[0] = color.r, in.color[1] = color.g, in.color[2] = color.b, in.color[3] = color.a;
        instances.push_back(in);
    }

    // ---- gathering ----
    void gather(const SceneObject& o) {
        if (const MeshRenderer* mr = o.get_component<MeshRenderer>(); mr && mr->visible()) add_mesh(o, *mr);
        if (const SpriteRenderer* sr = o.get_component<SpriteRenderer>(); sr && sr->visible()) {
            const Vec3 s = o.transform().lossy_scale();
            billboard(o.transform().position(), Vec2{s.x * 2, s.y * 2}, mul({1, 1, 1, 1}, sr->material_color),
                      Shade::Glow);
        }
        for (const SceneObject* c : o.children())
            if (c && c->active_in_hierarchy()) gather(*c);
    }

    void billboard(Vec3 centre, Vec2 size, Color color, Shade shade) {
        Mat4 m;
        const Vec3 r = cam_right * size.x, u = cam_up * size.y;
        const Vec3 f = cross(cam_right, cam_up);
        m.at(0, 0) = r.x, m.at(1, 0) = r.y, m.at(2, 0) = r.z;
        m.at(0, 1) = u.x, m.at(1, 1) = u.y, m.at(2, 1) = u.z;
        m.at(0, 2) = f.x, m.at(1, 2) = f.y, m.at(2, 2) = f.z;
        m.at(0, 3) = centre.x, m.at(1, 3) = centre.y, m.at(2, 3) = centre.z;
        add(shade, Primitive::Quad, color, m);
    }

    void add_mesh(const SceneObject& o, const MeshRenderer& mr) {
        const MeshStyle& st = style_of(mr.mesh);
        const Color color = mul(st.color, mr.material_color);
        const Transform& t = o.transform();
        const Vec3 pos = t.position();
        const Quat rot = t.rotation();
        const Vec3 scale = t.lossy_scale();
        // The shape's extent: the object's box collider when it has one, else the style's size.
        Vec3 size{st.default_size, st.default_size, st.default_size};
        Vec3 centre{0, 0, 0};
        const BoxCollider* box = o.get_component<BoxCollider>();
        if (box) {
            size = box->size;
            centre = box->center;
        }
        const Vec3 world_size{size.x * scale.x, size.y * scale.y, size.z * scale.z};
        const Vec3 world_centre =
            pos + rot * Vec3{centre.x * scale.x, centre.y * scale.y, centre.z * scale.z};
        if (&st == &kStyles[kAircraftStyle]) return aircraft(pos, rot, scale, color);
        switch (st.shade) {
            case Shade::Billboard:
                return billboard(world_centre, Vec2{world_size.x, world_size.y}, color, Shade::Billboard);
            default:
                break;
        }
        if (st.primitive == Primitive::Plane || st.primitive == Primitive::Disc) {
            // Flat shapes lie on the bottom of their box (pads stand on the ground), just above it
            // so they never fight the ground for depth.
            const float bottom = world_centre.y - (box ? world_size.y * 0.5f : 0.0f);
            const Vec3 at{world_centre.x, std::max(bottom, 0.0f) + 0.03f, world_centre.z};
            const Vec3 flat_size{world_size.x, 1.0f, world_size.z};
            add(st.shade, st.primitive, color, trs(at, rot, flat_size));
            if (&st == &kStyles[kRunwayStyle]) runway_markings(at, rot, flat_size);
            return;
        }
        Vec3 shape = world_size;
        if (st.primitive == Primitive::Capsule || st.primitive == Primitive::Cylinder) shape.y *= 0.5f;
        add(st.shade, st.primitive, color, trs(world_centre, rot, shape));
    }

    void runway_markings(Vec3 at, const Quat& rot, Vec3 size) {
        const Color white{0.95f, 0.95f, 0.95f, 1};
        const Vec3 up{0, 0.02f, 0};
        // Centre-line dashes along the runway's length, then threshold bars at both ends.
        const int dashes = std::max(1, static_cast<int>(size.z / 30.0f));
        for (int i = 0; i < dashes; ++i) {
            const float z =
                -size.z * 0.4f + size.z * 0.8f * (static_cast<float>(i) + 0.5f) / static_cast<float>(dashes);
            add(Shade::Lit, Primitive::Plane, white,
                trs(at + up + rot * Vec3{0, 0, z}, rot,
                    {std::max(size.x * 0.02f, 0.5f), 1, size.z * 0.4f / dashes}));
        }
        for (float end : {-1.0f, 1.0f})
            for (int b = 0; b < 6; ++b) {
                const float x = size.x * (-0.4f + 0.16f * static_cast<float>(b));
                add(Shade::Lit, Primitive::Plane, white,
                    trs(at + up + rot * Vec3{x, 0, end * size.z * 0.46f}, rot,
                        {size.x * 0.07f, 1, size.z * 0.04f}));
            }
    }

    void aircraft(Vec3 pos, const Quat& rot, Vec3 s, Color body) {
        const Color wing = mul(body, {0.85f, 0.2f, 0.18f, 1});
        const auto part = [&](Primitive p, Vec3 offset, Quat local, Vec3 size, Color c) {
            add(Shade::Lit, p, c,
                trs(pos + rot * Vec3{offset.x * s.x, offset.y * s.y, offset.z * s.z}, rot * local,
                    {size.x * s.x, size.y * s.y, size.z * s.z}));
        };
        part(Primitive::Capsule, {0, 0, 0}, Quat::angle_axis(90, {1, 0, 0}), {1.1f, 2.0f, 1.1f}, body);
        part(Primitive::Box, {0, 0, 0.3f}, Quat::identity(), {7.0f, 0.14f, 1.3f}, wing);
        part(Primitive::Box, {0, 0.15f, -1.9f}, Quat::identity(), {2.6f, 0.1f, 0.7f}, wing);
        part(Primitive::Box, {0, 0.65f, -1.95f}, Quat::identity(), {0.14f, 1.1f, 0.8f}, wing);
    }

    void bind_effects(const World& world) {
        effects.clear();
        std::vector<const SceneObject*> stack(world.roots().begin(), world.roots().end());
        while (!stack.empty()) {
            const SceneObject* o = stack.back();
            stack.pop_back();
            if (!o || o->destroyed()) continue;
            if (o->name() == "Explosion" || o->name() == "Splash")
                effects.push_back({o, o->name() == "Splash", 0, false});
            for (const SceneObject* c : o->children()) stack.push_back(c);
        }
        effects_bound = true;
    }

    void add_effects() {
        for (Effect& e : effects) {
            const bool active = e.object->active_in_hierarchy();
            if (active && !e.was_active) e.since = frame;
            e.was_active = active;
            if (!active) continue;
            const float t = static_cast<float>(frame - e.since) / 60.0f;
            const Vec3 at = e.object->transform().position();
            const int puffs = 9;
            for (int i = 0; i < puffs; ++i) {
                const float a = static_cast<float>(i) * 2.399963f;
                const float spread = e.splash ? 3.0f + 10.0f * t : 2.0f + 14.0f * t;
                const float rise = e.splash ? 9.0f * t - 6.0f * t * t : 4.0f * t;
                const Vec3 p{at.x + std::cos(a) * spread * (0.4f + 0.06f * i),
                             at.y + std::max(rise, 0.0f) + 0.3f * i,
                             at.z + std::sin(a) * spread * (0.4f + 0.06f * i)};
                const float size = (e.splash ? 2.0f : 3.0f) + 4.0f * std::min(t, 1.5f);
                const Color c = e.splash ? Color{0.85f, 0.93f, 1.0f, 1}
                                         : (t < 0.6f ? Color{1.0f, 0.55f - 0.04f * i, 0.1f, 1}
                                                     : Color{0.3f, 0.3f, 0.3f, 1});
                if (t < 6.0f)
                    add(Shade::Glow, Primitive::Sphere, c, trs(p, Quat::identity(), {size, size, size}));
            }
        }
    }

    // ---- canvas ----
    void quad(Vec2 c0, Vec2 c1, Vec2 c2, Vec2 c3, Vec2 half, float radius, Color color, bool glyph = false,
              Vec2 uv0 = {}, Vec2 uv1 = {}) {
        // Corners: min, (max.x, min.y), max, (min.x, max.y). For shapes the local coordinates are
        // pixels from the centre; for glyphs they are atlas coordinates.
        const Vec2 local[4] = {glyph ? Vec2{uv0.x, uv1.y} : Vec2{-half.x, -half.y},
                               glyph ? Vec2{uv1.x, uv1.y} : Vec2{half.x, -half.y},
                               glyph ? Vec2{uv1.x, uv0.y} : Vec2{half.x, half.y},
                               glyph ? Vec2{uv0.x, uv0.y} : Vec2{-half.x, half.y}};
        const Vec2 pos[4] = {c0, c1, c2, c3};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order)
            ui_vertices.push_back({pos[i].x, pos[i].y, local[i].x, local[i].y, color.r, color.g, color.b,
                                   color.a, glyph ? 1.0f : 0.0f, half.x, half.y, radius});
    }

    void rect(const Rect& r, float radius, Color color) {
        const Vec2 half{r.width * 0.5f, r.height * 0.5f};
        quad(r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}, half,
             std::min(radius, std::min(half.x, half.y)), color);
    }

    // Calls `emit(line)` for each line of `s` at `size`: explicit line breaks, and breaks at spaces
    // where a line would be wider than `width` (a single word wider than that stays whole).
    template <class Emit>
    void for_each_line(std::string_view s, int size, float width, Emit&& emit) {
        std::size_t start = 0;
        while (start <= s.size()) {
            std::size_t hard = s.find('\n', start);
            if (hard == std::string_view::npos) hard = s.size();
            std::size_t end = start, last_space = std::string_view::npos;
            float w = 0;
            for (std::size_t i = start; i < hard;) {
                const std::size_t at = i;
                const char32_t c = next_code_point(s, i);
                w += font.glyph(c, size).advance;
                if (c == U' ') last_space = at;
                if (w > width && last_space != std::string_view::npos && last_space > start) {
                    end = last_space;
                    break;
                }
                end = i;
            }
            if (end >= hard || last_space == std::string_view::npos || w <= width) end = hard;
            emit(s.substr(start, end - start));
            if (end == s.size()) break;
            start = end + 1;  // past the space or the line break
        }
    }

    void text(std::string_view s, const Rect& r, int size, Color color) {
        if (size < 4) return;
        // Wrap at spaces to the box's width; if the lines are then too tall (or a word too wide),
        // shrink until they fit. Lines are centred.
        int lines = 0;
        float widest = 0;
        for (int attempt = 0; attempt < 6; ++attempt) {
            lines = 0;
            widest = 0;
            for_each_line(s, size, r.width, [&](std::string_view line) {
                ++lines;
                widest = std::max(widest, font.text_width(line, size));
            });
            const float tall = font.line_height(size) * static_cast<float>(lines);
            if ((widest <= r.width && tall <= std::max(r.height, font.line_height(size))) || size <= 6) break;
            const float by_width = widest > r.width ? r.width / widest : 1.0f;
            const float by_height = tall > r.height ? std::sqrt(r.height / tall) : 1.0f;
            size = std::max(6, static_cast<int>(static_cast<float>(size) * std::min(by_width, by_height)));
        }
        const float line_h = font.line_height(size);
        float y = r.y + r.height * 0.5f + line_h * static_cast<float>(lines) * 0.5f - font.ascender(size);
        for_each_line(s, size, r.width, [&](std::string_view line) {
            float x = r.x + (r.width - font.text_width(line, size)) * 0.5f;
            for (std::size_t i = 0; i < line.size();) {
                const Glyph& g = font.glyph(next_code_point(line, i), size);
                if (g.width > 0) {
                    const float x0 = std::round(x) + static_cast<float>(g.left);
                    const float y1 = std::round(y) + static_cast<float>(g.top);
                    const float y0 = y1 - static_cast<float>(g.height);
                    const float x1 = x0 + static_cast<float>(g.width);
                    quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {}, 0, color, true, {g.u0, g.v0},
                         {g.u1, g.v1});
                }
                x += g.advance;
            }
            y -= line_h;
        });
    }

    void canvas_item(const UiItem& item, const CanvasScaler& sc) {
        const Rect r = sc.to_window(item.rect);
        switch (item.kind) {
            case UiKind::Image: {
                const ImageStyle st = image_style(item.name);
                Color c = mul(st.color, item.color);
                if (item.pressed) c = {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a};
                const float radius = st.radius * std::min(r.width, r.height);
                Rect shown = r;
                if (item.pressed) shown = {r.x + 2 * sc.scale, r.y - 2 * sc.scale, r.width, r.height};
                if (item.button && !item.pressed)
                    rect({r.x + 3 * sc.scale, r.y - 3 * sc.scale, r.width, r.height}, radius,
                         {0, 0, 0, 0.35f * c.a});
                if (item.value < 1.0f && item.value >= 0.0f) shown.width *= item.value;
                if (st.thickness < 1.0f) {
                    shown.y += shown.height * (1.0f - st.thickness) * 0.5f;
                    shown.height *= st.thickness;
                }
                if (item.angle != 0.0f) {
                    const Affine2 turn = Affine2::rotation_about(item.angle, shown.center());
                    const Vec2 half{shown.width * 0.5f, shown.height * 0.5f};
                    quad(turn.apply(shown.min()), turn.apply({shown.max().x, shown.y}),
                         turn.apply(shown.max()), turn.apply({shown.x, shown.max().y}), half,
                         std::min(radius, std::min(half.x, half.y)), c);
                    break;
                }
                rect(shown, radius, c);
                if (!st.icon.empty()) {
                    const int size = static_cast<int>(std::min(shown.height * 0.62f, shown.width * 0.8f));
                    text(st.icon, shown, st.title ? static_cast<int>(r.height * 0.12f) : size,
                         {1, 1, 1, 0.95f * item.color.a});
                }
                break;
            }
            case UiKind::Slider: {
                const Rect track{r.x, r.y + r.height * 0.4f, r.width, r.height * 0.2f};
                rect(track, track.height * 0.5f, {0.1f, 0.1f, 0.12f, 0.75f});
                rect({track.x, track.y, track.width * item.value, track.height}, track.height * 0.5f,
                     {0.25f, 0.75f, 0.35f, 0.95f});
                const float k = r.height * 0.8f;
                const float cx = r.x + r.width * item.value;
                rect({cx - k * 0.5f, r.y + (r.height - k) * 0.5f, k, k}, k * 0.5f,
                     item.pressed ? Color{0.8f, 0.8f, 0.8f, 1} : Color{0.97f, 0.97f, 0.97f, 1});
                break;
            }
            case UiKind::Text:
                text(item.name, r,
                     static_cast<int>(std::lround(static_cast<float>(item.font_size) * sc.scale)),
                     item.color);
                break;
            case UiKind::Gui: {
                const DrawCommand& c = *item.command;
                if (c.kind == DrawKind::Label) {
                    text(c.text, r,
                         static_cast<int>(std::lround(std::min(r.height * 0.7f, 22.0f * sc.scale))), c.color);
                    break;
                }
                Vec2 corners[4];
                c.corners(corners);
                for (Vec2& p : corners) p = sc.to_window(p);
                const ImageStyle st = image_style(c.texture);
                const Color col = mul(st.color, c.color);
                const Vec2 half{r.width * 0.5f, r.height * 0.5f};
                quad(corners[0], corners[1], corners[2], corners[3], half,
                     std::min(st.radius * std::min(r.width, r.height), std::min(half.x, half.y)), col);
                break;
            }
        }
    }
};

Renderer::Renderer(Font& font, ShaderDialect dialect) : impl_(std::make_unique<Impl>(font, dialect)) {}
Renderer::~Renderer() = default;

void Renderer::scene_changed() {
    impl_->effects.clear();
    impl_->effects_bound = false;
}

void Renderer::render(const World& world, const std::vector<DrawCommand>& gui, int width, int height,
                      std::uint64_t frame) {
    Impl& d = *impl_;
    d.frame = frame;
    stats_ = {};
    glViewport(0, 0, width, height);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The camera the game shows: the last enabled one in scene order (a camera the game switches on
    // over the tagged main camera takes the view), falling back to the tagged one.
    const Camera* camera = nullptr;
    {
        const SceneObject* stack[256];
        int top = 0;
        for (auto it = world.roots().rbegin(); it != world.roots().rend() && top < 256; ++it)
            stack[top++] = *it;
        while (top > 0) {
            const SceneObject* o = stack[--top];
            if (!o || !o->active_in_hierarchy()) continue;
            if (const Camera* c = o->get_component<Camera>(); c && c->enabled()) camera = c;
            const auto& ch = o->children();
            for (auto it = ch.rbegin(); it != ch.rend() && top < 256; ++it) stack[top++] = *it;
        }
    }

    const Vec3 horizon{0.74f, 0.84f, 0.93f}, zenith{0.26f, 0.5f, 0.86f}, ground{0.5f, 0.6f, 0.5f};
    Mat4 view_proj;
    if (camera) {
        const Transform& ct = camera->object().transform();
        const Quat q = ct.rotation();
        d.eye = ct.position();
        d.cam_right = q * Vec3{1, 0, 0};
        d.cam_up = q * Vec3{0, 1, 0};
        const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
        const Mat4 view_proj = perspective(camera->field_of_view, aspect, std::max(camera->near_clip, 0.05f),
                                           std::max(camera->far_clip, 10.0f)) *
                               invert_affine_rigid_view(d.eye, q);

        d.instances.clear();
        if (!d.effects_bound) d.bind_effects(world);
        for (const SceneObject* root : world.roots())
            if (root && root->active_in_hierarchy()) d.gather(*root);
        d.add_effects();
        std::sort(d.instances.begin(), d.instances.end(),
                  [](const Instance& a, const Instance& b) { return a.key < b.key; });
        stats_.instances = static_cast<int>(d.instances.size());

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glUseProgram(d.lit);
        glUniformMatrix4fv(d.lit_view_proj, 1, GL_FALSE, view_proj.m.data());
        glUniform3f(d.lit_eye, d.eye.x, d.eye.y, d.eye.z);
        const Vec3 sun = normalized(Vec3{-0.45f, 0.8f, -0.35f});
        glUniform3f(d.lit_sun, sun.x, sun.y, sun.z);
        glUniform3f(d.lit_fog, horizon.x, horizon.y, horizon.z);
        glUniform1f(d.lit_fog_density, 1.0f / 900.0f);
        glUniform1f(d.lit_time, static_cast<float>(frame) / 60.0f);
        if (!d.instances.empty()) {
            const auto bytes = static_cast<GLsizeiptr>(d.instances.size() * sizeof(Instance));
            glBindBuffer(GL_ARRAY_BUFFER, d.instance_vbo);
            if (bytes > d.instance_capacity) {
                d.instance_capacity = bytes * 2;
                glBufferData(GL_ARRAY_BUFFER, d.instance_capacity, nullptr, GL_STREAM_DRAW);
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, d.instances.data());
            std::size_t i = 0;
            while (i < d.instances.size()) {
                std::size_t j = i;
                while (j < d.instances.size() && d.instances[j].key == d.instances[i].key) ++j;
                const auto prim = static_cast<int>((d.instances[i].key >> 32) & 0xFF);
                const auto shade = static_cast<int>((d.instances[i].key >> 40) & 0xFF);
                const Impl::Mesh& m = d.meshes[prim];
                glBindVertexArray(m.vao);
                const std::size_t base = i * sizeof(Instance);
                for (GLuint a = 0; a < 4; ++a)
                    glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                          reinterpret_cast<void*>(base + offsetof(Instance, model) + a * 16));
                glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(base + offsetof(Instance, color)));
                glUniform1i(d.lit_kind, shade);
                glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr,
                                        static_cast<GLsizei>(j - i));
                ++stats_.draw_calls;
                i = j;
            }
        }
    }

    if (camera) {
        // The sky after the scene, only where nothing was drawn: its depth is the far plane.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glUseProgram(d.sky);
        const Mat4 inv = inverse(view_proj);
        glUniformMatrix4fv(d.sky_inv, 1, GL_FALSE, inv.m.data());
        glUniform3f(d.sky_horizon, horizon.x, horizon.y, horizon.z);
        glUniform3f(d.sky_zenith, zenith.x, zenith.y, zenith.z);
        glUniform3f(d.sky_ground, ground.x, ground.y, ground.z);
        glBindVertexArray(d.sky_vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.draw_calls;
        glDepthMask(GL_TRUE);
    }

    // The canvas on top, in one draw call.
    layout_.build(world, gui);
    const CanvasScaler sc = CanvasScaler::fit(width, height);
    d.ui_vertices.clear();
    for (const UiItem& item : layout_.items()) d.canvas_item(item, sc);
    stats_.ui_vertices = static_cast<int>(d.ui_vertices.size());
    if (!d.ui_vertices.empty()) {
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(d.ui);
        glUniform2f(d.ui_screen, static_cast<float>(width), static_cast<float>(height));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, d.atlas);
        if (d.font.take_dirty())
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasSize, Font::kAtlasSize, GL_RED,
                            GL_UNSIGNED_BYTE, d.font.atlas().data());
        glUniform1i(d.ui_atlas, 0);
        glBindVertexArray(d.ui_vao);
        glBindBuffer(GL_ARRAY_BUFFER, d.ui_vbo);
        const auto bytes = static_cast<GLsizeiptr>(d.ui_vertices.size() * sizeof(UiVertex));
        if (bytes > d.ui_capacity) {
            d.ui_capacity = bytes * 2;
            glBufferData(GL_ARRAY_BUFFER, d.ui_capacity, nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, d.ui_vertices.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(d.ui_vertices.size()));
        ++stats_.draw_calls;
        glDisable(GL_BLEND);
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
