// lockRot: no fields and no operations to describe.
#include "game/flight/lockRot.h"

namespace game {

void lockRot::describe(td::ClassBuilder<lockRot>&) {}

}  // namespace game
