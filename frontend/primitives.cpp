// Primitive mesh generation.
#include "frontend/primitives.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace td::frontend {

namespace {

// Builds each shape as a list of vertices and triangle indices computed from formulas, with no
// state kept between calls. make_primitive is the way in: build picks the generator for the enum
// value, and the finished mesh then passes through wound_outward. The generators therefore need
// correct vertex normals but may list a triangle's corners in either turning direction, since the
// last step settles that from the normals. Most curved shapes are grids of rows whose last column
// repeats the first, and vertices are doubled wherever two surfaces meet at a hard edge, because a
// vertex holds just one normal.
constexpr float kPi = std::numbers::pi_v<float>;

// The normal is stored as given, so callers pass it at unit length.
void add_vertex(MeshData& m, float x, float y, float z, float nx, float ny, float nz) {
    m.vertices.push_back({{x, y, z}, {nx, ny, nz}});
}

// Splits the quad along its a-c diagonal into (a, b, c) and (a, c, d). The corners must follow the
// perimeter in order, in either direction; a crossed order such as a, c, b, d would fold the two
// triangles over each other.
void add_quad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Six separate faces of four vertices each, 24 in all rather than 8 shared corners, so that each
// face keeps its own flat normal.
MeshData box() {
    MeshData m;
    // Each face: normal, then two axes spanning it.
    const float faces[6][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {-1, 0, 0, 0, 1, 0, 0, 0, -1},
                               {0, 1, 0, 0, 0, 1, 1, 0, 0}, {0, -1, 0, 1, 0, 0, 0, 0, 1},
                               {0, 0, 1, 1, 0, 0, 0, 1, 0}, {0, 0, -1, 0, 1, 0, 1, 0, 0}};
    for (const auto& f : faces) {
        // Taken before the face's vertices are added, so it is the index of the first of them.
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        for (int i = 0; i < 4; ++i) {
            // The signs of (su, sv) run (-,-), (+,-), (+,+), (-,+), which walks round the face as
            // add_quad needs. On the +x face i = 2 gives 0.5 along each axis, the corner (0.5,
            // 0.5, 0.5).
            const float su = (i == 1 || i == 2) ? 0.5f : -0.5f;
            const float sv = (i >= 2) ? 0.5f : -0.5f;
            add_vertex(m, f[0] * 0.5f + f[3] * su + f[6] * sv, f[1] * 0.5f + f[4] * su + f[7] * sv,
                       f[2] * 0.5f + f[5] * su + f[8] * sv, f[0], f[1], f[2]);
        }
        add_quad(m, base, base + 1, base + 2, base + 3);
    }
    return m;
}

// A sphere of radius 0.5 whose upper and lower halves sit `stretch` above and below the centre.
MeshData stretched_sphere(float stretch, int rings = 12, int segments = 18) {
    // Rings go from the top pole (r = 0) to the bottom one. With a stretch of 0.5 the poles land
    // at y = 1 and y = -1, the capsule's height of 2; with 0 it is a plain sphere.
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
        const float y = std::cos(phi), s = std::sin(phi);
        // No ring is doubled at the equator: the one band of quads whose rings fall on different
        // sides of this test spans the gap between the halves and becomes the capsule's side.
        const float offset = y >= 0 ? stretch : -stretch;
        // One vertex more than there are segments: the last repeats the first one's place, so the
        // a + 1 below never has to wrap round. The other round shapes here do the same.
        for (int g = 0; g <= segments; ++g) {
            const float th = 2 * kPi * static_cast<float>(g) / static_cast<float>(segments);
            const float x = s * std::cos(th), z = s * std::sin(th);
            add_vertex(m, x * 0.5f, y * 0.5f + offset, z * 0.5f, x, y, z);
        }
    }
    // Vertices in one ring, so a + row is the point straight below a on the next ring. At the
    // poles a whole ring shares one place, and one triangle of each quad there has no area.
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int g = 0; g < segments; ++g) {
            const auto a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(g);
            add_quad(m, a, a + 1, a + row + 1, a + row);
        }
    return m;
}

