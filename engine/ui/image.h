// Image: a textured, tinted rectangle on the screen. Its rectangle is the RectTransform on the same
// object (scaled as shown); an image without one covers nothing. While shown it stops the fingers
// that come down on it from reaching what lies beneath, unless raycast_target is off (see canvas.h):
// a cover over a button blocks the button, a decoration over one should be set to let fingers through.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/ui/rect_transform.h"

namespace td {

class Image : public GameComponent {
  public:
    std::string texture;  // resource name
    Color color = Color::white();
    float fill_amount = 1.0f;  // 0..1, for radial and bar fills
    bool raycast_target = true;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("texture", &Image::texture);
        c.field("color", &Image::color);
        c.field("fill_amount", &Image::fill_amount);
        c.field("raycast_target", &Image::raycast_target);
    }

    // The shown rectangle in screen pixels.
    Rect pixel_rect() const;
    // Sets the unscaled rectangle, adding a RectTransform when the object has none.
    void set_pixel_rect(const Rect& r);
    // Whether a screen point lies inside the shown rectangle (min edges in, max edges out). Pure
    // geometry: callers decide whether a hidden image still counts.
    bool hit_test(Vec2 screen_point) const { return pixel_rect().contains(screen_point); }

  private:
    mutable RectCache rect_cache_;
};

}  // namespace td
