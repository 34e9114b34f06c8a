// PNG through stb_image and stb_image_write (Debian's libstb-dev), in both builds.
#include "frontend/image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace td::frontend {

// Moves 8-bit RGBA pictures between memory and PNG files through stb, and compares two of them
// pixel by pixel. Writing and reading report failure by throwing, while a comparison reports a
// size mismatch in its result. Pixels are packed four bytes each with no padding between rows, and
// the three functions rely on that layout.
void write_png(const std::filesystem::path& file, const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        throw std::runtime_error("cannot write " + file.string() +
                                 ": the image has no pixels or the wrong number");
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4))
        throw std::runtime_error("cannot write " + file.string());
}

Image read_png(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb convert any PNG to RGBA; channels receives the file's own count and is
    // not used. The unique_ptr frees the pixels even if the copy below throws.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(file.c_str(), &w, &h, &channels, 4),
                                                     stbi_image_free);
    if (!pixels) throw std::runtime_error("cannot read " + file.string() + ": " + stbi_failure_reason());
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(w) * h * 4);
    return image;
}

ImageDiff compare_images(const Image& expected, const Image& actual, int tolerance) {
    ImageDiff diff;
    diff.same_size = expected.width == actual.width && expected.height == actual.height;
    // The counts stay 0 here, so look at same_size before reading them as a match.
    if (!diff.same_size) return diff;
    diff.picture = expected;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const std::uint8_t* e = expected.pixel(x, y);
            const std::uint8_t* a = actual.pixel(x, y);
            int delta = 0;
            for (int c = 0; c < 4; ++c) delta = std::max(delta, std::abs(int(e[c]) - int(a[c])));
            // Taken over all pixels, including those within the tolerance.
            diff.max_delta = std::max(diff.max_delta, delta);
            std::uint8_t* out = diff.picture.pixel(x, y);
            if (delta > tolerance) {
                ++diff.differing;
                out[0] = 255, out[1] = 0, out[2] = 0, out[3] = 255;
            } else {
                // Maps 0..255 to 160..223, a pale copy on which the red stands out. out still
                // holds the expected pixel, copied above.
                for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(out[c] / 4 + 160);
                out[3] = 255;
            }
        }
    return diff;
}

}  // namespace td::frontend