MeshData cylinder(int segments = 18) {
    MeshData m;
    for (int g = 0; g <= segments; ++g) {
        const float th = 2 * kPi * static_cast<float>(g) / static_cast<float>(segments);
        const float x = std::cos(th), z = std::sin(th);
        // Bottom and top vertices alternate, so segment g starts at index 2g and its neighbours
        // are 2g + 2 and 2g + 3.
        add_vertex(m, x * 0.5f, -1, z * 0.5f, x, 0, z);
        add_vertex(m, x * 0.5f, 1, z * 0.5f, x, 0, z);
    }
    for (int g = 0; g < segments; ++g) {
        const auto a = static_cast<std::uint32_t>(g * 2);
        add_quad(m, a, a + 1, a + 3, a + 2);
    }
    // The caps get their own rims, because the side's vertices there carry horizontal normals.
    // Both fans are listed in the same turning order, which is right for the bottom one;
    // wound_outward turns the top one over.
    for (float side : {-1.0f, 1.0f}) {
        const auto centre = static_cast<std::uint32_t>(m.vertices.size());
        add_vertex(m, 0, side, 0, 0, side, 0);
        for (int g = 0; g <= segments; ++g) {
            const float th = 2 * kPi * static_cast<float>(g) / static_cast<float>(segments);
            add_vertex(m, std::cos(th) * 0.5f, side, std::sin(th) * 0.5f, 0, side, 0);
        }
        for (int g = 0; g < segments; ++g) {
            const auto a = centre + 1 + static_cast<std::uint32_t>(g);
            m.indices.insert(m.indices.end(), {centre, a, a + 1});
        }
    }
    return m;
}

// A single layer facing +y: a square of two triangles, or with `disc` a fan round vertex 0 whose
// rim starts at index 1.
MeshData flat(bool disc, int segments = 24) {
    MeshData m;
    if (!disc) {
        add_vertex(m, -0.5f, 0, -0.5f, 0, 1, 0);
        add_vertex(m, 0.5f, 0, -0.5f, 0, 1, 0);
        add_vertex(m, 0.5f, 0, 0.5f, 0, 1, 0);
        add_vertex(m, -0.5f, 0, 0.5f, 0, 1, 0);
        add_quad(m, 0, 1, 2, 3);
        return m;
    }
    add_vertex(m, 0, 0, 0, 0, 1, 0);
    for (int g = 0; g <= segments; ++g) {
        const float th = 2 * kPi * static_cast<float>(g) / static_cast<float>(segments);
        add_vertex(m, std::cos(th) * 0.5f, 0, std::sin(th) * 0.5f, 0, 1, 0);
    }
    for (int g = 0; g < segments; ++g) {
        const auto a = 1 + static_cast<std::uint32_t>(g);
        m.indices.insert(m.indices.end(), {0u, a, a + 1});
    }
    return m;
}

MeshData ring(int segments = 32, int sides = 8) {
    MeshData m;
    // The tube's centre line is drawn in by its own thickness, to 0.44, so the outer edge comes to
    // exactly 0.5.
    const float tube = 0.06f, radius = 0.5f - tube;
    for (int g = 0; g <= segments; ++g) {
        const float th = 2 * kPi * static_cast<float>(g) / static_cast<float>(segments);
        for (int s = 0; s <= sides; ++s) {
            const float ph = 2 * kPi * static_cast<float>(s) / static_cast<float>(sides);
            // The tube's circle lies in the plane of the outward direction at `th` and the z axis,
            // so this is both the offset from the centre line and the unit normal.
            const float nx = std::cos(ph) * std::cos(th), ny = std::cos(ph) * std::sin(th), nz = std::sin(ph);
            add_vertex(m, radius * std::cos(th) + tube * nx, radius * std::sin(th) + tube * ny, tube * nz, nx,
                       ny, nz);
        }
    }
    const auto row = static_cast<std::uint32_t>(sides + 1);
    for (int g = 0; g < segments; ++g)
        for (int s = 0; s < sides; ++s) {
            const auto a = static_cast<std::uint32_t>(g) * row + static_cast<std::uint32_t>(s);
            add_quad(m, a, a + 1, a + row + 1, a + row);
        }
    return m;
}

