// Font: glyphs rasterised by stb_truetype (Debian's libstb-dev; the desktop and the browser build
// draw the same glyphs) into one single-channel atlas, on first use of each glyph at
// each pixel size, so steady frames that show the same texts rasterise and allocate nothing.
// Texts are UTF-8; a byte sequence that is not UTF-8 shows as U+FFFD.
//
// The atlas is kAtlasWidth pixels wide and grows taller (doubling) when a glyph no longer fits, up to
// the tallest texture the renderer can hold; past that it is emptied and refilled with the glyphs
// asked for from then on (generation() counts those restarts, so a caller that holds atlas places
// from before one knows to ask again).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct stbtt_fontinfo;

namespace td::frontend {

// Decodes the code point at `i` and moves `i` past it.
char32_t next_code_point(std::string_view text, std::size_t& i);

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // the bitmap's place in the atlas, pixels
    int width = 0, height = 0;             // bitmap size, pixels
    int left = 0, top = 0;                 // bearing from the pen position (top is up)
    float advance = 0;                     // pixels
};

class Font {
  public:
    static constexpr int kAtlasWidth = 1024;
    static constexpr int kInitialAtlasHeight = 1024;

    // Throws std::runtime_error with a one-line message when the file cannot be opened as a font.
    explicit Font(const std::filesystem::path& file);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    // The glyph of `c` at `pixel_size` (clamped to 6..128), rasterised when first asked for.
    const Glyph& glyph(char32_t c, int pixel_size);
    float line_height(int pixel_size) const { return static_cast<float>(pixel_size) * 1.2f; }
    float ascender(int pixel_size) const { return static_cast<float>(pixel_size) * 0.78f; }
    float text_width(std::string_view text, int pixel_size);

    // Rows of kAtlasWidth bytes, atlas_height() of them.
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }
    int atlas_height() const { return atlas_height_; }
    // The tallest the atlas may grow (at least kInitialAtlasHeight): the renderer's texture limit.
    void set_max_atlas_height(int pixels);
    std::uint64_t generation() const { return generation_; }
    // Whether glyphs were added since the last call (the atlas needs uploading again).
    bool take_dirty() {
        const bool d = dirty_;
        dirty_ = false;
        return d;
    }
    std::size_t glyph_count() const { return glyphs_.size(); }

  private:
    void rasterise(char32_t c, int pixel_size, Glyph& out);

    // DejaVu Sans is 0.7 MB; nothing a font would need comes near this.
    static constexpr std::uintmax_t kMaxFontFileBytes = std::uintmax_t{64} << 20;
    std::string data_;  // the font file, which the rasteriser reads in place
    std::unique_ptr<stbtt_fontinfo> info_;
    std::vector<std::uint8_t> atlas_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    // Makes room for a bitmap of w x h at the pen: a new row, a taller atlas, or an empty one.
    void make_room(int w, int h);

    int pen_x_ = 1, pen_y_ = 1, row_height_ = 0;
    int atlas_height_ = kInitialAtlasHeight;
    int max_atlas_height_ = 16384;
    std::uint64_t generation_ = 0;
    bool dirty_ = true;
};

}  // namespace td::frontend
