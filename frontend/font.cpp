// stb_truetype rasterising into a shelf-packed atlas.
#include "frontend/font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/storage/file_text.h"

namespace td::frontend {

// Text becomes atlas glyphs here: UTF-8 is decoded one code point at a time, each code point and
// size is looked up in a map, and a miss is drawn by stb_truetype into the next free spot of the
// current row. The pen, the row height and the atlas height are shared by rasterise and make_room,
// which must run before any pixel is written. When the atlas can grow no more, the map and the
// pixels are emptied together and the generation goes up.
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
    try {
        data_ = read_regular_file(file, "font file " + file.string(), kMaxFontFileBytes);
    } catch (const FileReadError& e) {
        throw std::runtime_error(std::string(e.what()) + " (install fonts-dejavu-core)");
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data_.data());
    const int offset = stbtt_GetFontOffsetForIndex(bytes, 0);
    info_ = std::make_unique<stbtt_fontinfo>();
    // stb_truetype keeps a pointer to the bytes instead of copying them, so data_ must stay
    // unchanged for as long as info_ is used.
    if (offset < 0 || !stbtt_InitFont(info_.get(), bytes, offset))
        throw std::runtime_error("font file " + file.string() + " is not a TrueType font");
    glyphs_.reserve(2048);
}

Font::~Font() = default;

const Glyph& Font::glyph(char32_t c, int pixel_size) {
    pixel_size = std::clamp(pixel_size, 6, 128);
    // The size fills the high 32 bits and the code point the low 32, so no two pairs share a key.
    const std::uint64_t key = (static_cast<std::uint64_t>(pixel_size) << 32) | c;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    rasterise(c, pixel_size, g);
    // Insert only after rasterising: make_room may clear glyphs_ on the way, and an entry added
    // earlier would be lost. The reference survives later inserts but not such a clear.
    return glyphs_.emplace(key, g).first->second;
}

void Font::rasterise(char32_t c, int pixel_size, Glyph& out) {
    const stbtt_fontinfo* info = info_.get();
    // The size is the em square in pixels, as type sizes usually are.
    const float scale = stbtt_ScaleForMappingEmToPixels(info, static_cast<float>(pixel_size));
    int index = stbtt_FindGlyphIndex(info, static_cast<int>(c));
    // Index 0 means the font has no glyph for c.
    if (index == 0) index = stbtt_FindGlyphIndex(info, 0xFFFD);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info, index, &advance, &bearing);
    // Whole pixels, so a text's letters keep the same spacing wherever it starts.
    out.advance = std::round(static_cast<float>(advance) * scale);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info, index, scale, scale, &x0, &y0, &x1, &y1);
    out.left = x0;
    // stb_truetype counts y downwards from the baseline, so a box starting at y0 = -12 gives a top
    // of 12.
    out.top = -y0;
    const int w = x1 - x0, h = y1 - y0;
    // A space has an advance but no bitmap; it takes no atlas room and leaves dirty_ alone.
    if (w <= 0 || h <= 0) return;
    make_room(w, h);
    stbtt_MakeGlyphBitmap(info, atlas_.data() + static_cast<std::ptrdiff_t>(pen_y_) * kAtlasWidth + pen_x_, w,
                          h, kAtlasWidth, scale, scale, index);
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
    // The width is fixed, so growing only appends rows and earlier glyphs keep their pixel places.
    // With a limit of 5000 the height goes 1024, 2048, 4096 and stops, as 8192 would exceed it.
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
    // Measuring goes through glyph(), so it may rasterise and even restart the atlas.
    for (std::size_t i = 0; i < text.size();) w += glyph(next_code_point(text, i), pixel_size).advance;
    return w;
}

}  // namespace td::frontend
