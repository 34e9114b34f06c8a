// Translate: a constant spin and drift for scene dressing (wind turbines, clouds, passing boats):
// each frame it turns by fixed angles and then moves by fixed amounts, both in its own axes.
#pragma once

#include "engine/core/component.h"
#include "game/ambient/turn_step.h"

namespace game {

class Translate : public td::GameComponent {
  public:
    float RotationSpeedX = 0.0f;  // degrees per frame about each own axis
    float RotationSpeedY = 0.0f;
    float RotationSpeedZ = 0.0f;
    float TranslationSpeedX = 0.0f;  // units per frame along each own axis
    float TranslationSpeedY = 0.0f;
    float TranslationSpeedZ = 0.0f;

    static void describe(td::ClassBuilder<Translate>& c);

    void update() override;

  private:
    ambient::TurnStep turn_;
};

}  // namespace game