MeshData quad() {
    MeshData m;
    add_vertex(m, -0.5f, -0.5f, 0, 0, 0, -1);
    add_vertex(m, 0.5f, -0.5f, 0, 0, 0, -1);
    add_vertex(m, 0.5f, 0.5f, 0, 0, 0, -1);
    add_vertex(m, -0.5f, 0.5f, 0, 0, 0, -1);
    add_quad(m, 0, 1, 2, 3);
    return m;
}

// Appends `part` scaled by `s`, turned by `deg` degrees about z and then about x, and moved to `t`.
void append(MeshData& into, const MeshData& part, const float s[3], float about_z, float about_x,
            const float t[3]) {
    // `part` must not be the same mesh as `into`: the loop below adds to `into` while it walks
    // `part`, and growing the vector would invalidate the walk.
    const float cz = std::cos(about_z * kPi / 180), sz = std::sin(about_z * kPi / 180);
    const float cx = std::cos(about_x * kPi / 180), sx = std::sin(about_x * kPi / 180);
    const auto turn = [&](float v[3]) {
        // Both results of the turn about z are worked out before v is written. In the next line
        // v[2] is assigned last, because v[1] still needs its old value.
        const float x = v[0] * cz - v[1] * sz, y = v[0] * sz + v[1] * cz;
        v[0] = x, v[1] = y * cx - v[2] * sx, v[2] = y * sx + v[2] * cx;
    };
    // The part's indices count from its own first vertex, so they are shifted by the vertices
    // already here.
    const auto base = static_cast<std::uint32_t>(into.vertices.size());
    for (const MeshVertex& pv : part.vertices) {
        MeshVertex v;
        float len = 0;
        for (int k = 0; k < 3; ++k) {
            v.position[k] = pv.position[k] * s[k];
            // No scale may be zero. Dividing keeps the normal square to a stretched surface:
            // (0.71, 0.71, 0) under a scale of (2, 1, 1) becomes (0.35, 0.71, 0), then (0.45,
            // 0.89, 0) at unit length, leaning away from the stretched axis.
            v.normal[k] = pv.normal[k] / s[k];  // the inverse transpose of the scale
            len += v.normal[k] * v.normal[k];
        }
        // A zero normal stays zero instead of dividing by zero.
        len = len > 0 ? 1.0f / std::sqrt(len) : 0.0f;
        for (float& n : v.normal) n *= len;
        // Scale, then turn, then move: turning first would skew the part under an uneven scale,
        // and moving first would swing it round the origin. The normal takes the turn but not the
        // move.
        turn(v.position);
        turn(v.normal);
        for (int k = 0; k < 3; ++k) v.position[k] += t[k];
        into.vertices.push_back(v);
    }
    for (std::uint32_t i : part.indices) into.indices.push_back(base + i);
}

// Height of the mound at (x, z) in the unit square: a rounded square hill with its top at 1, its
// foot along the square's edges, so most of its box is filled.
float mound_height(float x, float z) {
    const float ax = std::fabs(2 * x), az = std::fabs(2 * z);
    // The fourth root of the summed fourth powers gives the rounded square outline: r is 1 at the
    // middle of an edge and about 1.19 at a corner.
    const float r = std::sqrt(std::sqrt(ax * ax * ax * ax + az * az * az * az));
    // Also keeps the power below from a negative base, which would give NaN, and gives the slope
    // samples just outside the square a height.
    if (r >= 1.0f) return 0.0f;
    // Stays high until near the edge: halfway out, at x = 0.25 and z = 0, r is 0.5 and the height
    // is still about 0.92.
    return std::pow(1.0f - r * r * r, 0.6f);
}

