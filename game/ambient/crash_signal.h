// The propellers' crash signal: the stored "Failed" flag, so that a crash written anywhere stops
// every propeller at once.
#pragma once

#include <cstdint>

#include "engine/runtime/engine.h"
#include "game/core/keys.h"

namespace game::ambient {

// Keeps the flag it last read and reads the store again only when the store has changed since,
// so a propeller's frame costs one compare instead of a lookup by key.
class CrashSignal {
  public:
    bool crashed(td::Engine& engine) {
        const td::SettingsStore& store = engine.store();
        if (store.revision() != seen_revision_) {
            seen_revision_ = store.revision();
            crashed_ = store.get_int(keys::Failed) != 0;
        }
        return crashed_;
    }

  private:
    std::uint64_t seen_revision_ = 0;  // revisions start at 1
    bool crashed_ = false;
};

// A propeller coming to life means a fresh flight: it clears the flag for everyone.
inline void clear_crash(td::Engine& engine) {
    engine.store().set_int(keys::Failed, 0);
}

}  // namespace game::ambient
