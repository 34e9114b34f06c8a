// The canvas as triangles: each laid-out item (pictures, buttons with their shadow, sliders, texts,
// the immediate-mode list) becomes quads in one vertex list, in the layout's back-to-front order, for
// a single blended draw. Shapes are rounded rectangles the fragment shader cuts by a distance field;
// letters are glyph quads from the font atlas. A picture's look (see looks.h) gives its colour,
// corners, glyph, thickness and, for gauges, how far it is filled over its track.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "frontend/canvas_layout.h"

namespace td::frontend {

class Font;
class LookCache;
class ModelPictures;
struct ModelPicture;

struct UiVertex {
    float x, y, lx, ly;  // window pixels; shape-local pixels from the centre, or atlas pixels
    float r, g, b, a;
    float mode, hw, hh, radius;  // 0 shape, 1 glyph; half width, half height, corner radius
};

class CanvasBatch {
  public:
    CanvasBatch(Font& font, LookCache& looks);

    // Rebuilds the vertex list for `items` shown through `scaler`. When the font's atlas had to start
    // again meanwhile (a frame whose glyphs outgrew it), the list is built once more so every glyph
    // points into the atlas as it now stands; returns false if even that was not enough.
    bool build(const std::vector<UiItem>& items, const CanvasScaler& scaler);
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    // The pictures of scene models that looks may name (model_picture.h); none by default.
    void set_pictures(const ModelPictures* pictures) { pictures_ = pictures; }

  private:
    void quad(Vec2 c0, Vec2 c1, Vec2 c2, Vec2 c3, Vec2 half, float radius, Color color, bool glyph = false,
              Vec2 uv0 = {}, Vec2 uv1 = {});
    void rect(const Rect& r, float radius, Color color);
    // A rectangle turned by `angle` degrees about its centre.
    void turned_rect(const Rect& r, float angle, float radius, Color color);
    template <class Emit>
    void for_each_line(std::string_view s, int size, float width, Emit&& emit);
    void text(std::string_view s, const Rect& r, int size, Color color);
    void item(const UiItem& item, const CanvasScaler& sc);
    void picture(const ModelPicture& picture, const Rect& box, float alpha);

    Font& font_;
    LookCache& looks_;
    const ModelPictures* pictures_ = nullptr;
    std::vector<UiVertex> vertices_;
};

}  // namespace td::frontend
