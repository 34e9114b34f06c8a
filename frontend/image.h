// RGBA images in memory, written to and read from PNG files, and compared with a tolerance, for
// screenshots and golden-frame tests. Row 0 is the top of the picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace td::frontend {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4

    std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* pixel(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// Throws std::runtime_error naming the file on failure.
void write_png(const std::filesystem::path& file, const Image& image);
Image read_png(const std::filesystem::path& file);

struct ImageDiff {
    bool same_size = false;
    int differing = 0;  // pixels where some channel differs by more than the tolerance
    int max_delta = 0;  // the largest channel difference seen
    Image picture;      // differing pixels red over a faded copy of the expected image
};

ImageDiff compare_images(const Image& expected, const Image& actual, int tolerance);

}  // namespace td::frontend
