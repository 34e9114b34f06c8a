// triggerEnterRing: the seagull strike and the return to normal flight.
#include "game/mission/triggerEnterRing.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/runtime/engine.h"
#include "game/core/shared_state.h"

namespace game {

void triggerEnterRing::describe(td::ClassBuilder<triggerEnterRing>& c) {
    c.field("activate_SmokeTrail", &triggerEnterRing::activate_SmokeTrail);
    c.field("segull_obj", &triggerEnterRing::segull_obj);
    c.field("main_camera", &triggerEnterRing::main_camera);
    c.field("game_play", &triggerEnterRing::game_play);
    c.field("joystick", &triggerEnterRing::joystick);
    c.field("collide_once", &triggerEnterRing::collide_once);
    c.field("main_camera_follower", &triggerEnterRing::main_camera_follower);
    c.op<&triggerEnterRing::time_scale>("time_scale");
    c.op<&triggerEnterRing::destroy_seg>("destroy_seg");
}

namespace {
void show(td::SceneObject* o, bool on) {
    if (o) o->set_active(on);
}
}  // namespace

void triggerEnterRing::on_trigger_enter(td::Collider& other) {
    td::SceneObject& seagull = other.object();
    if (!collide_once || !seagull.compare_tag(kSeagullTag)) return;
    collide_once = false;

    // The sequence object may hang below the bird; taken out first, it outlives it.
    if (segull_obj) segull_obj->set_parent(nullptr);
    world().destroy(seagull);
    // When the bird is the sequence object itself it is gone now; destroy_seg must not touch it.
    if (segull_obj == &seagull) segull_obj = nullptr;

    static const td::NameId destroy_seg_op = td::NameId::intern("destroy_seg");
    static const td::NameId time_scale_op = td::NameId::intern("time_scale");
    invoke(destroy_seg_op, kRestoreCameraDelay);
    show(activate_SmokeTrail, true);
    shared().heli.isPlane_hitted = true;
    invoke(time_scale_op, kTimeScaleDelay);
}

void triggerEnterRing::time_scale() {
    engine().time().time_scale = 1.0f;
    show(game_play, true);
    show(joystick, true);
}

void triggerEnterRing::destroy_seg() {
    if (main_camera_follower) main_camera_follower->set_enabled(true);
    if (main_camera) main_camera->set_enabled(true);
    if (segull_obj) world().destroy(*segull_obj);
    world().destroy(object());
}

}  // namespace game
