// The shader sources and building them.
#include "frontend/shaders.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace td::frontend {

namespace {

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
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform int u_kind;   // 0 lit, 1 water, 2 billboard ring, 3 glow
uniform float u_time;
out vec4 o_color;
void main() {
    vec3 n = normalize(v_normal);
    // Turned towards the eye: the primitives do not share one winding, and the view mirrors z.
    if (dot(n, u_eye - v_world) < 0.0) n = -n;
    vec3 base = v_color.rgb;
    vec3 lit;
    if (u_kind == 2) {
        // A ring: a beacon to fly through.
        float r = length(v_local) * 2.0;
        if (r > 1.0 || r < 0.78) discard;
        lit = base;
    } else if (u_kind == 3) {
        lit = base;
    } else {
        float diffuse = max(dot(n, u_sun), 0.0);
        lit = base * (u_ambient + u_sun_color * diffuse);
        if (u_kind == 1) {
            vec3 view = normalize(u_eye - v_world);
            vec3 h = normalize(view + u_sun);
            float ripple = 0.5 + 0.5 * sin(v_world.x * 0.35 + u_time * 1.7) * sin(v_world.z * 0.29 - u_time * 1.3);
            lit += u_sun_color * 1.25 * pow(max(dot(n, h), 0.0), 60.0) + base * 0.12 * ripple;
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
uniform vec3 u_sun;
uniform vec3 u_sun_color;
uniform float u_sun_glow;   // 0: no sun drawn
uniform float u_clouds;     // share of the sky covered
uniform vec3 u_cloud_color;
out vec4 o_color;
// A hash without sin(), whose precision on large arguments varies between GPUs.
float hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0)), u.x), u.y);
}
void main() {
    vec4 a = u_inv_view_proj * vec4(v_ndc, -1.0, 1.0);
    vec4 b = u_inv_view_proj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = dir.y;
    vec3 c = t >= 0.0 ? mix(u_horizon, u_zenith, smoothstep(0.0, 0.55, t)) : mix(u_horizon, u_ground, smoothstep(0.0, 0.2, -t));
    float s = max(dot(dir, u_sun), 0.0);
    c += u_sun_glow * u_sun_color * (0.35 * pow(s, 12.0) + 1.5 * smoothstep(0.9994, 0.9997, s));
    if (u_clouds > 0.0 && t > 0.0) {
        // A layer of cloud seen from below: the direction's point on a plane overhead.
        vec2 p = dir.xz / (t + 0.08) * 1.6;
        float n = 0.55 * noise(p) + 0.3 * noise(p * 2.3 + 4.1) + 0.15 * noise(p * 5.1 + 9.7);
        float cover = smoothstep(1.0 - u_clouds, 1.15 - 0.5 * u_clouds, n) * smoothstep(0.0, 0.12, t);
        vec3 cloud = u_cloud_color * (0.78 + 0.3 * n);
        c = mix(c, mix(cloud, u_horizon, smoothstep(0.3, 0.0, t) * 0.5), cover);
    }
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
uniform sampler2D u_art;
out vec4 o_color;
void main() {
    float alpha;
    if (v_shape.x > 1.5) {
        o_color = texture(u_art, v_local / vec2(textureSize(u_art, 0))) * v_color;
        return;
    }
    if (v_shape.x > 0.5) {
        alpha = texture(u_atlas, v_local / vec2(textureSize(u_atlas, 0))).r;
    } else {
        vec2 q = abs(v_local) - v_shape.yz + vec2(v_shape.w);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.w;
        alpha = clamp(0.5 - d, 0.0, 1.0);
    }
    o_color = vec4(v_color.rgb, v_color.a * alpha);
}
)";

// The info log of a shader or program, whole.
template <class GetLength, class GetLog>
std::string info_log(GLuint object, GetLength get_length, GetLog get_log) {
    GLint length = 0;
    get_length(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    GLsizei written = 0;
    get_log(object, static_cast<GLsizei>(log.size()), &written, log.data());
    log.resize(static_cast<std::size_t>(std::max(written, 0)));
    return log;
}

GLuint compile(ShaderDialect dialect, GLenum type, const char* body, const char* what) {
    const GLuint s = glCreateShader(type);
    const char* parts[3] = {version_line(dialect), kPrecision, body};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        const std::string log = info_log(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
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
    if (!ok) {
        const std::string log = info_log(p, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("the ") + what + " shader did not link: " + log);
    }
    return p;
}

}  // namespace

SceneProgram build_scene_program(ShaderDialect dialect) {
    SceneProgram p;
    p.id = program(dialect, kLitVertex, kLitFragment, "scene");
    p.view_proj = glGetUniformLocation(p.id, "u_view_proj");
    p.eye = glGetUniformLocation(p.id, "u_eye");
    p.sun = glGetUniformLocation(p.id, "u_sun");
    p.fog = glGetUniformLocation(p.id, "u_fog");
    p.fog_density = glGetUniformLocation(p.id, "u_fog_density");
    p.sun_color = glGetUniformLocation(p.id, "u_sun_color");
    p.ambient = glGetUniformLocation(p.id, "u_ambient");
    p.kind = glGetUniformLocation(p.id, "u_kind");
    p.time = glGetUniformLocation(p.id, "u_time");
    return p;
}

SkyProgram build_sky_program(ShaderDialect dialect) {
    SkyProgram p;
    p.id = program(dialect, kSkyVertex, kSkyFragment, "sky");
    p.inv_view_proj = glGetUniformLocation(p.id, "u_inv_view_proj");
    p.horizon = glGetUniformLocation(p.id, "u_horizon");
    p.zenith = glGetUniformLocation(p.id, "u_zenith");
    p.ground = glGetUniformLocation(p.id, "u_ground");
    p.sun = glGetUniformLocation(p.id, "u_sun");
    p.sun_color = glGetUniformLocation(p.id, "u_sun_color");
    p.sun_glow = glGetUniformLocation(p.id, "u_sun_glow");
    p.clouds = glGetUniformLocation(p.id, "u_clouds");
    p.cloud_color = glGetUniformLocation(p.id, "u_cloud_color");
    return p;
}

CanvasProgram build_canvas_program(ShaderDialect dialect) {
    CanvasProgram p;
    p.id = program(dialect, kUiVertex, kUiFragment, "canvas");
    p.screen = glGetUniformLocation(p.id, "u_screen");
    p.atlas = glGetUniformLocation(p.id, "u_atlas");
    p.art = glGetUniformLocation(p.id, "u_art");
    return p;
}

}  // namespace td::frontend
