// The propellers' crash signal: the stored "Failed" flag, read straight from the settings store
// every frame so that a crash written anywhere stops every propeller at once.
#pragma once

#include "engine/runtime/engine.h"
#include "game/core/keys.h"

namespace game::ambient {

inline bool crashed(td::Engine& engine) {
    return engine.store().get_int(keys::Failed) != 0;
}

// A propeller coming to life means a fresh flight: it clears the flag for everyone.
inline void clear_crash(td::Engine& engine) {
    engine.store().set_int(keys::Failed, 0);
}

}  // namespace game::ambient
