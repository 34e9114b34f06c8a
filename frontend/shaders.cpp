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
    // GLSL wants the version directive before everything else and on a line of its own, so the
    // newline is part of the string and compile puts it first.
    return d == ShaderDialect::Es300 ? "#version 300 es\n" : "#version 330 core\n";
}
// OpenGL ES has no default float precision in fragment shaders, so one must be stated before the
// first float is declared. Desktop GLSL accepts the line without effect, which lets both dialects
// share it.
constexpr const char* kPrecision = "precision highp float;\n";

// The instance's matrix arrives as four columns in attributes 2 to 5. Normals use the inverse
// transpose so that they stay perpendicular under uneven scales: with x doubled, (1, 1, 0) becomes
// (0.5, 1, 0) before normalising, still at right angles to the stretched edge (2, -1, 0). v_local
// is the position before the matrix, so the ring and shadow shaders can measure radii without
// knowing the instance's size.
constexpr const char* kSceneVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_model0;
layout(location = 3) in vec4 a_model1;
layout(location = 4) in vec4 a_model2;
layout(location = 5) in vec4 a_model3;
layout(location = 6) in vec4 a_color;
uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform vec3 u_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
out vec3 v_normal;
out vec3 v_world;
out vec4 v_color;
out vec3 v_local;
out vec3 v_light;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = normalize(transpose(inverse(mat3(model))) * a_normal);
    // The sun's light at the vertex on the side facing the eye: flat faces are lit evenly anyway,
    // and a curved one's light varies slowly enough to be blended across its triangles.
    vec3 n = dot(v_normal, u_eye - v_world) < 0.0 ? -v_normal : v_normal;
    v_light = u_ambient + u_sun_color * max(dot(n, u_sun), 0.0);
    v_color = a_color;
    v_local = a_position;
    gl_Position = u_view_proj * world;
}
)";

// What every scene fragment shader starts with: the inputs, the light and the fog.
constexpr const char* kSceneFragmentCommon = R"(
in vec3 v_normal;
in vec3 v_world;
in vec4 v_color;
in vec3 v_local;
uniform vec3 u_eye;
uniform vec3 u_sun;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_fog;
uniform float u_fog_density;
out vec4 o_color;
// How much of the fog colour covers what lies this far off: 1 - e^-(distance * density)^2, from the
// squared distance, with no root, logarithm or power (the fog is most of a software renderer's
// cost per pixel otherwise).
float fog_at(vec3 offset) {
    return 1.0 - exp2(dot(offset, offset) * (u_fog_density * u_fog_density * -1.442695));
}
)";

// Lit per vertex (the scene's shapes are flat-faced or gently curved), fogged per pixel.
constexpr const char* kLitFragment = R"(
in vec3 v_light;
void main() {
    o_color = vec4(mix(v_color.rgb * v_light, u_fog, fog_at(v_world - u_eye)), 1.0);
}
)";

// Waves apply only where the surface faces mostly up (n.y > 0.5), and their phase comes from world
// x and z, so neighbouring pieces of water join without a seam. At a distance of 125 the swell is
// halved, 1 / (1 + 1), while the chop is down to about 0.22. The reflected share of the sky grows
// from 0.05 looking straight down to 1 at a grazing angle, before the factor 0.9. Fog goes on last
// so that it also covers the crests and the sun's glint.
constexpr const char* kWaterFragment = R"(
uniform float u_time;
uniform vec3 u_sky;
void main() {
    vec3 to_eye = u_eye - v_world;
    float dist = length(to_eye);
    vec3 view = to_eye / dist;
    vec3 n = normalize(v_normal);
    float crest = 0.0;
    if (n.y > 0.5) {
        // Three wave trains (two swells and a short chop) bend the normal and whiten the crests;
        // they calm with distance, the chop first, so that far water does not shimmer.
        vec2 p = v_world.xz;
        vec2 k1 = vec2(0.11, 0.045), k2 = vec2(-0.035, 0.13), k3 = vec2(0.33, -0.25);
        float a1 = dot(p, k1) + u_time * 1.1, a2 = dot(p, k2) + u_time * 1.4, a3 = dot(p, k3) + u_time * 2.3;
        float swell = 1.0 / (1.0 + dist * 0.008), chop = exp(-dist * 0.012);
        vec2 slope = (k1 * (1.6 * cos(a1)) + k2 * (1.3 * cos(a2))) * swell + k3 * (0.5 * chop * cos(a3));
        n = normalize(vec3(-slope.x, 1.0, -slope.y));
        crest = smoothstep(1.1, 1.9, sin(a1) + sin(a2) + 0.5 * sin(a3)) * swell;
    }
    float facing = max(dot(n, view), 0.0);
    float fresnel = 0.05 + 0.95 * pow(1.0 - facing, 5.0);
    vec3 r = reflect(-view, n);
    vec3 sky = mix(u_fog, u_sky, clamp(r.y * 1.6, 0.0, 1.0));
    vec3 deep = v_color.rgb * (u_ambient + u_sun_color * (0.8 * max(dot(n, u_sun), 0.0)));
    vec3 c = mix(deep, sky, fresnel * 0.9) + vec3(0.16, 0.18, 0.2) * crest;
    vec3 h = normalize(view + u_sun);
    c += u_sun_color * (0.9 * pow(max(dot(n, h), 0.0), 320.0));
    o_color = vec4(mix(c, u_fog, fog_at(to_eye)), 1.0);
}
)";

