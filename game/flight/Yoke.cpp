// Yoke: follows the stick with a frame-time lerp, so it lags a quick stick movement a little.
#include "game/flight/Yoke.h"

#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/runtime/engine.h"
#include "game/flight/Aircraft_Handle.h"

namespace game {

// At start the rest pose is read from the local transform; each update then eases two numbers,
// roll and pitch, towards the shared stick position and rebuilds the pose from the rest pose and
// those numbers. Since nothing is added onto the previous pose, rounding cannot make the yoke
// drift.
void Yoke::describe(td::ClassBuilder<Yoke>& c) {
    c.field("MaxPitchTranslationMeters", &Yoke::MaxPitchTranslationMeters);
    c.field("MaxRollDeflectionDegrees", &Yoke::MaxRollDeflectionDegrees);
    c.field("PitchAxis", &Yoke::PitchAxis);
    c.field("RollAxis", &Yoke::RollAxis);
    c.field("InitialPosition", &Yoke::InitialPosition);
    c.field("InitialRotation", &Yoke::InitialRotation);
    c.field("roll", &Yoke::roll);
    c.field("pitch", &Yoke::pitch);
}

void Yoke::on_start() {
    // Unit length makes pitch a plain distance: the default {0, 0.3, 0} becomes {0, 1, 0}, so the
    // offset is not scaled by a further 0.3.
    PitchAxis = td::normalized(PitchAxis);
    RollAxis = td::normalized(RollAxis);
    InitialPosition = transform().local_position();
    InitialRotation = transform().local_rotation();
}

void Yoke::update() {
    const float dt = engine().time().delta_time;
    const td::Vec2 stick = Aircraft_Handle::position;
    pitch = td::lerp(pitch, stick.y * MaxPitchTranslationMeters, dt);
    transform().set_local_position(InitialPosition + PitchAxis * pitch);
    roll = td::lerp(roll, -(stick.x * MaxRollDeflectionDegrees), dt);
    transform().set_local_rotation(InitialRotation * td::Quat::angle_axis(roll, RollAxis));
}

}  // namespace game
