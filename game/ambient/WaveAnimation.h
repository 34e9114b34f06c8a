// WaveAnimation: marks a water surface whose waves the renderer may animate; the game logic gives
// it no behaviour.
#pragma once

#include "engine/core/component.h"

namespace game {

class WaveAnimation : public td::GameComponent {};

}  // namespace game
