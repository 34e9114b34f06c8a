// CockpitCam: keeps its camera's field of view inside [MinFOV, MaxFOV] every frame.
#pragma once

#include "engine/core/component.h"

namespace td {
class Camera;
}

namespace game {

class CockpitCam : public td::GameComponent {
  public:
    float MinFOV = 0.0f;
    float MaxFOV = 0.0f;

    static void describe(td::ClassBuilder<CockpitCam>& c);

    void on_start() override;
    void update() override;

  private:
    td::ComponentHandle camera_;
};

}  // namespace game
