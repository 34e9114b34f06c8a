// Renderers: what draws an object, a mesh or a sprite, and the main colour of its material. Whether
// it draws is its enabled switch (on an active object).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace td {

class MeshRenderer : public GameComponent {
  public:
    std::string mesh;
    Color material_color = Color::white();

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("mesh", &MeshRenderer::mesh);
        c.field("material_color", &MeshRenderer::material_color);
    }

    bool visible() const { return is_active_and_enabled(); }
};

class SpriteRenderer : public GameComponent {
  public:
    std::string sprite;
    Color material_color = Color::white();

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("sprite", &SpriteRenderer::sprite);
        c.field("material_color", &SpriteRenderer::material_color);
    }

    bool visible() const { return is_active_and_enabled(); }
};

}  // namespace td
