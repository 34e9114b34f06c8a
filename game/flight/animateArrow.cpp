// animateArrow: the swap runs as a repeating delayed call, so it keeps game time and stops in pause.
#include "game/flight/animateArrow.h"

#include "engine/core/reflection.h"
#include "engine/render/renderers.h"

namespace game {

void animateArrow::describe(td::ClassBuilder<animateArrow>& c) {
    c.field("Arrow1", &animateArrow::Arrow1);
    c.field("Arrow2", &animateArrow::Arrow2);
    c.field("isActive", &animateArrow::isActive);
    c.op<&animateArrow::animate_Arrow>("animate_Arrow");
}

void animateArrow::on_start() {
    static const td::NameId op = td::NameId::intern("animate_Arrow");
    invoke_repeating(op, kPeriod, kPeriod);
}

void animateArrow::animate_Arrow() {
    isActive = !isActive;
    if (Arrow1) Arrow1->set_enabled(isActive);
    if (Arrow2) Arrow2->set_enabled(!isActive);
}

}  // namespace game
