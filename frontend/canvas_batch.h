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
struct ArtPlace;

struct UiVertex {
    float x, y, lx, ly;  // window pixels; shape-local pixels from the centre, or atlas pixels
    float r, g, b, a;
    float mode, hw, hh, radius;  // 0 shape, 1 glyph; half width, half height, corner radius
};

// Where a text of the last build went (window pixels): the box it was given and the ink it took, and
// whether it fitted the box at the size it was shrunk to.
struct PlacedText {
    Rect box;
    Rect ink;
    const UiItem* item = nullptr;
    bool fits = true;
    bool tail = false;  // a log that showed only its newest lines
};
// An icon (a picture's art or glyph) of the last build.
struct PlacedIcon {
    Rect rect;
    const UiItem* item = nullptr;
};

class CanvasBatch {
  public:
    CanvasBatch(Font& font, LookCache& looks);

    // Rebuilds the vertex list for `items` shown through `scaler`. When the font's atlas had to start
    // again meanwhile (a frame whose glyphs outgrew it), the list is built once more so every glyph
    // points into the atlas as it now stands; returns false if even that was not enough.
    // `under` (markers over the view) is drawn first.
    bool build(const std::vector<UiItem>& items, const CanvasScaler& scaler,
               const std::vector<UiItem>* under = nullptr);
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    // The pictures of scene models that looks may name (model_picture.h); none by default.
    void set_pictures(const ModelPictures* pictures) { pictures_ = pictures; }
    const std::vector<PlacedText>& placed_texts() const { return texts_; }
    const std::vector<PlacedIcon>& placed_icons() const { return icons_; }

    // The size `s` is drawn at in `r` from `size`, and its ink's extent: one line shrunk a little
    // rather than broken; else broken at spaces to the width, shrunk until the lines fit.
    struct Fit {
        int size = 0;
        int lines = 0;
        float width = 0, height = 0;
        bool fits = true;
    };
    Fit fit(std::string_view s, const Rect& r, int size);

  private:
    enum class Fill { Shape = 0, Glyph = 1, Art = 2 };
    void quad(Vec2 c0, Vec2 c1, Vec2 c2, Vec2 c3, Vec2 half, float radius, Color color,
              Fill fill = Fill::Shape, Vec2 uv0 = {}, Vec2 uv1 = {});
    void rect(const Rect& r, float radius, Color color);
    // A rectangle turned by `angle` degrees about its centre.
    void turned_rect(const Rect& r, float angle, float radius, Color color);
    template <class Emit>
    void for_each_line(std::string_view s, int size, float width, Emit&& emit);
    // `icon`: a glyph standing for a picture, recorded as an icon, not as a text.
    void text(std::string_view s, const Rect& r, int size, Color color, bool icon = false);
    // A picture of the art atlas fitted into `r` (scaled by `scale`, keeping its proportions), turned
    // by `angle` degrees about the centre of `r`.
    void art(const ArtPlace& place, const Rect& r, float scale, float angle, Color tint);
    // Where a picture's icon goes beside the texts on it (`shown`: the picture as drawn).
    Rect beside_texts(const UiItem& picture, const std::vector<UiItem>& items, const CanvasScaler& sc,
                      const Rect& shown);
    // Whether the picture item draws an icon (a glyph or art).
    bool has_icon(const UiItem& picture);
    void item(const UiItem& item, const std::vector<UiItem>& items, const CanvasScaler& sc);
    void model_picture(const ModelPicture& picture, const Rect& box, float alpha);

    Font& font_;
    LookCache& looks_;
    const ModelPictures* pictures_ = nullptr;
    std::vector<UiVertex> vertices_;
    std::vector<PlacedText> texts_;
    std::vector<PlacedIcon> icons_;
    const UiItem* current_ = nullptr;
};

}  // namespace td::frontend
