// The canvas's quads, built without a GL context: when a frame's letters make the font's atlas start
// again part way through, the frame is built once more, so no letter points at a place the restart
// wiped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/immediate_gui.h"
#include "frontend/canvas_batch.h"
#include "frontend/font.h"
#include "frontend/looks.h"

namespace {

using td::frontend::Font;

// Whether any atlas pixel under the glyph quad whose first vertex is `v` is inked.
bool inked(const Font& font, const td::frontend::UiVertex* v) {
    float x0 = v[0].lx, x1 = v[0].lx, y0 = v[0].ly, y1 = v[0].ly;
    for (int i = 1; i < 6; ++i) {
        x0 = std::min(x0, v[i].lx), x1 = std::max(x1, v[i].lx);
        y0 = std::min(y0, v[i].ly), y1 = std::max(y1, v[i].ly);
    }
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
        for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
            if (font.atlas()[static_cast<std::size_t>(y) * Font::kAtlasWidth + x] != 0) return true;
    return false;
}

TEST(CanvasBatch, AFrameThatOutgrowsTheAtlasIsBuiltAgainIntoTheFreshOne) {
    // Earlier frames left the atlas nearly full of Latin capitals: as many as fit but the last few.
    struct Letter {
        char32_t c;
        int size;
    };
    std::vector<Letter> earlier;
    {
        Font probe(TOUCHDOWN_FONT_FILE);
        probe.set_max_atlas_height(Font::kInitialAtlasHeight);
        for (int size = 40; probe.generation() == 0; ++size)
            for (char32_t c = U'A'; c <= U'Z' && probe.generation() == 0; ++c) {
                probe.glyph(c, size);
                earlier.push_back({c, size});
            }
        earlier.resize(earlier.size() - 4);
    }
    Font font(TOUCHDOWN_FONT_FILE);
    font.set_max_atlas_height(Font::kInitialAtlasHeight);
    for (const Letter& l : earlier) font.glyph(l.c, l.size);
    const std::uint64_t before = font.generation();
    ASSERT_EQ(before, 0u);

    // This frame shows lower-case and Cyrillic letters large: more than the space left.
    const std::vector<std::string> texts = {"abcdefghijklm", "nopqrstuvwxyz",
                                            "\xD0\x90\xD0\x91\xD0\x92\xD0\x93\xD0\x94\xD0\x95\xD0\x96"};
    std::vector<td::frontend::UiItem> items;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        td::frontend::UiItem item;
        item.kind = td::frontend::UiKind::Text;
        item.rect = {0, static_cast<float>(i) * 200.0f, 1280, 200};
        item.name = texts[i];
        item.font_size = 120;
        items.push_back(item);
    }
    td::frontend::LookCache looks(td::frontend::LookTable::from_json_text("{}", "none"));
    td::frontend::CanvasBatch batch(font, looks);
    td::frontend::CanvasScaler scaler;
    ASSERT_TRUE(batch.build(items, scaler));
    EXPECT_EQ(font.generation(), before + 1);

    int glyphs = 0;
    const auto& v = batch.vertices();
    for (std::size_t i = 0; i + 6 <= v.size(); i += 6) {
        if (v[i].mode < 0.5f) continue;
        ++glyphs;
        EXPECT_TRUE(inked(font, &v[i])) << "glyph quad " << i / 6 << " points at an empty place";
    }
    EXPECT_EQ(glyphs, 13 + 13 + 7);
}

// The extent of a run of quads (window pixels) of one fill mode.
struct Extent {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    int quads = 0;
};
Extent extent(const std::vector<td::frontend::UiVertex>& v, float mode, std::size_t from = 0,
              std::size_t to = ~std::size_t{0}) {
    Extent e;
    for (std::size_t i = from; i + 6 <= std::min(v.size(), to); i += 6) {
        if (std::fabs(v[i].mode - mode) > 0.25f) continue;
        ++e.quads;
        for (std::size_t k = i; k < i + 6; ++k) {
            e.x0 = std::min(e.x0, v[k].x), e.x1 = std::max(e.x1, v[k].x);
            e.y0 = std::min(e.y0, v[k].y), e.y1 = std::max(e.y1, v[k].y);
        }
    }
    return e;
}

td::frontend::UiItem picture(const char* look, td::Rect r) {
    td::frontend::UiItem i;
    i.kind = td::frontend::UiKind::Image;
    i.name = look;
    i.rect = r;
    i.value = 1.0f;
    return i;
}

td::frontend::UiItem label(const char* text, td::Rect r, int host) {
    td::frontend::UiItem i;
    i.kind = td::frontend::UiKind::Text;
    i.name = text;
    i.rect = r;
    i.font_size = 24;
    i.host = host;
    return i;
}

