// Canvas items into quads.
#include "frontend/canvas_batch.h"

#include <algorithm>
#include <cmath>

#include "frontend/art_atlas.h"
#include "frontend/font.h"
#include "frontend/looks.h"
#include "frontend/model_picture.h"

namespace td::frontend {

namespace {
// Turns the laid-out items into one list of triangles in window pixels, where y grows upwards.
// build() hands the items in order to item(), which picks box, colours and look by kind and draws
// through the shape, art, model and text helpers; these all end in quad(), which appends the
// vertices. Along the way item() keeps the current item in current_, so that text() and art() can
// record whose ink or icon went where. Pictures and the texts on them are processed separately but
// use the same split of the box, which keeps an icon and its text apart.
Color mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A button that takes no input: grey, half seen.
Color greyed(Color c) {
    // Weighted brightness, squeezed into a middle range of grey: black comes out as 0.35 and white
    // as 0.75, so a disabled button is neither very dark nor bright.
    const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    const float g = 0.35f + 0.4f * l;
    return {g, g, g, c.a * 0.55f};
}

Color darker(Color c) {
    return {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a};
}
}  // namespace

CanvasBatch::CanvasBatch(Font& font, LookCache& looks) : font_(font), looks_(looks) {
    vertices_.reserve(16384);
    texts_.reserve(256);
    icons_.reserve(256);
}

bool CanvasBatch::build(const std::vector<UiItem>& items, const CanvasScaler& scaler,
                        const std::vector<UiItem>* under) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Read before any glyph is asked for. If it differs after the pass, the atlas began again
        // midway and quads made earlier hold stale coordinates.
        const std::uint64_t generation = font_.generation();
        vertices_.clear();
        texts_.clear();
        icons_.clear();
        // Each list is passed along with its own items, because an item's host is an index into
        // the list it came from.
        if (under)
            for (const UiItem& i : *under) item(i, *under, scaler);
        for (const UiItem& i : items) item(i, items, scaler);
        if (font_.generation() == generation) return true;
    }
    return false;
}

// Appends six vertices, the triangles 0-1-2 and 0-2-3, so the corners must be given in order
// around the shape. Fill, half size and radius are repeated on all six, since the shader needs
// them the same across the whole quad.
void CanvasBatch::quad(Vec2 c0, Vec2 c1, Vec2 c2, Vec2 c3, Vec2 half, float radius, Color color, Fill fill,
                       Vec2 uv0, Vec2 uv1) {
    // Art counts as a glyph here, as both carry atlas coordinates. Atlas rows run downwards while
    // window y runs up, so the two lower corners take uv1.y.
    const bool glyph = fill != Fill::Shape;
    // Corners: min, (max.x, min.y), max, (min.x, max.y). For shapes the local coordinates are
    // pixels from the centre; for glyphs they are atlas pixels.
    const Vec2 local[4] = {glyph ? Vec2{uv0.x, uv1.y} : Vec2{-half.x, -half.y},
                           glyph ? Vec2{uv1.x, uv1.y} : Vec2{half.x, -half.y},
                           glyph ? Vec2{uv1.x, uv0.y} : Vec2{half.x, half.y},
                           glyph ? Vec2{uv0.x, uv0.y} : Vec2{-half.x, half.y}};
    const Vec2 pos[4] = {c0, c1, c2, c3};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order)
        vertices_.push_back({pos[i].x, pos[i].y, local[i].x, local[i].y, color.r, color.g, color.b, color.a,
                             static_cast<float>(fill), half.x, half.y, radius});
}

// The radius is held to half the shorter side, beyond which the corners would overlap: a 100 by 20
// box asked for 30 gets 10 and becomes a pill.
void CanvasBatch::rect(const Rect& r, float radius, Color color) {
    const Vec2 half{r.width * 0.5f, r.height * 0.5f};
    quad(r.min(), {r.x + r.width, r.y}, r.max(), {r.x, r.y + r.height}, half,
         std::min(radius, std::min(half.x, half.y)), color);
}

// Calls `emit(line)` for each line of `s` at `size`: explicit line breaks, and breaks at spaces
// where a line would be wider than `width` (a single word wider than that stays whole).
void CanvasBatch::turned_rect(const Rect& r, float angle, float radius, Color color) {
    if (angle == 0.0f) return rect(r, radius, color);
    const Affine2 turn = Affine2::rotation_about(angle, r.center());
    // Taken from the unturned box: the local coordinates belong to the shape's own frame, so its
    // corners are cut the same way at any angle.
    const Vec2 half{r.width * 0.5f, r.height * 0.5f};
    quad(turn.apply(r.min()), turn.apply({r.max().x, r.y}), turn.apply(r.max()), turn.apply({r.x, r.max().y}),
         half, std::min(radius, std::min(half.x, half.y)), color);
}

