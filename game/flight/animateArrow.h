// animateArrow: two arrow meshes that take turns being shown, swapping every 0.7 s.
#pragma once

#include "engine/core/component.h"

namespace td {
class MeshRenderer;
}

namespace game {

class animateArrow : public td::GameComponent {
  public:
    td::MeshRenderer* Arrow1 = nullptr;
    td::MeshRenderer* Arrow2 = nullptr;
    bool isActive = true;

    static constexpr float kPeriod = 0.7f;

    static void describe(td::ClassBuilder<animateArrow>& c);

    void on_start() override;
    void animate_Arrow();
};

}  // namespace game
