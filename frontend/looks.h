// Looks: what the names in scene data look like on screen, read from content/looks.json when the
// renderer starts. A mesh name (MeshRenderer::mesh) gives a primitive shape, a colour and a shading;
// an image name (Image::texture, the immediate-mode list's textures) gives a fill colour, a corner
// radius, an optional glyph and, for gauges, how much of the rectangle is filled over a track.
//
// Names are matched exactly, so two names never share a look by accident. A name the table lacks
// still draws: a mesh as a plain white box, an image as a translucent tile whose hue comes from its
// name. Every name the shipped content uses is in the table (a test holds the two together).
//
//   { "meshes": [ { "name": "water", "primitive": "box", "shade": "water", "color": [0.12, 0.38, 0.62] },
//                 { "name": "ring", "primitive": "ring", "shade": "glow", "color": [...], "size": 14 },
//                 { "name": "runway", "primitive": "plane", "color": [...], "markings": "runway" } ],
//     "images": [ { "name": "button", "color": [0.17, 0.42, 0.72, 0.92], "radius": 0.25 },
//                 { "name": "fuel_5", "color": [...], "fill": 0.4545, "track": [0.08, 0.08, 0.1, 0.7] } ] }
//
// Mesh fields: primitive (box sphere capsule cylinder plane ring disc quad bird mound cone prism),
// shade (lit, water, billboard: a camera-facing ring, glow: unlit, shadow: a soft blob laid on
// whatever solid lies straight below the object's parent, see shadow.h), color (3 or 4 channels in
// [0, 1]), size (the shape's extent without a box collider, 1), markings (paint on a flat shape:
// "runway" for edge and centre lines, threshold bars and touchdown zones, "pad" for a helipad's
// border, circle and H). Image fields: color, radius (of the short side, 0 to 0.5), corner (a radius
// in reference pixels, so that panels of every size share one), model (the path of a scene object
// drawn on it, frontend/model_picture.h) and model_box (the part of the rectangle it fills: left,
// bottom, right, top, each 0 to 1), icon (UTF-8 text drawn on it), title (the icon is a title line
// across a full-screen picture), thickness (of the height drawn, a needle is a thin bar), fill (of the
// width drawn, 0 to 1), track (drawn at full width beneath the fill), art (a PNG under the look file's
// folder, drawn over the shape keeping its proportions; without a "color" the shape is not drawn),
// art_color (its tint, white), art_scale (of the rectangle it fits in, 1). A mesh's target (1 or
// more) marks a place the player flies to: the HUD points at the lowest-numbered targets shown.
// Unknown fields are errors.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "frontend/art_atlas.h"
#include "frontend/primitives.h"

namespace td {
class World;
class SceneObject;
}  // namespace td

namespace td::frontend {

// A bad look file or entry; the message names the file and the entry.
class LookError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// In the order of the renderer's scene shadings (shaders.h).
enum class Shade : std::uint8_t { Lit = 0, Water = 1, Billboard = 2, Glow = 3, Shadow = 4 };
enum class Markings : std::uint8_t { None, Runway, Pad };

struct MeshLook {
    std::string name;
    Primitive primitive = Primitive::Box;
    Color color = Color::white();
    Shade shade = Shade::Lit;
    float size = 1.0f;
    Markings markings = Markings::None;
    int target = 0;
};

struct ImageLook {
    std::string name;
    Color color = Color::white();
    float radius = 0.0f;
    float corner = 0.0f;  // reference pixels, whatever the size: when set, instead of radius
    std::string icon;
    std::string model;  // the path of a scene object pictured on it (model_picture.h)
    Rect model_box{0.08f, 0.08f, 0.84f, 0.84f};  // where in the rectangle, as parts of it
    bool title = false;
    float thickness = 1.0f;
    float fill = 1.0f;
    bool has_track = false;
    Color track = Color::clear();
    bool shape = true;  // the coloured rectangle is drawn
    std::string art;    // a picture file, relative to the look file's folder
    Color art_color = Color::white();
    float art_scale = 1.0f;
};

class LookTable {
  public:
    // Reads a look file; throws LookError.
    static LookTable load(const std::filesystem::path& file);
    // The same for a document in memory; `label` names it in messages.
    static LookTable from_json_text(std::string_view text, const std::string& label);
    // content/looks.json under a content folder.
    static std::filesystem::path file_in(const std::filesystem::path& content_dir) {
        return content_dir / "looks.json";
    }

    // The look of exactly this name, or null.
    const MeshLook* mesh(std::string_view name) const;
    const ImageLook* image(std::string_view name) const;
    const std::vector<MeshLook>& meshes() const { return meshes_; }
    const std::vector<ImageLook>& images() const { return images_; }
    // The folder art paths are relative to: the look file's (empty for a document in memory).
    const std::filesystem::path& folder() const { return folder_; }

  private:
    static LookTable from_json(const nlohmann::json& doc, const std::string& label);

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Index = std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>>;

    std::vector<MeshLook> meshes_;
    std::vector<ImageLook> images_;
    Index mesh_index_, image_index_;
    std::filesystem::path folder_;
};

// What a frame draws with: the table's looks, found once per name and then remembered by where the
// name is stored, so a steady frame only checks that the name there is still the same. The names of
// every mesh and image in the world are found whenever objects or components were added (a scene
// load, a spawn), so a steady frame neither looks up nor allocates even when a picture first shows.
class LookCache {
  public:
    // Reads the table's art too (throws LookError).
    explicit LookCache(LookTable table);

    // Call before each frame's drawing.
    void prepare(const World& world);
    const MeshLook& mesh(std::string_view name);
    const ImageLook& image(std::string_view name);
    // Forgets what was remembered (the names' storage goes with a scene).
    void clear();
    const LookTable& table() const { return table_; }
    // Where `look`'s picture is in the art atlas, or null.
    const ArtPlace* art(const ImageLook& look) const { return art_.place(table_, look); }
    const ArtAtlas& art_atlas() const { return art_; }

  private:
    template <class Look>
    struct Seen {
        std::string name;
        const Look* look = nullptr;
    };
    template <class Look, class Find>
    const Look& remembered(std::unordered_map<const char*, Seen<Look>>& seen, std::string_view name,
                           Find&& find);

    LookTable table_;
    ArtAtlas art_;
    std::uint64_t components_seen_ = 0;
    std::vector<const SceneObject*> walk_;
    std::unordered_map<const char*, Seen<MeshLook>> meshes_;
    std::unordered_map<const char*, Seen<ImageLook>> images_;
    // Looks made up for names the table lacks; a node map, so the looks stay where they are.
    std::unordered_map<std::string, ImageLook> made_up_;
};

}  // namespace td::frontend
