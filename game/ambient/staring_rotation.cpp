// staring_rotation: reads the joystick only through its shared position.
#include "game/ambient/staring_rotation.h"

#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "game/flight/Aircraft_Handle.h"

namespace game {

void staring_rotation::describe(td::ClassBuilder<staring_rotation>& c) {
    c.op<&staring_rotation::staring_movement>("staring_movement");
}

void staring_rotation::staring_movement() {
    // One call with the stick at {2, 3} turns by -2 degrees and moves 3 units, whatever the frame
    // time. Turning about z leaves the z axis in place, so the turn does not bend the move.
    const td::Vec2 stick = Aircraft_Handle::position;
    transform().rotate({0.0f, 0.0f, -stick.x}, td::Space::Self);
    transform().translate({0.0f, 0.0f, stick.y}, td::Space::Self);
}

}  // namespace game