// A ring: a beacon to fly through.
constexpr const char* kBillboardFragment = R"(
void main() {
    float r = length(v_local.xy) * 2.0;
    if (r > 1.0 || r < 0.78) discard;
    o_color = vec4(mix(v_color.rgb, u_fog, fog_at(v_world - u_eye)), 1.0);
}
)";

// Uses the instance's colour without the sun or ambient light, so it looks the same from every
// side; only fog changes it.
constexpr const char* kGlowFragment = R"(
void main() {
    o_color = vec4(mix(v_color.rgb, u_fog, fog_at(v_world - u_eye)), 1.0);
}
)";

// The blob is darkest in its middle and fades to nothing at its rim (the disc's radius is 0.5).
constexpr const char* kShadowFragment = R"(
void main() {
    float r = length(v_local.xz) * 2.0;
    float a = v_color.a * (1.0 - smoothstep(0.3, 1.0, r)) * (1.0 - fog_at(v_world - u_eye));
    o_color = vec4(0.03, 0.04, 0.06, a);
}
)";

// The sky is a grid over the screen whose corners take the colour of their view direction: the
// gradient changes slowly across the screen, so colours found per corner and blended are as good
// as colours found per pixel, at a fraction of the cost.
constexpr const char* kSkyVertex = R"(
uniform vec3 u_forward;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec3 u_horizon;
uniform vec3 u_zenith;
uniform vec3 u_ground;
uniform ivec2 u_cells;
out vec3 v_color;
out vec3 v_dir;
void main() {
    int cell = gl_VertexID / 6, corner = gl_VertexID - cell * 6;
    int cx = cell - (cell / u_cells.x) * u_cells.x + ((corner == 1 || corner == 2 || corner == 4) ? 1 : 0);
    int cy = cell / u_cells.x + ((corner == 2 || corner == 4 || corner == 5) ? 1 : 0);
    vec2 p = vec2(float(cx), float(cy)) / vec2(u_cells) * 2.0 - 1.0;
    // The view ray is linear across the screen, so it can be found per corner and interpolated.
    v_dir = u_forward + p.x * u_right + p.y * u_up;
    float t = normalize(v_dir).y;
    v_color = t >= 0.0 ? mix(u_horizon, u_zenith, smoothstep(0.0, 0.55, t)) : mix(u_horizon, u_ground, smoothstep(0.0, 0.2, -t));
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// v_dir is declared but not used, so that the one sky vertex shader serves this and the detailed
// version alike.
constexpr const char* kSkyPlainFragment = R"(
in vec3 v_color;
in vec3 v_dir;
out vec4 o_color;
void main() {
    o_color = vec4(v_color, 1.0);
}
)";

// Adds the sun and clouds per pixel to the blended gradient. The interpolated ray is not of unit
// length, so it is normalised again before its dot product with the sun is taken. The disc is full
// within about 1.4 degrees of the sun's direction and gone by 2. The 0.08 keeps the cloud plane's
// division finite at the horizon, where the clouds also fade out. The noise weights add up to 1,
// so n stays between 0 and 1: with u_clouds at 0.5, cloud starts at n = 0.5 and is full at 0.9.
constexpr const char* kSkyDetailedFragment = R"(
in vec3 v_color;
in vec3 v_dir;
uniform vec3 u_horizon;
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
    vec3 dir = normalize(v_dir);
    float t = dir.y;
    vec3 c = v_color;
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

