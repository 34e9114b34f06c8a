// rotate_me: spins its object about its own z axis by a fixed 5 degrees each frame, whatever the
// frame time.
#pragma once

#include "engine/core/component.h"

namespace game {

class rotate_me : public td::GameComponent {
  public:
    static constexpr float kDegreesPerFrame = -5.0f;

    void update() override;
};

}  // namespace game
