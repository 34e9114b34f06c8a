// PNG through libpng's simplified API.
#include "frontend/image.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace td::frontend {

// Moves RGBA pictures between memory and PNG files and compares two of them pixel by pixel. Both
// directions use 8-bit RGBA with a row stride of 0, which tells libpng that the rows are tightly
// packed from the top, matching Image's layout. File errors are thrown, while a size mismatch in a
// comparison is reported in the result.
void write_png(const std::filesystem::path& file, const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, file.c_str(), 0, image.rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + file.string() + ": " + png.message);
}

Image read_png(const std::filesystem::path& file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str()))
        throw std::runtime_error("cannot read " + file.string() + ": " + png.message);
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // PNG_IMAGE_SIZE depends on the format as well as the size, so the format must be set before
    // this.
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr))
        throw std::runtime_error("cannot read " + file.string() + ": " + png.message);
    return image;
}

ImageDiff compare_images(const Image& expected, const Image& actual, int tolerance) {
    ImageDiff diff;
    diff.same_size = expected.width == actual.width && expected.height == actual.height;
    // With different sizes there are no matching pixels to compare, so the picture stays empty and
    // the counts stay zero.
    if (!diff.same_size) return diff;
    diff.picture = expected;
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            const std::uint8_t* e = expected.pixel(x, y);
            const std::uint8_t* a = actual.pixel(x, y);
            int delta = 0;
            // A pixel's difference is that of its worst channel, alpha included.
            for (int c = 0; c < 4; ++c) delta = std::max(delta, std::abs(int(e[c]) - int(a[c])));
            diff.max_delta = std::max(diff.max_delta, delta);
            std::uint8_t* out = diff.picture.pixel(x, y);
            // A difference equal to the tolerance passes.
            if (delta > tolerance) {
                ++diff.differing;
                out[0] = 255, out[1] = 0, out[2] = 0, out[3] = 255;
            } else {
                // Squeezes each channel into 160..223 (0 gives 160, 255 gives 63 + 160), so the
                // red marks stand out.
                for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(out[c] / 4 + 160);
                out[3] = 255;
            }
        }
    return diff;
}

}  // namespace td::frontend
