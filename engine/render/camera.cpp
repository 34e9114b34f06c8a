// Finding the main camera: a depth-first walk of the active part of the scene.
#include "engine/render/camera.h"

#include "engine/core/world.h"

namespace td {
namespace {

Camera* search(const SceneObject& o) {
    if (!o.active_in_hierarchy() || o.destroyed()) return nullptr;
    if (o.compare_tag(Camera::kMainTag))
        for (auto& c : o.components())
            if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->is_active_and_enabled()) return cam;
    for (const SceneObject* child : o.children())
        if (Camera* found = search(*child)) return found;
    return nullptr;
}

}  // namespace

Camera* Camera::main(const World& world) {
    for (const SceneObject* root : world.roots())
        if (Camera* found = search(*root)) return found;
    return nullptr;
}

}  // namespace td
