// The canvas's quads, built without a GL context: when a frame's letters make the font's atlas start
// again part way through, the frame is built once more, so no letter points at a place the restart
// wiped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
