// The view and drawing classes this module registers under their scene names: Camera,
// MeshRenderer, SpriteRenderer.
#pragma once

namespace td {

void register_render_classes();

}  // namespace td
