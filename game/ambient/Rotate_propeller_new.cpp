// Rotate_propeller_new: per-frame steps, like every ambient turner.
#include "game/ambient/Rotate_propeller_new.h"

#include "engine/core/reflection.h"

namespace game {

void Rotate_propeller_new::describe(td::ClassBuilder<Rotate_propeller_new>& c) {
    c.field("speed_Rot", &Rotate_propeller_new::speed_Rot);
    c.field("x", &Rotate_propeller_new::x);
    c.field("y", &Rotate_propeller_new::y);
    c.field("z", &Rotate_propeller_new::z);
}

void Rotate_propeller_new::on_start() {
    ambient::clear_crash(engine());
}

void Rotate_propeller_new::update() {
    // Nothing latches here: the rotor holds its angle while the stored flag is non-zero and turns
    // on from there once it reads 0 again.
    if (crash_.crashed(engine())) return;
    // With y and z both set and speed_Rot 10 the step is {0, 10, 0}; with none set the object
    // keeps still.
    if (x)
        turn_.apply(transform(), {speed_Rot, 0.0f, 0.0f});
    else if (y)
        turn_.apply(transform(), {0.0f, speed_Rot, 0.0f});
    else if (z)
        turn_.apply(transform(), {0.0f, 0.0f, speed_Rot});
}

}  // namespace game
