// RotateProperller: the step is per frame on purpose, so the visible speed follows the frame rate.
#include "game/ambient/RotateProperller.h"

#include "engine/core/reflection.h"

namespace game {

void RotateProperller::describe(td::ClassBuilder<RotateProperller>& c) {
    c.field("speed", &RotateProperller::speed);
}

void RotateProperller::on_start() {
    ambient::clear_crash(engine());
}

void RotateProperller::update() {
    if (crash_.crashed(engine())) return;
    turn_.apply(transform(), {0.0f, 0.0f, speed});
}

}  // namespace game
