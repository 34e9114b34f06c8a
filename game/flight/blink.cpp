// blink: delayed calls keep coming while the object is hidden, so the toggle checks the object
// itself; a hidden blinker keeps the visibility it had.
#include "game/flight/blink.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderers.h"

namespace game {

void blink::describe(td::ClassBuilder<blink>& c) {
    c.field("sp", &blink::sp);
    c.op<&blink::blinking>("blinking");
}

void blink::on_start() {
    static const td::NameId op = td::NameId::intern("blinking");
    sp = get_component<td::SpriteRenderer>();
    invoke_repeating(op, kPeriod, kPeriod);
}

void blink::blinking() {
    if (!object().active_in_hierarchy() || !sp) return;
    sp->set_enabled(!sp->enabled());
}

}  // namespace game
