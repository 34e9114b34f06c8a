// AccelerometerCalibrator: publishes the device acceleration relative to a reference taken at
// start (or again on request), so a tilt reads as a change from how the device was first held.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace td {
class Input;
}

namespace game {

class AccelerometerCalibrator : public td::GameComponent {
  public:
    static td::Vec3& FirstInput;
    static td::Vec3& CalliberatedInput;

    static void describe(td::ClassBuilder<AccelerometerCalibrator>& c);

    void on_start() override;
    void update() override;
    void Calliberate();

  private:
    td::Vec3 acceleration() const;

    td::Input* input_ = nullptr;
};

}  // namespace game
