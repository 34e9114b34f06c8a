// boostbtn: the boost button's handler; pressing it hides the object it names.
#pragma once

#include "engine/core/component.h"

namespace game {

class boostbtn : public td::GameComponent {
  public:
    td::SceneObject* bustbtnFals = nullptr;

    static void describe(td::ClassBuilder<boostbtn>& c);

    void boodtbtntrue();
};

}  // namespace game
