// RectTransform: where a widget sits on the screen. The rectangle is in pixels with the origin at
// the bottom-left of the screen; `scale` shrinks or grows it about its pivot, and the scales of
// RectTransforms on ancestor objects apply too, so a panel scaled to zero takes its buttons with it.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/rect.h"

namespace td {

class RectTransform : public GameComponent {
  public:
    Vec2 position;           // bottom-left corner, pixels
    Vec2 size;               // pixels
    Vec2 pivot{0.5f, 0.5f};  // the point scaling keeps in place, as a fraction of the size
    Vec3 scale{1, 1, 1};     // x and y apply on the screen

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("position", &RectTransform::position);
        c.field("size", &RectTransform::size);
        c.field("pivot", &RectTransform::pivot);
        c.field("scale", &RectTransform::scale);
    }

    // The unscaled rectangle.
    Rect rect() const { return {position.x, position.y, size.x, size.y}; }
    void set_rect(const Rect& r) {
        position = r.min();
        size = r.size();
    }
    Vec2 pivot_point() const { return position + scale_2d(pivot, size); }

    // The rectangle as shown: scaled by this and every ancestor RectTransform about their pivots.
    Rect screen_rect() const;
    bool contains(Vec2 screen_point) const { return screen_rect().contains(screen_point); }

  private:
    static Vec2 scale_2d(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
};

// Where a widget remembers its RectTransform: the one found, or that none was there as of the
// world's count of attached components (none can have appeared while that count stands still).
struct RectCache {
    ComponentHandle found;
    std::uint64_t absent_at = 0;  // components_attached() when none was found; 0: not looked
};

// The RectTransform on `self`'s object, remembered in `cache` so later calls skip the search.
RectTransform* find_rect_transform(const GameComponent& self, RectCache& cache);

}  // namespace td
