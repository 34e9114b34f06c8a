// lockRot: a component that mission scenes place on some objects but that does nothing; it exists
// so that those scenes load with it, and it leaves the objects as they are.
#pragma once

#include "engine/core/component.h"

namespace game {

class lockRot : public td::GameComponent {
  public:
    static void describe(td::ClassBuilder<lockRot>& c);
};

}  // namespace game
