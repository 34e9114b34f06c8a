// Translate: the move follows the turn, so a drifting object that also spins travels along its new
// heading (a boat going round in circles).
#include "game/ambient/Translate.h"

#include "engine/core/reflection.h"
#include "engine/core/transform.h"

namespace game {

void Translate::describe(td::ClassBuilder<Translate>& c) {
    c.field("RotationSpeedX", &Translate::RotationSpeedX);
    c.field("RotationSpeedY", &Translate::RotationSpeedY);
    c.field("RotationSpeedZ", &Translate::RotationSpeedZ);
    c.field("TranslationSpeedX", &Translate::TranslationSpeedX);
    c.field("TranslationSpeedY", &Translate::TranslationSpeedY);
    c.field("TranslationSpeedZ", &Translate::TranslationSpeedZ);
}

void Translate::update() {
    td::Transform& tr = transform();
    turn_.apply(tr, {RotationSpeedX, RotationSpeedY, RotationSpeedZ});
    // A zero move is skipped: under a parent, moving by nothing would still send the position
    // through the parent's inverse and back, wearing its last bits away frame after frame.
    const td::Vec3 move{TranslationSpeedX, TranslationSpeedY, TranslationSpeedZ};
    if (move.x != 0.0f || move.y != 0.0f || move.z != 0.0f) tr.translate(move, td::Space::Self);
}

}  // namespace game
