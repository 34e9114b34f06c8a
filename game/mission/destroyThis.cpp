// destroyThis: a delayed self-destroy.
#include "game/mission/destroyThis.h"

#include "engine/core/world.h"

namespace game {

void destroyThis::on_start() {
    invoke("destroyMe", kLifetime);
}

void destroyThis::destroyMe() {
    world().destroy(object());
}

}  // namespace game
