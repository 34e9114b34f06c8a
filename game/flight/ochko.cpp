// ochko: the payment goes through the mission manager, which adds the coins and stores them.
#include "game/flight/ochko.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/audio/PlaySound.h"
#include "game/mission/Game_Manager.h"

namespace game {

void ochko::describe(td::ClassBuilder<ochko>& c) {
    c.field("circle", &ochko::circle);
}

void ochko::on_trigger_enter(td::Collider& other) {
    if (!other.object().compare_tag(kPlayerTag)) return;
    if (circle) circle->set_active(false);
    if (Game_Manager::instance) Game_Manager::instance->circle_Reward_enterr();
    if (PlaySound::instance) PlaySound::instance->PlayButtonSound();
}

}  // namespace game