MeshData mound(int cells = 24) {
    MeshData m;
    // `e` is the reach of the slope samples, a quarter of a cell. The true slope grows without
    // limit towards the foot; sampled over this distance it stays finite, about 9 at the middle of
    // an edge with 24 cells.
    const float step = 1.0f / static_cast<float>(cells), e = 0.25f * step;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float x = -0.5f + static_cast<float>(i) * step, z = -0.5f + static_cast<float>(j) * step;
            const float gx = (mound_height(x + e, z) - mound_height(x - e, z)) / (2 * e);
            const float gz = (mound_height(x, z + e) - mound_height(x, z - e)) / (2 * e);
            const float len = std::sqrt(gx * gx + gz * gz + 1.0f);
            // The normal of a height field is (-slope in x, 1, -slope in z) brought to unit
            // length. Heights of 0 to 1 are lowered by half to centre the box; no underside is
            // made.
            add_vertex(m, x, mound_height(x, z) - 0.5f, z, -gx / len, 1.0f / len, -gz / len);
        }
    const auto row = static_cast<std::uint32_t>(cells + 1);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const auto a = static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
            add_quad(m, a, a + 1, a + row + 1, a + row);
        }
    return m;
}

MeshData cone(int segments = 12) {
    MeshData m;
    // With radius 0.5 and height 1 the side rises along (-0.5, 1), and (1, 0.5) is square to it;
    // dividing by len makes that (0.89, 0.45).
    const float slope = 0.5f;  // the side's normal leans up by the base radius over the height
    for (int g = 0; g <= segments; ++g) {
        const float th = 2 * kPi * static_cast<float>(g) / static_cast<float>(segments);
        const float x = std::cos(th), z = std::sin(th), len = std::sqrt(1.0f + slope * slope);
        add_vertex(m, x * 0.5f, -0.5f, z * 0.5f, x / len, slope / len, z / len);
        // The tip is repeated for each step round, since each copy needs the normal of its own
        // side. The base is left open.
        add_vertex(m, 0, 0.5f, 0, x / len, slope / len, z / len);
    }
    for (int g = 0; g < segments; ++g) {
        const auto a = static_cast<std::uint32_t>(g * 2);
        m.indices.insert(m.indices.end(), {a, a + 1, a + 2});
    }
    return m;
}

MeshData prism() {
    MeshData m;
    const float k = 1.0f / std::sqrt(2.0f);
    // The two roof faces, then the two gable ends.
    for (float side : {-1.0f, 1.0f}) {
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        const float nx = side * k, ny = k;
        // Multiplying z by `side` makes the second slope a half turn of the first about y, so both
        // are listed in the same turning order. The corners go along the eaves and back along the
        // ridge.
        add_vertex(m, side * 0.5f, -0.5f, -0.5f * side, nx, ny, 0);
        add_vertex(m, side * 0.5f, -0.5f, 0.5f * side, nx, ny, 0);
        add_vertex(m, 0, 0.5f, 0.5f * side, nx, ny, 0);
        add_vertex(m, 0, 0.5f, -0.5f * side, nx, ny, 0);
        add_quad(m, base, base + 1, base + 2, base + 3);
    }
    // Both gables list their corners alike though they face opposite ways, so wound_outward turns
    // one of them over. No floor is made.
    for (float end : {-0.5f, 0.5f}) {
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        const float nz = end * 2;
        add_vertex(m, -0.5f, -0.5f, end, 0, 0, nz);
        add_vertex(m, 0.5f, -0.5f, end, 0, 0, nz);
        add_vertex(m, 0, 0.5f, end, 0, 0, nz);
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    }
    return m;
}