// Maps positions from 0 to u_screen onto clip space -1 to 1: x = 200 on a screen 800 wide gives
// -0.5, and y = 0 is the bottom edge. The three canvas fragment shaders share this one and read
// a_local differently: an offset from the rectangle's centre for shapes, a texel position in the
// atlas for glyphs and a pixel position in the picture for art.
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

// Rounded rectangles by their distance field, and glyphs from the atlas, as programs of their own:
// the canvas is drawn in runs of one kind, so no pixel pays for the other kind's work.
constexpr const char* kUiShapeFragment = R"(
in vec2 v_local;
in vec4 v_color;
in vec4 v_shape;
out vec4 o_color;
void main() {
    vec2 q = abs(v_local) - v_shape.yz + vec2(v_shape.w);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.w;
    o_color = vec4(v_color.rgb, v_color.a * clamp(0.5 - d, 0.0, 1.0));
}
)";

// The atlas holds coverage in its red channel, which scales only the alpha; the colour comes from
// the vertices. Dividing by the atlas size turns texels into texture coordinates, so u_atlas_size
// must match the bound texture.
constexpr const char* kUiGlyphFragment = R"(
in vec2 v_local;
in vec4 v_color;
uniform sampler2D u_atlas;
uniform vec2 u_atlas_size;
out vec4 o_color;
void main() {
    o_color = vec4(v_color.rgb, v_color.a * texture(u_atlas, v_local / u_atlas_size).r);
}
)";

// The vertex colour multiplies the picture's colour and alpha: white leaves the picture as it is,
// and a lower alpha fades it.
constexpr const char* kUiArtFragment = R"(
in vec2 v_local;
in vec4 v_color;
uniform sampler2D u_art;
uniform vec2 u_art_size;
out vec4 o_color;
void main() {
    o_color = texture(u_art, v_local / u_art_size) * v_color;
}
)";

// The info log of a shader or program, whole.
template <class GetLength, class GetLog>
std::string info_log(GLuint object, GetLength get_length, GetLog get_log) {
    // The length GL reports includes the closing null, while `written` leaves it out, so the
    // buffer is made to the first and then cut to the second. With no log the length is 0: the
    // buffer still gets one byte to write into, and the result is an empty string.
    GLint length = 0;
    get_length(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    GLsizei written = 0;
    get_log(object, static_cast<GLsizei>(log.size()), &written, log.data());
    log.resize(static_cast<std::size_t>(std::max(written, 0)));
    return log;
}

// `common` (may be empty) goes between the precision line and the body.
GLuint compile(ShaderDialect dialect, GLenum type, const char* common, const char* body, const char* what) {
    const GLuint s = glCreateShader(type);
    // GL joins the four strings in this order, and the null length array means that each ends at
    // its null character. The version has to lead, and the precision has to come before the floats
    // in `common` and the body.
    const char* parts[4] = {version_line(dialect), kPrecision, common, body};
    glShaderSource(s, 4, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log belongs to the shader object, so it is copied out before the object is deleted.
        const std::string log = info_log(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
        throw std::runtime_error(std::string("the ") + what + " shader did not build: " + log);
    }
    return s;
}

// Compiles and links one vertex and one fragment shader and returns a program the caller owns.
// `fs_common` goes into the fragment shader only. Each input the fragment shader reads needs an
// output of the same name and type in the vertex shader, while outputs it leaves out, as the water
// shader does with v_light, are allowed.
GLuint program(ShaderDialect dialect, const char* vs, const char* fs, const char* what,
               const char* fs_common = "") {
    const GLuint p = glCreateProgram();
    const GLuint v = compile(dialect, GL_VERTEX_SHADER, "", vs, what),
                 f = compile(dialect, GL_FRAGMENT_SHADER, fs_common, fs, what);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and goes when the program does, so
    // nobody has to keep track of the two shader names.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        // As in compile, the log is read while the program still exists.
        const std::string log = info_log(p, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("the ") + what + " shader did not link: " + log);
    }
    return p;
}

}  // namespace

