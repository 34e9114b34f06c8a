// FreeType rasterising into a shelf-packed atlas.
#include "frontend/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>

namespace td::frontend {

char32_t next_code_point(std::string_view s, std::size_t& i) {
    constexpr char32_t kBad = 0xFFFD;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
        ++i;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1, c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, c = b & 0x07;
    } else {
        ++i;
        return kBad;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) {
        i = s.size();
        return kBad;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char n = byte(i + static_cast<std::size_t>(k));
        if ((n & 0xC0) != 0x80) {
            i += static_cast<std::size_t>(k);
            return kBad;
        }
        c = (c << 6) | (n & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

Font::Font(const std::filesystem::path& file)
    : atlas_(static_cast<std::size_t>(kAtlasWidth) * kInitialAtlasHeight, 0) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) throw std::runtime_error("the font library did not start");
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        throw std::runtime_error("missing or unreadable font file " + file.string() +
                                 " (install fonts-dejavu-core)");
    }
    face_ = face;
    glyphs_.reserve(2048);
}

Font::~Font() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

const Glyph& Font::glyph(char32_t c, int pixel_size) {
    pixel_size = std::clamp(pixel_size, 6, 128);
    const std::uint64_t key = (static_cast<std::uint64_t>(pixel_size) << 32) | c;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    rasterise(c, pixel_size, g);
    return glyphs_.emplace(key, g).first->second;
}

void Font::rasterise(char32_t c, int pixel_size, Glyph& out) {
    auto face = static_cast<FT_Face>(face_);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
    FT_UInt index = FT_Get_Char_Index(face, c);
    if (index == 0) index = FT_Get_Char_Index(face, 0xFFFD);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) return;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out.advance = static_cast<float>(slot->advance.x) / 64.0f;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w == 0 || h == 0) return;
    make_room(w, h);
    for (int y = 0; y < h; ++y)
        std::copy_n(bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch, w,
                    atlas_.begin() + static_cast<std::ptrdiff_t>(pen_y_ + y) * kAtlasWidth + pen_x_);
    out.width = w;
    out.height = h;
    out.u0 = static_cast<float>(pen_x_);
    out.v0 = static_cast<float>(pen_y_);
    out.u1 = static_cast<float>(pen_x_ + w);
    out.v1 = static_cast<float>(pen_y_ + h);
    pen_x_ += w + 1;
    row_height_ = std::max(row_height_, h);
    dirty_ = true;
}

void Font::set_max_atlas_height(int pixels) {
    max_atlas_height_ = std::max(pixels, kInitialAtlasHeight);
}

void Font::make_room(int w, int h) {
    if (pen_x_ + w + 1 >= kAtlasWidth) {
        pen_x_ = 1;
        pen_y_ += row_height_ + 1;
        row_height_ = 0;
    }
    while (pen_y_ + h + 1 >= atlas_height_ && atlas_height_ * 2 <= max_atlas_height_) {
        atlas_height_ *= 2;
        atlas_.resize(static_cast<std::size_t>(kAtlasWidth) * atlas_height_, 0);
    }
    if (pen_y_ + h + 1 >= atlas_height_) {
        // As tall as it may be and full: start again, keeping only what is asked for from now on.
        glyphs_.clear();
        std::fill(atlas_.begin(), atlas_.end(), 0);
        pen_x_ = pen_y_ = 1;
        row_height_ = 0;
        ++generation_;
    }
}

float Font::text_width(std::string_view text, int pixel_size) {
    float w = 0;
    for (std::size_t i = 0; i < text.size();) w += glyph(next_code_point(text, i), pixel_size).advance;
    return w;
}

}  // namespace td::frontend