// A symmetric aerofoil's half thickness at u of the chord from its leading edge, 0.5 at its
// thickest (a four-digit section's shape, scaled to fill the unit box).
float aerofoil(float u) {
    // `u` must lie in 0 to 1, as a negative one would make the square root NaN. The terms cancel
    // at u = 1, which closes the trailing edge to a point; the thickest place is near u = 0.3.
    return 5.0f * (0.2969f * std::sqrt(u) - 0.126f * u - 0.3516f * u * u + 0.2843f * u * u * u -
                   0.1036f * u * u * u * u);
}

// A wing: span along x, chord along z with the rounded leading edge at +z and the sharp trailing
// edge at -z, thickness along y; closed at both tips. `upright` turns it into a fin (span along y,
// thickness along x).
MeshData wing(bool upright, int stations = 14) {
    MeshData m;
    // The section's outline from the trailing edge over the top to the leading edge and back
    // underneath, as (z, y) with its outward normal.
    std::vector<std::array<float, 4>> outline;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i <= stations; ++i) {
            const int k = side == 0 ? i : stations - i;
            // Going back underneath, the first and last points would repeat the leading and
            // trailing edges. With 14 stations the loop has 15 + 13 = 28 points.
            if (side == 1 && (k == stations || k == 0)) continue;  // the edges are shared
            // Cosine spacing crowds the points towards both edges, where the nose curves hardest:
            // with 14 stations the first step from the leading edge is about 0.013 of the chord,
            // against 0.071 if evenly spaced.
            const float u =
                0.5f - 0.5f * std::cos(kPi * static_cast<float>(stations - k) / static_cast<float>(stations));
            const float sign = side == 0 ? 1.0f : -1.0f;
            const float e = 1e-3f;
            // The slope is measured between two nearby points held within 0 to 1, so at the ends
            // it becomes one-sided and the aerofoil is never asked for a u outside its range.
            const float h = aerofoil(u),
                        slope = (aerofoil(std::min(u + e, 1.0f)) - aerofoil(std::max(u - e, 0.0f))) /
                                (std::min(u + e, 1.0f) - std::max(u - e, 0.0f));
            // z runs from 0.5 at the leading edge (u = 0) to -0.5 at the trailing edge (u = 1).
            float nz = slope, ny = sign;
            // The upper and lower surfaces meet here, so the normal points straight ahead instead
            // of following the upper side's slope.
            if (u < 1e-4f) nz = 1, ny = 0;
            const float len = std::sqrt(nz * nz + ny * ny);
            outline.push_back({0.5f - u, sign * h, nz / len, ny / len});
        }
    // Swapping x and y for the fin is a mirroring, which reverses every triangle's turning
    // direction; wound_outward puts that right from the normals, swapped here in the same way.
    const auto put = [&](float x, float y, float z, float nx, float ny, float nz) {
        if (upright)
            add_vertex(m, y, x, z, ny, nx, nz);
        else
            add_vertex(m, x, y, z, nx, ny, nz);
    };
    const auto n = static_cast<std::uint32_t>(outline.size());
    // Index i is an outline point at the x = -0.5 tip and n + i the same point at the other.
    for (float x : {-0.5f, 0.5f})
        for (const auto& p : outline) put(x, p[1], p[0], 0, p[3], p[2]);
    for (std::uint32_t i = 0; i < n; ++i) {
        // The outline is a closed loop with no repeated last point, so the index wraps round to 0.
        const std::uint32_t j = (i + 1) % n;
        add_quad(m, i, j, n + j, n + i);
    }
    // The tips: fans round the section's middle.
    for (float x : {-0.5f, 0.5f}) {
        const auto centre = static_cast<std::uint32_t>(m.vertices.size());
        put(x, 0, 0, x * 2, 0, 0);
        // The outline again with normals along the span, giving the tips a hard edge.
        for (const auto& p : outline) put(x, p[1], p[0], x * 2, 0, 0);
        for (std::uint32_t i = 0; i < n; ++i)
            m.indices.insert(m.indices.end(), {centre, centre + 1 + i, centre + 1 + (i + 1) % n});
    }
    return m;
}

