// Primitive mesh generation.
#include "frontend/primitives.h"

#include <cmath>
#include <numbers>

namespace td::frontend {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void add_vertex(MeshData& m, float x, float y, float z, float nx, float ny, float nz) {
    m.vertices.push_back({{x, y, z}, {nx, ny, nz}});
}

void add_quad(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

MeshData box() {
    MeshData m;
    // Each face: normal, then two axes spanning it.
    const float faces[6][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {-1, 0, 0, 0, 1, 0, 0, 0, -1},
                               {0, 1, 0, 0, 0, 1, 1, 0, 0}, {0, -1, 0, 1, 0, 0, 0, 0, 1},
                               {0, 0, 1, 1, 0, 0, 0, 1, 0}, {0, 0, -1, 0, 1, 0, 1, 0, 0}};
    for (const auto& f : faces) {
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        for (int i = 0; i < 4; ++i) {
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
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
        const float y = std::cos(phi), s = std::sin(phi);
        const float offset = y >= 0 ? stretch : -stretch;
        for (int g = 0; g <= segments; ++g) {
            const float th = 2 * kPi * static_cast<float>(g) / static_cast<float>(segments);
            const float x = s * std::cos(th), z = s * std::sin(th);
            add_vertex(m, x * 0.5f, y * 0.5f + offset, z * 0.5f, x, y, z);
        }
    }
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
        add_vertex(m, x * 0.5f, -1, z * 0.5f, x, 0, z);
        add_vertex(m, x * 0.5f, 1, z * 0.5f, x, 0, z);
    }
    for (int g = 0; g < segments; ++g) {
        const auto a = static_cast<std::uint32_t>(g * 2);
        add_quad(m, a, a + 1, a + 3, a + 2);
    }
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
    const float tube = 0.06f, radius = 0.5f - tube;
    for (int g = 0; g <= segments; ++g) {
        const float th = 2 * kPi * static_cast<float>(g) / static_cast<float>(segments);
        for (int s = 0; s <= sides; ++s) {
            const float ph = 2 * kPi * static_cast<float>(s) / static_cast<float>(sides);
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

// Height of the mound at (x, z) in the unit square: a rounded square hill with its top at 1, its
// foot along the square's edges, so most of its box is filled.
float mound_height(float x, float z) {
    const float ax = std::fabs(2 * x), az = std::fabs(2 * z);
    const float r = std::sqrt(std::sqrt(ax * ax * ax * ax + az * az * az * az));
    if (r >= 1.0f) return 0.0f;
    return std::pow(1.0f - r * r * r, 0.6f);
}

MeshData mound(int cells = 24) {
    MeshData m;
    const float step = 1.0f / static_cast<float>(cells), e = 0.25f * step;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float x = -0.5f + static_cast<float>(i) * step, z = -0.5f + static_cast<float>(j) * step;
            const float gx = (mound_height(x + e, z) - mound_height(x - e, z)) / (2 * e);
            const float gz = (mound_height(x, z + e) - mound_height(x, z - e)) / (2 * e);
            const float len = std::sqrt(gx * gx + gz * gz + 1.0f);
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
    const float slope = 0.5f;  // the side's normal leans up by the base radius over the height
    for (int g = 0; g <= segments; ++g) {
        const float th = 2 * kPi * static_cast<float>(g) / static_cast<float>(segments);
        const float x = std::cos(th), z = std::sin(th), len = std::sqrt(1.0f + slope * slope);
        add_vertex(m, x * 0.5f, -0.5f, z * 0.5f, x / len, slope / len, z / len);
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
        add_vertex(m, side * 0.5f, -0.5f, -0.5f * side, nx, ny, 0);
        add_vertex(m, side * 0.5f, -0.5f, 0.5f * side, nx, ny, 0);
        add_vertex(m, 0, 0.5f, 0.5f * side, nx, ny, 0);
        add_vertex(m, 0, 0.5f, -0.5f * side, nx, ny, 0);
        add_quad(m, base, base + 1, base + 2, base + 3);
    }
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

}  // namespace

MeshData make_primitive(Primitive p) {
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

}  // namespace td::frontend
