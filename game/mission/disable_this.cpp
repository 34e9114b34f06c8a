// disable_this: each showing starts a fresh wait; hiding by any means cancels it.
#include "game/mission/disable_this.h"

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"

namespace game {

void disable_this::on_enable() {
    input_ = engine().system<td::Input>();
    start_routine(disable_obj());
}

td::Routine disable_this::disable_obj() {
    co_await td::seconds(kShowTime);
    is_active = true;
}

void disable_this::update() {
    if (input_ && input_->back_key_down()) is_active = true;
    if (is_active) object().set_active(false);
}

void disable_this::on_disable() {
    stop_all_routines();
    is_active = false;
}

}  // namespace game