// Greedy wrapping, with the space that overflows counted in the width. With letters and spaces 10
// wide and a width of 55, "aa bb cc" reaches 60 at its second space and breaks there, giving "aa
// bb" and "cc". An empty text, or the end of one that closes with a line break, still emits an
// empty line. The emitted views point into `s`.
template <class Emit>
void CanvasBatch::for_each_line(std::string_view s, int size, float width, Emit&& emit) {
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t hard = s.find('\n', start);
        if (hard == std::string_view::npos) hard = s.size();
        std::size_t end = start, last_space = std::string_view::npos;
        float w = 0;
        for (std::size_t i = start; i < hard;) {
            // Kept before next_code_point moves `i` on, so a break is recorded at the byte where
            // the space begins.
            const std::size_t at = i;
            const char32_t c = next_code_point(s, i);
            w += font_.glyph(c, size).advance;
            if (c == U' ') last_space = at;
            if (w > width && last_space != std::string_view::npos && last_space > start) {
                end = last_space;
                break;
            }
            end = i;
        }
        if (end >= hard || last_space == std::string_view::npos || w <= width) end = hard;
        emit(s.substr(start, end - start));
        if (end == s.size()) break;
        start = end + 1;  // past the space or the line break
    }
}

// Tries a single line first and wraps only when that fails or the text has line breaks of its own.
// It draws nothing, and `fits` stays false when no size tried was small enough.
CanvasBatch::Fit CanvasBatch::fit(std::string_view s, const Rect& r, int size) {
    Fit f;
    if (s.find('\n') == std::string_view::npos) {
        // One line when a shrink of at most a quarter makes it fit the width.
        const float w = font_.text_width(s, size);
        // A text 120 wide in a box of 100 passes, as 120 * 0.75 is 90, and size 24 becomes 20. At
        // 140 wide it would be 105, so it is wrapped at its full size instead. The loop below
        // steps down further because glyph widths need not shrink exactly with the size.
        if (w > r.width && w * 0.75f <= r.width) {
            size = std::max(6, static_cast<int>(static_cast<float>(size) * r.width / w));
            while (size > 6 && font_.text_width(s, size) > r.width) --size;
        }
        if (font_.text_width(s, size) <= r.width) {
            f.size = size;
            f.lines = 1;
            f.width = font_.text_width(s, size);
            f.height = font_.line_height(size);
            // The bound is at least one line height, so a single line counts as fitting however
            // low the box is.
            f.fits = f.height <= std::max(r.height, font_.line_height(size)) + 0.5f;
            return f;
        }
    }
    // Wrap at spaces to the box's width; if the lines are then too tall (or a word too wide),
    // shrink until they fit.
    for (int attempt = 0; attempt < 8; ++attempt) {
        f.lines = 0;
        f.width = 0;
        for_each_line(s, size, r.width, [&](std::string_view line) {
            ++f.lines;
            f.width = std::max(f.width, font_.text_width(line, size));
        });
        f.height = font_.line_height(size) * static_cast<float>(f.lines);
        // The size just measured, so that size, line count and extent returned together belong to
        // the same attempt.
        f.size = size;
        f.fits = f.width <= r.width + 0.5f && f.height <= std::max(r.height, font_.line_height(size)) + 0.5f;
        if (f.fits || size <= 6) break;
        // Width shrinks in step with the size, but height shrinks about with its square, as
        // smaller letters are lower and also need fewer lines. Hence the root: 100 high in a box
        // of 64 gives 0.8, and size 20 goes to 16.
        const float by_width = f.width > r.width ? r.width / f.width : 1.0f;
        const float by_height = f.height > r.height ? std::sqrt(r.height / f.height) : 1.0f;
        // At least one step smaller each time, so an attempt is not spent on the same size again;
        // 6 is the floor.
        size = std::max(6, std::min(size - 1, static_cast<int>(static_cast<float>(size) *
                                                               std::min(by_width, by_height))));
    }
    return f;
}

