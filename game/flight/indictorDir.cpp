// indictorDir: every target is applied in turn, so the last one in the list decides the final
// orientation of the frame. The x and y Euler values are the raw quaternion components, which are
// zero for an element that only turns in its own plane; the game relies on that.
#include "game/flight/indictorDir.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

void indictorDir::describe(td::ClassBuilder<indictorDir>& c) {
    c.field("targets", &indictorDir::targets);
    c.field("player_obj", &indictorDir::player_obj);
    c.field("player", &indictorDir::player);
    c.field("angleVal", &indictorDir::angleVal);
}

void indictorDir::update() {
    if (player_obj) player = player_obj->transform().position();
    for (td::SceneObject* target : targets) {
        if (!target) continue;
        angleVal = td::angle_between(player, target->transform().forward());
        const td::Quat q = transform().rotation();
        transform().set_euler_angles({q.x, q.y, angleVal - 90.0f});
    }
}

}  // namespace game
