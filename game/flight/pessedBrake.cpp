// pessedBrake: the operations the brake button's pointer bindings name.
#include "game/flight/pessedBrake.h"

#include "engine/core/reflection.h"

namespace game {

void pessedBrake::describe(td::ClassBuilder<pessedBrake>& c) {
    c.field("buttonHold", &pessedBrake::buttonHold);
    c.op<&pessedBrake::pressed>("pressed");
    c.op<&pessedBrake::notpressed>("notpressed");
}

}  // namespace game