void CanvasBatch::text(std::string_view s, const Rect& r, int size, Color color, bool icon) {
    // Too small to read: nothing is drawn and nothing is recorded in the placed lists.
    if (size < 4) return;
    const Fit f = fit(s, r, size);
    size = f.size;
    const float line_h = font_.line_height(size);
    // A log (lines broken by the text itself) too long for its box even at the smallest size shows
    // its newest lines, as a console does.
    int skip = 0;
    if (!f.fits && f.height > r.height && s.find('\n') != std::string_view::npos)
        skip = f.lines - std::max(1, static_cast<int>(r.height / line_h));
    const int lines = f.lines - skip;
    const float height = line_h * static_cast<float>(lines);
    const Rect ink{r.x + (r.width - f.width) * 0.5f, r.y + (r.height - height) * 0.5f, f.width, height};
    // For a log cut to its tail the recorded `fits` judges the width alone, since its height was
    // already dealt with by dropping lines.
    if (icon)
        icons_.push_back({ink, current_});
    else
        texts_.push_back({r, ink, current_, skip > 0 ? f.width <= r.width + 0.5f : f.fits, skip > 0});
    // Baseline of the first shown line: the top of the centred block, less the ascender. In a box
    // from 0 to 100, two lines of 20 with an ascender of 15 sit at 55 and 35.
    float y = r.y + r.height * 0.5f + line_h * static_cast<float>(lines) * 0.5f - font_.ascender(size);
    int line_index = 0;
    // A text fitted as one line is walked without a width limit, so it cannot break here.
    // Otherwise size and width are those fit() used, which gives the same breaks and makes `skip`
    // count the same lines.
    for_each_line(s, size, f.lines == 1 ? 1e30f : r.width, [&](std::string_view line) {
        // Leaves before `y` is moved, so the first line that is shown takes the top place.
        if (line_index++ < skip) return;
        float x = r.x + (r.width - font_.text_width(line, size)) * 0.5f;
        for (std::size_t i = 0; i < line.size();) {
            const Glyph& g = font_.glyph(next_code_point(line, i), size);
            // Glyphs without ink, such as a space, only move the pen.
            if (g.width > 0) {
                // The quad is set on whole pixels to keep letters sharp, while `x` itself keeps
                // its fraction, so rounding errors do not add up along the line.
                const float x0 = std::round(x) + static_cast<float>(g.left);
                const float y1 = std::round(y) + static_cast<float>(g.top);
                const float y0 = y1 - static_cast<float>(g.height);
                const float x1 = x0 + static_cast<float>(g.width);
                quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {}, 0, color, Fill::Glyph, {g.u0, g.v0},
                     {g.u1, g.v1});
            }
            x += g.advance;
        }
        y -= line_h;
    });
}

void CanvasBatch::model_picture(const ModelPicture& pic, const Rect& box, float alpha) {
    const ModelPicture::Candidate* shown = pic.shown();
    if (!shown || box.width <= 0.0f || box.height <= 0.0f) return;
    // One factor for both axes keeps the proportions; the tiny floor avoids dividing by zero for a
    // picture flat in one direction.
    const float s =
        std::min(box.width / std::max(shown->size.x, 1e-6f), box.height / std::max(shown->size.y, 1e-6f));
    const Vec2 centre = box.center();
    // Polygons are filled whole: their local coordinates stay far inside a huge box.
    constexpr Vec2 kFilled{1e4f, 1e4f};
    for (std::uint32_t i = shown->first; i < shown->first + shown->count; ++i) {
        const PictureShape& shape = pic.shapes[i];
        Vec2 c[4];
        // Shape corners are offsets from the picture's centre, so scaling and shifting them is
        // enough.
        for (int k = 0; k < 4; ++k) c[k] = centre + shape.corner[k] * s;
        const Color color{shape.color.r, shape.color.g, shape.color.b, shape.color.a * alpha};
        if (shape.round > 0.0f) {
            // A square half size with an equal radius makes the shader cut a disc out of the quad.
            // The radius is held to half a pixel or more for small pictures.
            const float r = std::max(shape.round * s, 0.5f);
            quad(c[0], c[1], c[2], c[3], {r, r}, r, color);
        } else {
            quad(c[0], c[1], c[2], c[3], kFilled, 0.0f, color);
        }
    }
}

