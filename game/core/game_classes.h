// The one explicit list of the game's component classes, registered before any scene loads.
#pragma once

namespace game {

void register_game_classes();

}  // namespace game
