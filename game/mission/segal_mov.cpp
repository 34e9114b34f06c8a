// segal_mov: target choice on start and the straight flight towards it.
#include "game/mission/segal_mov.h"

#include "engine/core/scene_object.h"
#include "engine/math/vec.h"
#include "engine/runtime/engine.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"

namespace game {

void segal_mov::on_start() {
    const int n = shared().store.plane_number;
    // An aircraft number without an entry keeps the target the scene set, if any.
    if (n >= 0 && n < kAircraftCount && static_cast<std::size_t>(n) < target_obj.size())
        target = target_obj[static_cast<std::size_t>(n)];
    mov = engine().store().get_int(keys::health_Index) > 0;
}

void segal_mov::update() {
    if (!mov || !target) return;
    auto& t = transform();
    t.set_position(
        td::move_towards(t.position(), target->transform().position(), kSpeed * engine().time().delta_time));
}

}  // namespace game