SceneProgram build_scene_program(ShaderDialect dialect, SceneShading shading) {
    struct Source {
        const char* fragment;
        const char* what;
    };
    // Indexed by SceneShading's value, so the rows must stand in the order of its enumerators. A
    // new shading needs a row here too: the array's size comes from kSceneShadingCount, and a row
    // left out would hold null pointers.
    static constexpr Source kSources[kSceneShadingCount] = {{kLitFragment, "lit scene"},
                                                            {kWaterFragment, "water"},
                                                            {kBillboardFragment, "billboard"},
                                                            {kGlowFragment, "glow"},
                                                            {kShadowFragment, "shadow"}};
    const Source& source = kSources[static_cast<int>(shading)];
    SceneProgram p;
    p.id = program(dialect, kSceneVertex, source.fragment, source.what, kSceneFragmentCommon);
    // The same names are asked of every shading, though not each program uses them all: u_time and
    // u_sky appear only in the water shader. GL gives -1 for a uniform that is not active and
    // ignores values set at -1, so the renderer can set the whole list without asking which
    // shading it has.
    p.view_proj = glGetUniformLocation(p.id, "u_view_proj");
    p.eye = glGetUniformLocation(p.id, "u_eye");
    p.sun = glGetUniformLocation(p.id, "u_sun");
    p.fog = glGetUniformLocation(p.id, "u_fog");
    p.fog_density = glGetUniformLocation(p.id, "u_fog_density");
    p.sun_color = glGetUniformLocation(p.id, "u_sun_color");
    p.ambient = glGetUniformLocation(p.id, "u_ambient");
    p.time = glGetUniformLocation(p.id, "u_time");
    p.sky = glGetUniformLocation(p.id, "u_sky");
    return p;
}

// Both versions share the vertex shader that colours the grid's corners; `detailed` picks only the
// fragment shader and the name used in error messages.
SkyProgram build_sky_program(ShaderDialect dialect, bool detailed) {
    SkyProgram p;
    p.id = program(dialect, kSkyVertex, detailed ? kSkyDetailedFragment : kSkyPlainFragment,
                   detailed ? "detailed sky" : "sky");
    p.forward = glGetUniformLocation(p.id, "u_forward");
    p.right = glGetUniformLocation(p.id, "u_right");
    p.up = glGetUniformLocation(p.id, "u_up");
    p.horizon = glGetUniformLocation(p.id, "u_horizon");
    p.zenith = glGetUniformLocation(p.id, "u_zenith");
    p.ground = glGetUniformLocation(p.id, "u_ground");
    // An integer vector in the shader, so it has to be set with an integer call such as
    // glUniform2i. It must match the grid that is drawn: the vertex shader makes six vertices per
    // cell from gl_VertexID, so 16 by 8 cells need 768.
    p.cells = glGetUniformLocation(p.id, "u_cells");
    // From here on the uniforms belong to the detailed sky only. In the plain one these locations
    // are -1, and setting them has no effect.
    p.sun = glGetUniformLocation(p.id, "u_sun");
    p.sun_color = glGetUniformLocation(p.id, "u_sun_color");
    p.sun_glow = glGetUniformLocation(p.id, "u_sun_glow");
    p.clouds = glGetUniformLocation(p.id, "u_clouds");
    p.cloud_color = glGetUniformLocation(p.id, "u_cloud_color");
    return p;
}

CanvasProgram build_canvas_program(ShaderDialect dialect) {
    CanvasProgram p;
    p.shapes = program(dialect, kUiVertex, kUiShapeFragment, "canvas shape");
    p.glyphs = program(dialect, kUiVertex, kUiGlyphFragment, "canvas glyph");
    p.art = program(dialect, kUiVertex, kUiArtFragment, "canvas picture");
    // Each program keeps its own uniform values and may place u_screen at a different location, so
    // there is one location per program and the screen size has to be set in all three.
    p.shape_screen = glGetUniformLocation(p.shapes, "u_screen");
    p.glyph_screen = glGetUniformLocation(p.glyphs, "u_screen");
    p.art_screen = glGetUniformLocation(p.art, "u_screen");
    p.atlas = glGetUniformLocation(p.glyphs, "u_atlas");
    p.atlas_size = glGetUniformLocation(p.glyphs, "u_atlas_size");
    // Samplers take the number of a texture unit, not a texture's name; they start at unit 0.
    p.art_texture = glGetUniformLocation(p.art, "u_art");
    p.art_size = glGetUniformLocation(p.art, "u_art_size");
    return p;
}

}  // namespace td::frontend
