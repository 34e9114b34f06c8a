// destroy_this: counting, revealing and tinting a passed checkpoint sprite.
#include "game/mission/destroy_this.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/physics/collider.h"
#include "engine/render/renderers.h"
#include "game/audio/PlaySound.h"
#include "game/core/shared_state.h"
#include "game/mission/Follow_Checkpoints.h"

namespace game {

namespace {
// Reacts to the first trigger contact by a player-tagged object, applying the count, the colour
// and the sound in that same call while the removal waits on a timer. The timer runs
// destroy_this_obj(), and on_destroy() then has the checkpoint list forget the object.
constexpr td::Color kPassedColor{0.0f, 1.0f, 0.0f, 1.0f};
}

void destroy_this::on_trigger_enter(td::Collider& other) {
    if (!play_once || !other.object().compare_tag(kPlayerTag)) return;
    // Cleared first, so another player collider entering during the 0.1 s before removal cannot
    // count again.
    play_once = false;
    static const td::NameId remove_op = td::NameId::intern("destroy_this_obj");
    // The name must match the one registered in describe().
    invoke(remove_op, kRemoveDelay);

    if (auto* checkpoints = Follow_Checkpoints::Chk_instance) checkpoints->activate_checkpoint(this_number);
    ++shared().game_manager.sprite_obj_count;

    if (auto* box = get_component<td::BoxCollider>()) box->set_enabled(false);
    if (auto* mesh = get_component<td::MeshRenderer>()) mesh->material_color = kPassedColor;
    if (auto* sprite = get_component<td::SpriteRenderer>()) sprite->material_color = kPassedColor;
    if (auto* sound = PlaySound::instance) sound->PlayCollectSound();
}

void destroy_this::destroy_this_obj() {
    play_once = true;
    world().destroy(object());
}

void destroy_this::on_destroy() {
    if (auto* checkpoints = Follow_Checkpoints::Chk_instance) checkpoints->forget(object());
}

}  // namespace game