// A fuselage: a body of revolution along y, 1 long and 1 across at its widest, its nose rounded at
// +y and its tail narrowing to a third of the width at -y, closed by a small cap.
MeshData fuselage(int rings = 18, int segments = 16) {
    MeshData m;
    const auto radius = [](float v) {  // v: 0 at the tail, 1 at the nose
        // The nose is a quarter ellipse and the tail a smooth step. Both meet the straight middle
        // with zero slope, so no crease shows at 0.78 or 0.42. Halfway along the tail, at v =
        // 0.21, the radius is 0.17 + 0.33 * 0.5 = 0.335.
        if (v > 0.78f) {
            const float t = (v - 0.78f) / 0.22f;
            // The max keeps rounding at the very tip from giving the square root a negative
            // number.
            return 0.5f * std::sqrt(std::max(1.0f - t * t, 0.0f));
        }
        if (v > 0.42f) return 0.5f;
        const float t = v / 0.42f;
        return 0.17f + 0.33f * (t * t * (3.0f - 2.0f * t));
    };
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float e = 1e-3f;
        const float dr = (radius(std::min(v + e, 1.0f)) - radius(std::max(v - e, 0.0f))) /
                         (std::min(v + e, 1.0f) - std::max(v - e, 0.0f));
        const float len = std::sqrt(1.0f + dr * dr);
        for (int g = 0; g <= segments; ++g) {
            const float th = 2 * kPi * static_cast<float>(g) / static_cast<float>(segments);
            const float c = std::cos(th), s = std::sin(th);
            // A widening radius tilts the normal back towards the tail, a narrowing one towards
            // the nose. The last ring has shrunk to a point where the ellipse's slope is
            // unbounded, so its normals are set straight to +y.
            const float ny = r == rings ? 1.0f : -dr / len, nr = r == rings ? 0.0f : 1.0f / len;
            add_vertex(m, c * radius(v), v - 0.5f, s * radius(v), c * nr, ny, s * nr);
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int g = 0; g < segments; ++g) {
            const auto a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(g);
            add_quad(m, a, a + 1, a + row + 1, a + row);
        }
    const auto centre = static_cast<std::uint32_t>(m.vertices.size());
    add_vertex(m, 0, -0.5f, 0, 0, -1, 0);
    for (int g = 0; g <= segments; ++g) {
        const float th = 2 * kPi * static_cast<float>(g) / static_cast<float>(segments);
        // The tail's rim once more, with normals facing -y for the flat cap.
        add_vertex(m, std::cos(th) * radius(0), -0.5f, std::sin(th) * radius(0), 0, -1, 0);
    }
    for (int g = 0; g < segments; ++g) {
        const auto a = centre + 1 + static_cast<std::uint32_t>(g);
        m.indices.insert(m.indices.end(), {centre, a, a + 1});
    }
    return m;
}

