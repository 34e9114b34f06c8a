// Image: its rectangle comes from the RectTransform beside it.
#include "engine/ui/image.h"

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace td {

Rect Image::pixel_rect() const {
    const RectTransform* r = find_rect_transform(*this, rect_cache_);
    return r ? r->screen_rect() : Rect{};
}

void Image::set_pixel_rect(const Rect& rect) {
    RectTransform* r = find_rect_transform(*this, rect_cache_);
    if (!r) r = &object().add_component<RectTransform>();
    r->set_rect(rect);
}

}  // namespace td