void CanvasBatch::art(const ArtPlace& place, const Rect& r, float scale, float angle, Color tint) {
    // The tighter side decides: a 200 by 100 picture in a 100 by 100 box at scale 1 gets 0.5 and
    // is drawn 100 by 50, centred.
    const float k =
        std::min(r.width / static_cast<float>(place.width), r.height / static_cast<float>(place.height)) *
        scale;
    const float w = static_cast<float>(place.width) * k, h = static_cast<float>(place.height) * k;
    const Vec2 c = r.center();
    const Rect a{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    Vec2 corners[4] = {a.min(), {a.max().x, a.y}, a.max(), {a.x, a.max().y}};
    if (angle != 0.0f) {
        const Affine2 turn = Affine2::rotation_about(angle, c);
        for (Vec2& p : corners) p = turn.apply(p);
    }
    quad(corners[0], corners[1], corners[2], corners[3], {}, 0, tint, Fill::Art, {place.u0, place.v0},
         {place.u1, place.v1});
    // The recorded box is the unturned one, even when the picture is drawn at an angle.
    icons_.push_back({a, current_});
}

Rect CanvasBatch::beside_texts(const UiItem& picture, const std::vector<UiItem>& items,
                               const CanvasScaler& sc, const Rect& shown) {
    // The picture must be an element of `items` itself, not a copy, as its index is worked out
    // from its address and compared with the texts' hosts.
    const std::size_t self = static_cast<std::size_t>(&picture - items.data());
    bool any = false;
    Rect taken{};
    // The layout adds a text after the picture that hosts it, so the search can start behind the
    // picture.
    for (std::size_t k = self + 1; k < items.size(); ++k) {
        const UiItem& t = items[k];
        // A caption made from the object's name is left out: item() does not draw it on a picture
        // that has an icon, so it takes no room.
        if (t.kind != UiKind::Text || t.host != static_cast<int>(self) || t.name_caption) continue;
        const Rect box = sc.to_window(t.rect);
        // A text over nearly the whole picture leaves no free side. The box is split instead, and
        // the text item takes the other part of the same split.
        if (covers(box, shown)) return split_for_icon(shown).icon;
        if (!any) {
            taken = box;
            any = true;
        } else {
            const float x0 = std::min(taken.x, box.x), y0 = std::min(taken.y, box.y);
            taken = {x0, y0, std::max(taken.max().x, box.max().x) - x0,
                     std::max(taken.max().y, box.max().y) - y0};
        }
    }
    // `taken` is the box around all hosted texts, and the icon gets the largest square beside it,
    // or the whole picture when no text counted.
    return any ? free_square(shown, taken) : shown;
}

bool CanvasBatch::has_icon(const UiItem& picture) {
    const ImageLook& look = looks_.image(picture.name);
    return !look.icon.empty() || looks_.art(look) != nullptr;
}

void CanvasBatch::item(const UiItem& item, const std::vector<UiItem>& items, const CanvasScaler& sc) {
    const Rect r = sc.to_window(item.rect);
    // The placed lists keep this pointer, so they are good only while the caller's item lists stay
    // unchanged.
    current_ = &item;
    switch (item.kind) {
        case UiKind::Image: {
            const ImageLook& look = looks_.image(item.name);
            const ArtPlace* picture = looks_.art(look);
            Color c = mul(look.color, item.color);
            Color tint = mul(look.art_color, item.color);
            // Disabled wins over pressed, so a button that takes no input does not darken under a
            // finger.
            if (item.disabled) {
                c = greyed(c);
                tint = greyed(tint);
            } else if (item.pressed) {
                c = darker(c);
                tint = darker(tint);
            }
            // `corner` is in reference pixels and grows with the window; `radius` is a share of
            // the shorter side.
            const float radius =
                look.corner > 0.0f ? look.corner * sc.scale : look.radius * std::min(r.width, r.height);
            Rect shown = r;
            // A pressed picture moves right and down, and below it also loses its shadow, so it
            // seems pushed in.
            if (item.pressed) shown = {r.x + 2 * sc.scale, r.y - 2 * sc.scale, r.width, r.height};
            if (item.button && !item.pressed && look.shape)
                rect({r.x + 3 * sc.scale, r.y - 3 * sc.scale, r.width, r.height}, radius,
                     {0, 0, 0, 0.35f * c.a});
            // The icon beside a text on this picture (or beside a gauge's bar), else over the whole of it.
            Rect icon_box = shown;
            if (look.has_track && picture) icon_box = split_for_icon(shown).icon;
            // A hosted text overrules the gauge split just above.
            if (item.hosts_text && (picture || !look.icon.empty()))
                icon_box = beside_texts(item, items, sc, shown);
            // Narrows the bar to the part beside the icon. It has to come after both icon boxes,
            // which are measured on the whole picture.
            if (look.has_track && picture) shown = split_for_icon(shown).text;
            if (look.has_track) turned_rect(shown, item.angle, radius, mul(look.track, item.color));
            Rect filled = shown;
            // The item's value and the look's fill multiply: a bar 200 wide at 0.5 with a fill of
            // 0.8 is drawn 80 wide. A value outside 0 to 1 leaves the width whole.
            if (item.value < 1.0f && item.value >= 0.0f) filled.width *= item.value;
            filled.width *= look.fill;
            if (look.thickness < 1.0f) {
                // The thinner bar stays centred: at 40 high and a thickness of 0.5 it moves up 10
                // and is 20 high.
                filled.y += filled.height * (1.0f - look.thickness) * 0.5f;
                filled.height *= look.thickness;
            }
            if (filled.width > 0.0f && look.shape) turned_rect(filled, item.angle, radius, c);
            if (pictures_)
                if (const ModelPicture* pic = pictures_->find(look)) {
                    // The look's model box is in fractions of the drawn picture, so it scales and
                    // moves along with it.
                    const Rect& f = look.model_box;
                    model_picture(*pic,
                                  {shown.x + shown.width * f.x, shown.y + shown.height * f.y,
                                   shown.width * f.width, shown.height * f.height},
                                  item.color.a);
                }
            if (picture) {
                // Art is preferred to a glyph. The glyph is left out on a turned picture, as
                // text() draws upright only.
                art(*picture, icon_box, look.art_scale, item.angle, tint);
            } else if (!look.icon.empty() && item.angle == 0.0f) {
                const int size = static_cast<int>(std::min(icon_box.height * 0.62f, icon_box.width * 0.8f));
                text(look.icon, icon_box, look.title ? static_cast<int>(r.height * 0.12f) : size,
                     {1, 1, 1, 0.95f * item.color.a}, true);
            }
            break;
        }
        case UiKind::Slider: {
            // The track is the middle fifth of the box and the knob four fifths of its height: 10
            // and 40 in a box 50 high.
            const Rect track{r.x, r.y + r.height * 0.4f, r.width, r.height * 0.2f};
            rect(track, track.height * 0.5f, {0.1f, 0.1f, 0.12f, 0.75f});
            rect({track.x, track.y, track.width * item.value, track.height}, track.height * 0.5f,
                 {0.25f, 0.75f, 0.35f, 0.95f});
            const float k = r.height * 0.8f;
            // The knob is centred on the value, so at either end half of it reaches past the
            // track.
            const float cx = r.x + r.width * item.value;
            rect({cx - k * 0.5f, r.y + (r.height - k) * 0.5f, k, k}, k * 0.5f,
                 item.pressed ? Color{0.8f, 0.8f, 0.8f, 1} : Color{0.97f, 0.97f, 0.97f, 1});
            break;
        }
        case UiKind::Text: {
            Rect box = r;
            // A host of -1 means the text sits on no picture.
            if (item.host >= 0 && static_cast<std::size_t>(item.host) < items.size()) {
                const UiItem& host = items[static_cast<std::size_t>(item.host)];
                if (has_icon(host)) {
                    if (item.name_caption) break;  // the icon says what the button does
                    const Rect around = sc.to_window(host.rect);
                    // The same test and split as in beside_texts(), so the text ends up next to
                    // the icon and not under it. A text covering less keeps its box, and the icon
                    // looks for room around it.
                    if (covers(r, around)) box = split_for_icon(around).text;
                }
            }
            // Font sizes are in reference pixels: 22 at a scale of 1.5 is drawn at 33.
            text(item.name, box, static_cast<int>(std::lround(static_cast<float>(item.font_size) * sc.scale)),
                 item.color);
            break;
        }
        case UiKind::Gui: {
            // A Gui item must carry its command, which points into the list the layout was built
            // from; that list has to live until this build is done.
            const DrawCommand& c = *item.command;
            if (c.kind == DrawKind::Label) {
                text(c.text, r, static_cast<int>(std::lround(std::min(r.height * 0.7f, 22.0f * sc.scale))),
                     c.color);
                break;
            }
            Vec2 corners[4];
            c.corners(corners);
            // Corners are converted one by one because the command may be turned, which its plain
            // rectangle does not show.
            for (Vec2& p : corners) p = sc.to_window(p);
            const ImageLook& look = looks_.image(c.texture);
            const Color col = mul(look.color, c.color);
            const Vec2 half{r.width * 0.5f, r.height * 0.5f};
            if (look.shape)
                quad(corners[0], corners[1], corners[2], corners[3], half,
                     std::min(look.radius * std::min(r.width, r.height), std::min(half.x, half.y)), col);
            // A picture stretched over the command's (possibly turned) rectangle.
            if (const ArtPlace* picture = looks_.art(look))
                quad(corners[0], corners[1], corners[2], corners[3], {}, 0, mul(look.art_color, c.color),
                     Fill::Art, {picture->u0, picture->v0}, {picture->u1, picture->v1});
            break;
        }
    }
}

}  // namespace td::frontend
