// followLines: a marker component that mission scenes attach to their route-line objects. It has
// no fields and no behaviour.
#pragma once

#include "engine/core/component.h"

namespace game {

class followLines : public td::GameComponent {};

}  // namespace game
