// Axis-aligned rectangle given by its minimum corner and size, used for screen and UI areas.
#pragma once

#include <iosfwd>

#include "engine/math/vec.h"

namespace td {

// Covers the half-open area [x, x + width) x [y, y + height): the min edges are inside and the max
// edges are not, so rectangles that tile an area never both claim a shared edge. A negative width or
// height contains nothing.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    static constexpr Rect from_min_max(Vec2 min, Vec2 max) {
        return {min.x, min.y, max.x - min.x, max.y - min.y};
    }

    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    // True when the two areas share some interior; touching edges do not count.
    constexpr bool overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height &&
               width > 0.0f && height > 0.0f && o.width > 0.0f && o.height > 0.0f;
    }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& os, const Rect& r);

}  // namespace td
