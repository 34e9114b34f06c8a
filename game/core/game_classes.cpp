// Registers every game component class with the engine's registry, by its scene name.
#include "game/core/game_classes.h"

#include "engine/core/reflection.h"

namespace game {

void register_game_classes() {
    // The game's classes join this list as they are written.
}

}  // namespace game