MeshData bird() {
    MeshData m;
    // A coarser ball than the sphere primitive's, as it is only used for small parts. The parts
    // below refer to these two meshes without copying them, so both must outlive the array.
    const MeshData ball = stretched_sphere(0.0f, 8, 12), block = box();
    struct Part {
        const MeshData& mesh;
        float scale[3];
        float about_z, about_x;
        float at[3];
    };
    const Part parts[] = {
        {ball, {0.13f, 0.12f, 0.46f}, 0, 0, {0, 0, 0}},             // body
        {ball, {0.09f, 0.085f, 0.11f}, 0, 0, {0, 0.045f, 0.22f}},   // head
        {block, {0.025f, 0.02f, 0.08f}, 0, 8, {0, 0.035f, 0.3f}},   // beak, tipped down
        {block, {0.13f, 0.015f, 0.14f}, 0, 0, {0, 0.01f, -0.26f}},  // tail
    };
    for (const Part& p : parts) append(m, p.mesh, p.scale, p.about_z, p.about_x, p.at);
    for (float side : {-1.0f, 1.0f}) {
        // Shoulder to wrist rising, wrist to tip falling and narrower: the gull's bent wing.
        const float inner_s[3] = {0.24f, 0.02f, 0.16f}, outer_s[3] = {0.24f, 0.016f, 0.1f};
        const float inner_at[3] = {side * 0.13f, 0.035f, 0.0f}, outer_at[3] = {side * 0.36f, 0.05f, -0.03f};
        // `side` flips the angle as well as the position, so the wings mirror each other. The
        // inner piece ends near x = 0.246 and the outer begins near 0.242, a slight overlap that
        // leaves no gap at the wrist.
        append(m, block, inner_s, side * 14.0f, 0, inner_at);
        append(m, block, outer_s, side * -10.0f, 0, outer_at);
    }
    return m;
}

// Every triangle wound counter-clockwise seen from the side its vertex normals face, so the
// renderer can cull the back faces of closed shapes.
MeshData wound_outward(MeshData m) {
    // Returns a copy; only indices are changed here, and vertices may be shared between triangles.
    const auto at = [&](std::uint32_t i) { return m.vertices[i]; };
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const MeshVertex a = at(m.indices[t]), b = at(m.indices[t + 1]), c = at(m.indices[t + 2]);
        float e1[3], e2[3], facing = 0;
        for (int k = 0; k < 3; ++k)
            e1[k] = b.position[k] - a.position[k], e2[k] = c.position[k] - a.position[k];
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        // Compares the triangle's geometric normal with the sum of its three vertex normals, so
        // one corner's odd normal need not decide the result.
        for (int k = 0; k < 3; ++k) facing += n[k] * (a.normal[k] + b.normal[k] + c.normal[k]);
        // The plane's first triangle (0, 1, 2) has the cross product (0, -1, 0) against normals of
        // +y, so facing is -3 and it becomes (0, 2, 1). A triangle without area gives about 0, and
        // either order will do for it.
        if (facing < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
    return m;
}

// Quad, Count and values outside the enum all end at the quad, so the result is never an empty
// mesh.
MeshData build(Primitive p) {
    switch (p) {
        case Primitive::Box:
            return box();
        case Primitive::Sphere:
            return stretched_sphere(0.0f);
        case Primitive::Capsule:
            return stretched_sphere(0.5f);
        case Primitive::Cylinder:
            return cylinder();
        case Primitive::Plane:
            return flat(false);
        case Primitive::Ring:
            return ring();
        case Primitive::Disc:
            return flat(true);
        case Primitive::Bird:
            return bird();
        case Primitive::Wing:
            return wing(false);
        case Primitive::Fin:
            return wing(true);
        case Primitive::Fuselage:
            return fuselage();
        case Primitive::Mound:
            return mound();
        case Primitive::Cone:
            return cone();
        case Primitive::Prism:
            return prism();
        case Primitive::Quad:
        case Primitive::Count:
            break;
    }
    return quad();
}

}  // namespace

// Builds the mesh anew on each call and hands it to the caller, who should keep it rather than ask
// again.
MeshData make_primitive(Primitive p) {
    return wound_outward(build(p));
}

// Left out are the flat shapes (plane, disc, quad) and those with an open underside (mound, cone,
// prism), whose back faces can come into view. A new shape counts as open until it is listed here.
bool is_closed(Primitive p) {
    return p == Primitive::Box || p == Primitive::Sphere || p == Primitive::Capsule ||
           p == Primitive::Cylinder || p == Primitive::Ring || p == Primitive::Bird || p == Primitive::Wing ||
           p == Primitive::Fin || p == Primitive::Fuselage;
}

}  // namespace td::frontend
