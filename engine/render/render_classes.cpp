// Registration of the view and drawing classes.
#include "engine/render/render_classes.h"

#include "engine/core/reflection.h"
#include "engine/render/camera.h"
#include "engine/render/renderers.h"

namespace td {

void register_render_classes() {
    auto& r = ClassRegistry::global();
    r.add<Camera>("Camera");
    r.add<MeshRenderer>("MeshRenderer");
    r.add<SpriteRenderer>("SpriteRenderer");
    r.add<Atmosphere>("Atmosphere");
    r.add<TerrainRenderer>("TerrainRenderer");
}

}  // namespace td
