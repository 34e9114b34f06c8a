// Packing the looks' pictures in shelves.
#include "frontend/art_atlas.h"

#include "frontend/looks.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace td::frontend {

// Reads the distinct picture files the image looks name, packs them in rows into one RGBA texture,
// and keeps for each look the spot its picture took. The pictures are gone over three times, to
// read, to place and to copy, since the texture's height is known only once the last one has its
// place. Afterwards place() finds a look's spot from its address in the table, so it needs the
// same table that load() was given.
ArtAtlas ArtAtlas::load(const LookTable& table) {
    ArtAtlas atlas;
    const auto& looks = table.images();
    atlas.places_.resize(looks.size());
    // Each file once, however many looks share it.
    std::map<std::string, Image> files;
    for (const ImageLook& look : looks) {
        if (look.art.empty() || files.count(look.art)) continue;
        const std::filesystem::path file = table.folder() / look.art;
        try {
            Image img = read_png(file);
            if (img.width > kWidth)
                throw std::runtime_error("wider than " + std::to_string(kWidth) + " pixels");
            files.emplace(look.art, std::move(img));
        } catch (const std::runtime_error& e) {
            throw LookError("image look \"" + look.name + "\": art " + file.string() + ": " + e.what());
        }
    }
    if (files.empty()) return atlas;
    // Shelves, tallest pictures first; a pixel of clear space around each so filtering stays inside.
    std::vector<std::pair<const std::string*, const Image*>> order;
    for (const auto& [name, img] : files) order.emplace_back(&name, &img);
    // A stable sort over the map's name order: pictures of equal height stay sorted by name, so
    // the same files give the same texture.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second->height > b.second->height; });
    std::map<std::string, ArtPlace> placed;
    int x = 1, y = 1, shelf = 0;
    for (const auto& [name, img] : order) {
        if (x + img->width + 1 > kWidth) {
            x = 1;
            // A shelf at y 1 whose tallest picture is 30 high fills rows 1 to 30, and the next
            // starts at 33 with two clear rows between.
            y += shelf + 2;
            shelf = 0;
        }
        ArtPlace p;
        p.u0 = static_cast<float>(x);
        p.v0 = static_cast<float>(y);
        p.u1 = static_cast<float>(x + img->width);
        p.v1 = static_cast<float>(y + img->height);
        p.width = img->width;
        p.height = img->height;
        placed[*name] = p;
        x += img->width + 2;
        shelf = std::max(shelf, img->height);
    }
    Image& out = atlas.pixels_;
    out.width = kWidth;
    // The height doubles until it holds the last shelf and a clear row: y 33 with a shelf of 20
    // needs 54 and gets 64.
    out.height = 1;
    while (out.height < y + shelf + 1) out.height *= 2;
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    for (const auto& [name, img] : order) {
        const ArtPlace& p = placed[*name];
        for (int row = 0; row < img->height; ++row)
            std::memcpy(out.pixel(static_cast<int>(p.u0), static_cast<int>(p.v0) + row), img->pixel(0, row),
                        static_cast<std::size_t>(img->width) * 4);
    }
    // Looks without art keep the default place of width 0, which place() reports as null.
    for (std::size_t i = 0; i < looks.size(); ++i)
        if (!looks[i].art.empty()) atlas.places_[i] = placed[looks[i].art];
    return atlas;
}

const ArtPlace* ArtAtlas::place(const LookTable& table, const ImageLook& look) const {
    const auto& looks = table.images();
    // std::less orders pointers into unrelated arrays too, where a bare < promises nothing, so a
    // look from elsewhere can be asked about.
    const std::less<const ImageLook*> before;
    if (looks.empty() || before(&look, looks.data()) || !before(&look, looks.data() + looks.size()))
        return nullptr;
    const ArtPlace& p = places_[static_cast<std::size_t>(&look - looks.data())];
    return p.width > 0 ? &p : nullptr;
}

}  // namespace td::frontend
