// Screen rectangles through the chain of scaled ancestors.
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/world.h"

namespace td {

namespace {

// Moves a point to `s` times its distance from the pivot on each axis: x 100 about pivot 200 with
// scale 0.5 becomes 150.
Vec2 scale_about(Vec2 p, Vec2 pivot, Vec3 s) {
    return {pivot.x + (p.x - pivot.x) * s.x, pivot.y + (p.y - pivot.y) * s.y};
}

}  // namespace

// Scales two opposite corners about the own pivot, then about each ancestor's, nearest first.
// Ancestors without a RectTransform are passed over, not a stop.
Rect RectTransform::screen_rect() const {
    Vec2 a = position;
    Vec2 b = position + size;
    const Vec2 own_pivot = pivot_point();
    a = scale_about(a, own_pivot, scale);
    b = scale_about(b, own_pivot, scale);
    for (const SceneObject* o = object().parent(); o; o = o->parent()) {
        if (const auto* r = o->get_component<RectTransform>()) {
            const Vec2 p = r->pivot_point();
            a = scale_about(a, p, r->scale);
            b = scale_about(b, p, r->scale);
        }
    }
    // A negative scale mirrors the rectangle; it still covers the same area.
    return Rect::from_min_max({std::min(a.x, b.x), std::min(a.y, b.y)},
                              {std::max(a.x, b.x), std::max(a.y, b.y)});
}

RectTransform* find_rect_transform(const GameComponent& self, RectCache& cache) {
    const World& world = self.world();
    if (cache.found.valid()) {
        // The cast relies on `found` only ever holding a RectTransform's handle. A handle that no
        // longer resolves, or a destroyed component, clears the cache and falls through to a new
        // search.
        if (auto* c = static_cast<RectTransform*>(world.resolve(cache.found)); c && !c->destroyed()) return c;
        cache.found = {};
    } else if (cache.absent_at != 0 && cache.absent_at == world.components_attached()) {
        return nullptr;
    }
    auto* r = self.get_component<RectTransform>();
    if (r)
        cache.found = r->handle();
    else
        cache.absent_at = world.components_attached();
    return r;
}

}  // namespace td
