// UTF-8 decoding and glyphs for every language the game ships.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "frontend/font.h"

namespace {

using td::frontend::next_code_point;

TEST(Utf8, DecodesCodePointsAndMarksBrokenSequences) {
    struct Case {
        std::string text;
        std::u32string expected;
    };
    const Case cases[] = {
        {"Go", U"Go"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},                            // French
        {"\xD0\x9F\xD1\x83\xD1\x81\xD0\xBA", U"\u041F\u0443\u0441\u043A"},  // Russian
        {"\xE2\x98\x85", U"\u2605"},
        {"\xF0\x9F\x9B\xA9", U"\U0001F6E9"},
        {"a\xC3", U"a\uFFFD"},  // cut short at the end
        {"\xC3(", U"\uFFFD("},  // a lead byte without its continuation
        {"\x80z", U"\uFFFDz"},  // a stray continuation byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::u32string got;
        // next_code_point moves i past the bytes it used, so the loop has no step of its own and
        // relies on the decoder going forward even on broken input. For "\xC3(" the lead byte
        // alone becomes U+FFFD and i ends on the bracket, which is then decoded as itself.
        for (std::size_t i = 0; i < c.text.size();) got += next_code_point(c.text, i);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(Font, EveryLetterOfTheLocaleTablesHasAGlyph) {
    td::frontend::Font font(TOUCHDOWN_FONT_FILE);
    std::string everything;
    for (const char* language : {"English", "Russian", "French"}) {
        SCOPED_TRACE(language);
        std::ifstream in(std::filesystem::path(TOUCHDOWN_CONTENT_DIR) / "locale" /
                         (std::string(language) + ".txt"));
        ASSERT_TRUE(in) << language;
        std::stringstream all;
        all << in.rdbuf();
        const std::string text = all.str();
        everything += text;
        int letters = 0;
        for (std::size_t i = 0; i < text.size();) {
            const char32_t c = next_code_point(text, i);
            ASSERT_NE(c, U'\uFFFD') << "not UTF-8 near byte " << i;
            // Space and the control characters below it, such as line ends, leave no ink, so the
            // width check does not suit them.
            if (c <= U' ') continue;
            const auto& g = font.glyph(c, 18);
            EXPECT_GT(g.width, 0) << "no glyph for U+" << std::hex << static_cast<unsigned>(c);
            ++letters;
        }
        // Keeps an empty or nearly empty table from passing with nothing checked.
        EXPECT_GT(letters, 20);
    }
    // Blanks were skipped above, so this first pass may still add glyphs. The count is taken after
    // it, and a second pass must leave it unchanged.
    font.text_width(everything, 18);
    const std::size_t before = font.glyph_count();
    font.text_width(everything, 18);
    EXPECT_EQ(font.glyph_count(), before);  // glyphs already seen are not rasterised again
}

// Enough large glyphs to fill several atlases of the starting size.
std::vector<char32_t> many_letters() {
    // 26 capitals, 26 small letters and 64 Cyrillic letters make 116, none of them twice.
    std::vector<char32_t> out;
    for (char32_t c = U'A'; c <= U'Z'; ++c) out.push_back(c);
    for (char32_t c = U'a'; c <= U'z'; ++c) out.push_back(c);
    for (char32_t c = U'\u0410'; c <= U'\u044F'; ++c) out.push_back(c);  // Cyrillic
    return out;
}

TEST(Font, TheAtlasGrowsRatherThanDropGlyphs) {
    td::frontend::Font font(TOUCHDOWN_FONT_FILE);
    int drawn = 0;
    for (int size = 96; size <= 128; size += 8)
        for (char32_t c : many_letters()) {
            const auto& g = font.glyph(c, size);
            ASSERT_GT(g.width, 0) << "U+" << std::hex << static_cast<unsigned>(c) << " at " << std::dec
                                  << size;
            // Compared with the height at this moment, because the call to glyph() may just have
            // made the atlas taller.
            ASSERT_LE(g.v1, font.atlas_height());
            ++drawn;
        }
    EXPECT_GT(font.atlas_height(), td::frontend::Font::kInitialAtlasHeight);
    EXPECT_EQ(font.atlas().size(),
              static_cast<std::size_t>(td::frontend::Font::kAtlasWidth) * font.atlas_height());
    // Growing must not raise the generation; the next test expects it to rise when a full atlas
    // starts again.
    EXPECT_EQ(font.generation(), 0u);
    // Five sizes times 116 letters is 580 different pairs, so the cache must hold one glyph for
    // each request.
    EXPECT_EQ(font.glyph_count(), static_cast<std::size_t>(drawn));
}

TEST(Font, AtItsTallestAFullAtlasStartsAgainAndStillDrawsTheNewGlyph) {
    td::frontend::Font font(TOUCHDOWN_FONT_FILE);
    // With the limit at the starting height there is no room to grow, so the same 580 glyphs must
    // make the atlas start again.
    font.set_max_atlas_height(td::frontend::Font::kInitialAtlasHeight);
    for (int size = 96; size <= 128; size += 8)
        for (char32_t c : many_letters()) {
            const auto& g = font.glyph(c, size);
            ASSERT_GT(g.width, 0);
            ASSERT_LE(g.v1, td::frontend::Font::kInitialAtlasHeight);
        }
    EXPECT_EQ(font.atlas_height(), td::frontend::Font::kInitialAtlasHeight);
    EXPECT_GT(font.generation(), 0u);
}

TEST(Font, AMissingFontFileIsOneClearError) {
    try {
        td::frontend::Font font("/nonexistent/font.ttf");
        // FAIL records the failure and returns, so a constructor that accepts the path cannot
        // pass.
        FAIL() << "opened a font that does not exist";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("/nonexistent/font.ttf"), std::string::npos);
        EXPECT_EQ(what.find('\n'), std::string::npos);
    }
}

}  // namespace
