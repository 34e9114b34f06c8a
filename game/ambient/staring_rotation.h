// staring_rotation: steers its object like a toy from the joystick's shared position when an
// animation or interface event calls staring_movement; on its own it does nothing.
#pragma once

#include "engine/core/component.h"

namespace game {

class staring_rotation : public td::GameComponent {
  public:
    static void describe(td::ClassBuilder<staring_rotation>& c);

    // Turns about the own z axis by minus the stick's x degrees, then moves along the own z axis by
    // the stick's y units.
    void staring_movement();
};

}  // namespace game
