// FloatScript: the sway adds to the current pose every frame rather than setting it from the start
// pose, so its size follows the frame rate, and while the game is paused the same amount keeps being
// added; both are kept as the game has always shown them.
#include "game/ambient/FloatScript.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/runtime/engine.h"

namespace game {

void FloatScript::describe(td::ClassBuilder<FloatScript>& c) {
    c.field("frequMin", &FloatScript::frequMin);
    c.field("frequMax", &FloatScript::frequMax);
    c.field("height", &FloatScript::height);
    c.field("randomInterval", &FloatScript::randomInterval);
}

void FloatScript::on_start() {
    // Both ends included: 32 random bits spread over [0, 1] closed.
    const double u = static_cast<double>(engine().random().next_u32()) / 4294967295.0;
    randomInterval = static_cast<float>(frequMin + (static_cast<double>(frequMax) - frequMin) * u);
}

void FloatScript::update() {
    const double t = engine().time().time;
    const float c = static_cast<float>(std::cos(t * randomInterval));
    td::Transform& tr = transform();
    td::Vec3 p = tr.position();
    p.y += c * height;
    tr.set_position(p);
    td::Vec3 e = tr.euler_angles();
    e.x += kPitchPerHeight * c;
    tr.set_euler_angles(e);
}

}  // namespace game
