// collisionDetect: ground crash and ditching, each handled once per flight.
#include "game/flight/collisionDetect.h"

#include <string_view>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/engine.h"
#include "game/audio/PlaySound.h"
#include "game/core/keys.h"
#include "game/core/messages.h"
#include "game/core/shared_state.h"
#include "game/core/tags.h"
#include "game/mission/Game_Manager.h"

namespace game {

// A collision is sorted by the other object's tag into a ground crash or a ditching, and
// planeCrash then blocks any later one. Both paths mark the flight failed, turn gravity on, push
// the aircraft once, spawn an effect and hide the shadow. They part in what follows: a ground
// crash makes the box collider solid and freezes the body after a delay, while a ditching switches
// colliders off. The two static flags tell the rest of the game which kind happened.
void collisionDetect::describe(td::ClassBuilder<collisionDetect>& c) {
    c.field("planeObj", &collisionDetect::planeObj);
    c.field("cameraHelper", &collisionDetect::cameraHelper);
    c.field("plane_Shadow", &collisionDetect::plane_Shadow);
    c.field("planeRgb", &collisionDetect::planeRgb);
    c.field("forceAp", &collisionDetect::forceAp);
    c.static_field("isWaterDetected", &collisionDetect::isWaterDetected);
    c.field("explosionTemplate", &collisionDetect::explosionTemplate);
    c.field("explodeOnce", &collisionDetect::explodeOnce);
    c.field("planeCrash", &collisionDetect::planeCrash);
    c.static_field("environment_collision", &collisionDetect::environment_collision);
    c.field("waterImpact", &collisionDetect::waterImpact);
    c.field("sF", &collisionDetect::sF);

    c.op<&collisionDetect::setActive>("setActive");
    c.op<&collisionDetect::set_failed_true>("set_failed_true");
    c.op<&collisionDetect::destroyMessage>("destroyMessage");
    c.op<&collisionDetect::applyForce>("applyForce");
    c.op<&collisionDetect::getColliders>("getColliders");
    c.op<&collisionDetect::freez_it>("freez_it");
}

// References into the shared state, so a write here is seen by everything that reads that state,
// and the values outlive this component.
bool& collisionDetect::isWaterDetected = shared().collision.isWaterDetected;
bool& collisionDetect::environment_collision = shared().collision.environment_collision;

namespace {

constexpr std::string_view kTagGround = tags::Environment;
constexpr std::string_view kTagWater = tags::Water;

void hide(td::SceneObject* o) {
    if (o && o->active_self()) o->set_active(false);
}

}  // namespace

void collisionDetect::on_start() {
    invoke("setActive", kFetchBodyDelay);
    // The flag is shared, so it could still be set from an earlier flight.
    environment_collision = false;
}

void collisionDetect::setActive() {
    planeRgb = planeObj ? planeObj->get_component<td::Rigidbody>() : nullptr;
}

td::Rigidbody* collisionDetect::body() {
    // A crash before the body was fetched still needs it.
    if (!planeRgb) setActive();
    // Still null when planeObj is unset or has no Rigidbody, so callers must test the result.
    return planeRgb;
}

void collisionDetect::on_collision(const td::Collision& collision) {
    // Contact with any other tag leaves planeCrash false, so a later ground or water hit still
    // counts.
    if (planeCrash || !collision.other) return;
    if (collision.other->compare_tag(kTagGround))
        ground_crash();
    else if (collision.other->compare_tag(kTagWater))
        ditching();
}

void collisionDetect::ground_crash() {
    planeCrash = true;
    set_failed_true();
    engine().store().set_int(keys::Failed, 1);
    isWaterDetected = false;
    environment_collision = true;
    if (auto* b = body()) b->use_gravity = true;
    // The failure state and gravity above are set regardless; explodeOnce guards just the one-time
    // effects below.
    if (!explodeOnce) return;
    destroyMessage();
    explodeOnce = false;
    if (sF) sF->set_enabled(false);
    applyForce(kCrashPush);
    if (auto* s = PlaySound::instance) s->PlayCrashSound();
    spawn_effect(explosionTemplate, 0.1f);
    hide(plane_Shadow);
}

void collisionDetect::ditching() {
    destroyMessage();
    planeCrash = true;
    getColliders();
    // Set directly because this path skips set_failed_true, and with it the solid box collider and
    // the delayed freeze.
    Game_Manager::isFailed = true;
    engine().store().set_int(keys::Failed, 1);
    isWaterDetected = true;
    if (auto* b = body()) b->use_gravity = true;
    applyForce(kDitchPush);
    spawn_effect(waterImpact, 0.3f);
    hide(plane_Shadow);
}

void collisionDetect::spawn_effect(const td::SceneObject* effect, float lift) {
    if (!effect || !planeObj) return;
    const td::Vec3 at = planeObj->transform().position() + td::Vec3{0.0f, lift, 0.0f};
    // The position comes from the aircraft, raised by lift along y, but the rotation comes from
    // this component's own object.
    td::SceneObject& copy = world().spawn(*effect, at, transform().rotation());
    // Templates wait inactive in the scene; the effect itself plays.
    if (!copy.active_self()) copy.set_active(true);
}

void collisionDetect::set_failed_true() {
    Game_Manager::isFailed = true;
    if (planeObj)
        if (auto* box = planeObj->get_component<td::BoxCollider>()) box->is_trigger = false;
    invoke("freez_it", kFreezeDelay);
}

void collisionDetect::destroyMessage() {
    if (planeObj) world().broadcast(*planeObj, messages::planecontroller_destroy());
}

void collisionDetect::applyForce(int aplyF) {
    if (!forceAp) return;
    // Cleared before the body is looked up, so the single push is used up even if there is no body
    // to receive it.
    forceAp = false;
    if (auto* b = body()) b->add_force({0.0f, 0.0f, static_cast<float>(aplyF)});
}

void collisionDetect::getColliders() {
    if (cameraHelper) {
        bool capsule_done = false;
        for (const auto& c : cameraHelper->components()) {
            if (auto* box = dynamic_cast<td::BoxCollider*>(c.get())) {
                box->set_enabled(false);
            } else if (!capsule_done) {
                if (auto* capsule = dynamic_cast<td::CapsuleCollider*>(c.get())) {
                    capsule->set_enabled(false);
                    // Every box collider is disabled but only the first capsule: with two boxes
                    // and two capsules, the second capsule stays enabled.
                    capsule_done = true;
                }
            }
        }
    }
    if (sF) sF->set_enabled(false);
}

void collisionDetect::freez_it() {
    if (!planeObj) return;
    // Looks the body up afresh, so the freeze does not depend on planeRgb having been fetched.
    if (auto* b = planeObj->get_component<td::Rigidbody>()) b->freeze_all = true;
}

}  // namespace game
