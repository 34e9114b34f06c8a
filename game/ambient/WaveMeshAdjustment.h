// WaveMeshAdjustment: marks a water mesh that the renderer may fit to the waves; the game logic
// gives it no behaviour.
#pragma once

#include "engine/core/component.h"

namespace game {

class WaveMeshAdjustment : public td::GameComponent {};

}  // namespace game
