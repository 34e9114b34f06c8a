// AccelerometerCalibrator: the reference and the calibrated value are class-wide, so any component
// can read the tilt without holding the calibrator.
#include "game/flight/cameras/AccelerometerCalibrator.h"

#include "engine/core/reflection.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "game/core/shared_state.h"

namespace game {

// Both vectors live in the shared state, and these references are bound to it during static
// initialisation, so shared() must be usable that early. Start samples the reference, and each
// update publishes the current reading minus that reference.
td::Vec3& AccelerometerCalibrator::FirstInput = shared().accelerometer.FirstInput;
td::Vec3& AccelerometerCalibrator::CalliberatedInput = shared().accelerometer.CalliberatedInput;

void AccelerometerCalibrator::describe(td::ClassBuilder<AccelerometerCalibrator>& c) {
    c.static_field("FirstInput", &AccelerometerCalibrator::FirstInput);
    c.static_field("CalliberatedInput", &AccelerometerCalibrator::CalliberatedInput);
    c.op<&AccelerometerCalibrator::Calliberate>("Calliberate");
}

td::Vec3 AccelerometerCalibrator::acceleration() const {
    return input_ ? input_->acceleration() : td::Vec3{};
}

void AccelerometerCalibrator::on_start() {
    input_ = engine().system<td::Input>();
    FirstInput = acceleration();
}

void AccelerometerCalibrator::update() {
    // A reference x of 0.2 and a reading of 0.5 publish 0.3.
    CalliberatedInput = acceleration() - FirstInput;
}

void AccelerometerCalibrator::Calliberate() {
    // Only the reference changes here; CalliberatedInput keeps its old value until the next
    // update.
    FirstInput = acceleration();
}

}  // namespace game