// An icon and the text on its picture share it: the icon's glyph left of the text when the text
// takes the whole picture, on the picture's free side when the text has a box of its own.
TEST(CanvasBatch, AnIconGoesBesideTheTextsOnItsPictureNotUnderThem) {
    Font font(TOUCHDOWN_FONT_FILE);
    td::frontend::LookCache looks(td::frontend::LookTable::from_json_text(
        R"({"images": [{"name": "badge", "color": [0.2, 0.6, 0.3, 1], "radius": 0.2, "icon": "X"}]})",
        "badge"));
    td::frontend::CanvasBatch batch(font, looks);
    const td::frontend::CanvasScaler scaler;
    struct Case {
        const char* what;
        td::Rect text;
    };
    const td::Rect pic{100, 100, 300, 80};
    for (const Case& c : {Case{"over the whole picture", pic}, Case{"in its right half", {250, 100, 150, 80}},
                          Case{"along its top", {100, 140, 300, 40}}}) {
        SCOPED_TRACE(c.what);
        std::vector<td::frontend::UiItem> items = {picture("badge", pic), label("OWNED", c.text, 0)};
        items[0].hosts_text = true;
        ASSERT_TRUE(batch.build(items, scaler));
        ASSERT_EQ(batch.placed_icons().size(), 1u);
        ASSERT_EQ(batch.placed_texts().size(), 1u);
        const td::Rect icon = batch.placed_icons()[0].rect, ink = batch.placed_texts()[0].ink;
        const bool apart = icon.max().x <= ink.x + 0.5f || ink.max().x <= icon.x + 0.5f ||
                           icon.max().y <= ink.y + 0.5f || ink.max().y <= icon.y + 0.5f;
        EXPECT_TRUE(apart) << "icon " << icon.x << "," << icon.y << " " << icon.width << "x" << icon.height
                           << ", text " << ink.x << "," << ink.y << " " << ink.width << "x" << ink.height;
        EXPECT_TRUE(pic.contains(icon.center()));
        EXPECT_TRUE(batch.placed_texts()[0].fits);
    }
    // Without a text on it the icon sits in the middle of its picture, as before.
    ASSERT_TRUE(batch.build({picture("badge", pic)}, scaler));
    EXPECT_NEAR(batch.placed_icons()[0].rect.center().x, pic.center().x, 1.0f);
}

// A button held down is darker; one that takes no input is grey and half seen.
TEST(CanvasBatch, AButtonShowsPressedAndDisabled) {
    Font font(TOUCHDOWN_FONT_FILE);
    td::frontend::LookCache looks(td::frontend::LookTable::from_json_text(
        R"({"images": [{"name": "b", "color": [0.2, 0.4, 0.9, 1], "radius": 0.2}]})", "b"));
    td::frontend::CanvasBatch batch(font, looks);
    const auto face = [&](bool pressed, bool disabled) {
        auto item = picture("b", {0, 0, 100, 60});
        item.button = true;
        item.pressed = pressed;
        item.disabled = disabled;
        EXPECT_TRUE(batch.build({item}, {}));
        return batch.vertices().back();  // the face, drawn after its shadow
    };
    const auto normal = face(false, false), pressed = face(true, false), disabled = face(false, true);
    EXPECT_FLOAT_EQ(normal.b, 0.9f);
    EXPECT_LT(pressed.b, normal.b * 0.7f);
    EXPECT_FLOAT_EQ(pressed.a, normal.a);
    EXPECT_NEAR(disabled.r, disabled.b, 1e-6f);  // no hue left
    EXPECT_LT(disabled.a, normal.a * 0.6f);
}

// The shipped pictures: a turned immediate-mode texture (a speedometer's needle) is drawn from the
// art atlas over its turned corners; a gauge with art keeps its icon clear of the bar.
TEST(CanvasBatch, PicturesOfTheShippedLooksDrawFromTheArtAtlas) {
    Font font(TOUCHDOWN_FONT_FILE);
    td::frontend::LookCache looks(
        td::frontend::LookTable::load(td::frontend::LookTable::file_in(TOUCHDOWN_CONTENT_DIR)));
    ASSERT_GT(looks.art_atlas().pixels().width, 0);
    td::frontend::CanvasBatch batch(font, looks);
    td::DrawCommand needle;
    needle.kind = td::DrawKind::Texture;
    needle.texture = "needle";
    needle.rect = {100, 100, 80, 80};
    needle.transform = td::Affine2::rotation_about(90.0f, {140, 140});
    td::frontend::UiItem gui;
    gui.kind = td::frontend::UiKind::Gui;
    gui.rect = needle.rect;
    gui.name = needle.texture;
    gui.command = &needle;
    ASSERT_TRUE(batch.build({gui}, {}));
    const Extent art = extent(batch.vertices(), 2.0f);
    ASSERT_EQ(art.quads, 1);
    // Turned a quarter about its centre, the square stays where it was.
    EXPECT_NEAR(art.x0, 100, 0.01f);
    EXPECT_NEAR(art.y1, 180, 0.01f);
    EXPECT_EQ(extent(batch.vertices(), 0.0f).quads, 0);  // a picture alone: no rectangle under it

    ASSERT_TRUE(batch.build({picture("fuel_11", {0, 0, 220, 56})}, {}));
    const Extent icon = extent(batch.vertices(), 2.0f), bar = extent(batch.vertices(), 0.0f);
    ASSERT_EQ(icon.quads, 1);
    ASSERT_GE(bar.quads, 1);
    EXPECT_LE(icon.x1, bar.x0);
}

}  // namespace
