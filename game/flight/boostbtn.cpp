// boostbtn: the operation is bound to a button by name in the scene.
#include "game/flight/boostbtn.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

void boostbtn::describe(td::ClassBuilder<boostbtn>& c) {
    c.field("bustbtnFals", &boostbtn::bustbtnFals);
    c.op<&boostbtn::boodtbtntrue>("boodtbtntrue");
}

void boostbtn::boodtbtntrue() {
    if (bustbtnFals) bustbtnFals->set_active(false);
}

}  // namespace game
