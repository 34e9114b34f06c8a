// Pictures of the scene's own models on the canvas: an image look that names a model ("model":
// "Store/Showcase/Aircraft3") draws the meshes under that object as a small flat-shaded view from
// the front right and a little above, fitted into the image's rectangle. So a card shows the very
// aircraft the showcase turns, whatever its parts are, with no picture file to keep in step.
//
// A path ending in '*' ("Store/Showcase/Aircraft*") names every object under the parent whose name
// starts so; the picture shows the first of them that is active (the aircraft now chosen). A plain
// path is pictured whether or not its object is active, so the cards of aircraft not on show still
// have their picture.
//
// The views are worked out when the scene's objects change (a load, a spawn), from the models as
// they stand then; a frame only maps the prepared shapes into its rectangle.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"

namespace td {
class World;
class SceneObject;
}  // namespace td

namespace td::frontend {

class LookCache;
struct ImageLook;

// One shape of a picture, in model units seen from the picture's view (x right, y up), the
// picture's bounding box centred on the origin.
struct PictureShape {
    Vec2 corner[4];
    Color color;
    float depth = 0.0f;
    // 0: a filled polygon (a triangle has its last corner twice). Otherwise an ellipse filling the
    // parallelogram, its corners the images of a circle's square: this is the circle's radius in
    // model units along the ellipse's narrowest side, for the edge's smoothing.
    float round = 0.0f;
};

struct ModelPicture {
    struct Candidate {
        const SceneObject* root = nullptr;
        std::uint32_t first = 0, count = 0;  // its shapes in `shapes`
        Vec2 size;                           // of its bounding box
    };
    std::vector<Candidate> candidates;
    std::vector<PictureShape> shapes;  // far ones first

    // The candidate to draw now, or null.
    const Candidate* shown() const;
};

class ModelPictures {
  public:
    // Works the pictures out again when the world's components changed since the last call.
    void prepare(const World& world, const LookCache& looks);
    // The picture of `look`, or null when it names no model (or the model is not in the scene).
    const ModelPicture* find(const ImageLook& look) const;
    // Forgets the pictures (their objects go with a scene).
    void clear() {
        pictures_.clear();
        components_seen_ = ~std::uint64_t{0};
    }

  private:
    void build(const World& world, const LookCache& looks);
    void add_model(const SceneObject& root, const LookCache& looks, ModelPicture& picture);

    std::unordered_map<const ImageLook*, ModelPicture> pictures_;
    std::uint64_t components_seen_ = ~std::uint64_t{0};
    std::vector<const SceneObject*> walk_;
};

}  // namespace td::frontend
