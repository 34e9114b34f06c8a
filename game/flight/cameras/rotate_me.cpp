// rotate_me: the step is per frame on purpose, so the spin speed follows the frame rate.
#include "game/flight/cameras/rotate_me.h"

#include "engine/core/transform.h"

namespace game {

void rotate_me::update() {
    transform().rotate({0.0f, 0.0f, kDegreesPerFrame}, td::Space::Self);
}

}  // namespace game
