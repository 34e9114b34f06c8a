// Yoke: the cockpit control column model. It eases towards the shared stick position, sliding
// along its pitch axis and rolling about its roll axis from the rest pose captured at start.
#pragma once

#include "engine/core/component.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace game {

class Yoke : public td::GameComponent {
  public:
    float MaxPitchTranslationMeters = 0.3f;
    float MaxRollDeflectionDegrees = 30.0f;
    td::Vec3 PitchAxis{0.0f, 0.3f, 0.0f};
    td::Vec3 RollAxis{0.0f, 0.0f, 1.0f};
    td::Vec3 InitialPosition;
    td::Quat InitialRotation;
    float roll = 0.0f;
    float pitch = 0.0f;

    static void describe(td::ClassBuilder<Yoke>& c);

    void on_start() override;
    void update() override;
};

}  // namespace game
