// The look table's pictures (an image look's "art") packed side by side into one RGBA texture when
// the looks are read, so the canvas still draws in a single call. Each look with art knows its
// place by the look's position in the table: drawing looks nothing up by name.
#pragma once

#include <vector>

#include "frontend/image.h"

namespace td::frontend {

class LookTable;
struct ImageLook;

struct ArtPlace {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas pixels, row 0 at the top
    int width = 0, height = 0;             // of the picture
};

class ArtAtlas {
  public:
    static constexpr int kWidth = 1024;

    ArtAtlas() = default;
    // Reads every picture the table's images name; throws LookError naming the look and the file.
    static ArtAtlas load(const LookTable& table);

    // The place of `look`'s picture, or null (no art, or a look not in the table it was loaded from).
    const ArtPlace* place(const LookTable& table, const ImageLook& look) const;
    // kWidth wide; empty when no look has art.
    const Image& pixels() const { return pixels_; }

  private:
    std::vector<ArtPlace> places_;  // by image look index; width 0: none
    Image pixels_;
};

}  // namespace td::frontend
