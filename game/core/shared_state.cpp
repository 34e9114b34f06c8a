// The one instance of the shared values.
#include "game/core/shared_state.h"

namespace game {

SharedState& shared() {
    static SharedState state;
    return state;
}

void reset_shared_state() {
    shared() = SharedState{};
}

}  // namespace game
