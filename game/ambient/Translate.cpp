// Translate: the move follows the turn, so a drifting object that also spins travels along its new
// heading (a boat going round in circles).
#include "game/ambient/Translate.h"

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
    transform().rotate({RotationSpeedX, RotationSpeedY, RotationSpeedZ}, td::Space::Self);
    transform().translate({TranslationSpeedX, TranslationSpeedY, TranslationSpeedZ}, td::Space::Self);
}

}  // namespace game
