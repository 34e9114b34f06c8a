// ParrotWaypoints: a marker component that mission scenes attach to waypoint objects. It has no
// fields and no behaviour.
#pragma once

#include "engine/core/component.h"

namespace game {

class ParrotWaypoints : public td::GameComponent {};

}  // namespace game
