// HeliController: start-up, the per-frame flight step, the 0.1 s height tick with the gear,
// brake and mission-area rules, the landing pads and route zones, and camera switching.
#include "game/flight/HeliController.h"

#include <cstring>
#include <string_view>

#include "engine/anim/animation_player.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/format.h"
#include "engine/math/quat.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/runtime/engine.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/audio/PlaySound.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/core/tags.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/plane_activator.h"

namespace game {

// The names given here are the ones delayed calls use: an operation scheduled through OpNames has
// to be registered under the same string. gearRise_Anim takes arguments and is not registered, so
// landingDownGear calls it directly.
void HeliController::describe(td::ClassBuilder<HeliController>& c) {
    c.field("aircraft_obj", &HeliController::aircraft_obj);
    c.field("gearAnim", &HeliController::gearAnim);
    c.field("gearAnim2", &HeliController::gearAnim2);
    c.field("All_camera", &HeliController::All_camera);
    c.field("camera_Index", &HeliController::camera_Index);
    c.field("mCameraObj", &HeliController::mCameraObj);
    c.field("missionCompleteCamera", &HeliController::missionCompleteCamera);
    c.static_field("islanded_Success", &HeliController::islanded_Success);
    c.field("isPlane_Max", &HeliController::isPlane_Max);
    c.field("isPlane_Exspeed", &HeliController::isPlane_Exspeed);
    c.field("transform_y_val", &HeliController::transform_y_val);
    c.field("gear_hide_height", &HeliController::gear_hide_height);
    c.static_field("isPlane_hitted", &HeliController::isPlane_hitted);
    c.field("bend_yAxis", &HeliController::bend_yAxis);
    c.field("rot", &HeliController::rot);
    c.field("speed", &HeliController::speed);
    c.field("Throttle", &HeliController::Throttle);
    c.field("engineAudio", &HeliController::engineAudio);
    c.field("rig", &HeliController::rig);
    c.field("heightVal", &HeliController::heightVal);
    c.field("x1Btn", &HeliController::x1Btn);
    c.field("xxBtn", &HeliController::xxBtn);
    c.field("btnHold", &HeliController::btnHold);
    c.field("isBoost", &HeliController::isBoost);
    c.field("speedBoost", &HeliController::speedBoost);
    c.field("displayV", &HeliController::displayV);
    c.field("speedText", &HeliController::speedText);
    c.field("spText", &HeliController::spText);
    c.field("uiNeedle", &HeliController::uiNeedle);
    c.field("brakeObj", &HeliController::brakeObj);
    c.field("speedForSound", &HeliController::speedForSound);
    c.field("joyPos", &HeliController::joyPos);
    c.static_field("isGravity", &HeliController::isGravity);
    c.field("landingGear", &HeliController::landingGear);
    c.field("landingGearPressed", &HeliController::landingGearPressed);
    c.field("landingGearUnpressed", &HeliController::landingGearUnpressed);
    c.field("landingGearUnpressed_txt", &HeliController::landingGearUnpressed_txt);
    c.field("isLandingGear", &HeliController::isLandingGear);
    c.field("gear_anim", &HeliController::gear_anim);
    c.field("center_object", &HeliController::center_object);
    c.field("player_center_object", &HeliController::player_center_object);
    c.field("boundry_val", &HeliController::boundry_val);
    c.field("boundry_alarming", &HeliController::boundry_alarming);
    c.field("counter_val", &HeliController::counter_val);
    c.field("angleMeter", &HeliController::angleMeter);
    c.field("mov_status", &HeliController::mov_status);
    c.field("anim_Gear_btn", &HeliController::anim_Gear_btn);
    c.field("landing_Gear_btn_anim", &HeliController::landing_Gear_btn_anim);
    c.field("anim_Brake_btn", &HeliController::anim_Brake_btn);
    c.field("brake_btn_down_check", &HeliController::brake_btn_down_check);
    c.field("brake_btn_up_check", &HeliController::brake_btn_up_check);
    c.field("isFly", &HeliController::isFly);
    c.field("set_if_Fly", &HeliController::set_if_Fly);
    c.field("plane_fly", &HeliController::plane_fly);
    c.field("plane_audios", &HeliController::plane_audios);
    c.field("count_down", &HeliController::count_down);
    c.field("alert_for_route", &HeliController::alert_for_route);
    c.field("counter_text", &HeliController::counter_text);
    c.field("alert_for_Altitude", &HeliController::alert_for_Altitude);
    c.field("player_numb", &HeliController::player_numb);
    c.field("Speed_particles", &HeliController::Speed_particles);
    c.field("particles_activation_height", &HeliController::particles_activation_height);
    c.field("air_activation", &HeliController::air_activation);
    c.field("air_particles", &HeliController::air_particles);

    c.op<&HeliController::getComponent>("getComponent");
    c.op<&HeliController::startSound>("startSound");
    c.op<&HeliController::switch_start_sound>("switch_start_sound");
    c.op<&HeliController::fly_set_false>("fly_set_false");
    c.op<&HeliController::speedo>("speedo");
    c.op<&HeliController::boostButton>("boostButton");
    c.op<&HeliController::speedboostbtn>("speedboostbtn");
    c.op<&HeliController::comp>("comp");
    c.op<&HeliController::fuel_end_force>("fuel_end_force");
    c.op<&HeliController::reloadScene>("reloadScene");
    c.op<&HeliController::button_click_sound>("button_click_sound");
    c.op<&HeliController::explode_force>("explode_force");
    c.op<&HeliController::calculateHeight>("calculateHeight");
    c.op<&HeliController::landing_Gear_btn_down>("landing_Gear_btn_down");
    c.op<&HeliController::landingGear_false>("landingGear_false");
    c.op<&HeliController::play_blink>("play_blink");
    c.op<&HeliController::landingDownGear>("landingDownGear");
    c.op<&HeliController::play_Gear_anim>("play_Gear_anim");
    c.op<&HeliController::stopAnim>("stopAnim");
    c.op<&HeliController::brake_btn_up>("brake_btn_up");
    c.op<&HeliController::brake_btn_down>("brake_btn_down");
    c.op<&HeliController::brakeObj_false>("brakeObj_false");
    c.op<&HeliController::exceedLimit>("exceedLimit");
    c.op<&HeliController::boundry_timer>("boundry_timer");
    c.op<&HeliController::switchCamera>("switchCamera");
    c.op<&HeliController::switch_cam>("switch_cam");
    c.op<&HeliController::planecontroller_destroy>("planecontroller_destroy");
}

// These three are references into the shared state, not copies, so a write through the class and a
// write through shared() reach the same flag. They bind during static initialisation, so shared()
// has to work that early.
bool& HeliController::islanded_Success = shared().heli.islanded_Success;
bool& HeliController::isPlane_hitted = shared().heli.isPlane_hitted;
bool& HeliController::isGravity = shared().heli.isGravity;

namespace {

constexpr std::string_view kTagFinish = tags::FinishZone;
constexpr std::string_view kTagPad = tags::LandingPad;
constexpr std::string_view kTagRoute = tags::RouteZone;

constexpr std::string_view kMoveBack = "Move Back To Mission";
constexpr std::string_view kWillFail = "Mission Will Be Failed In Few Seconds ";
constexpr std::string_view kFailed = "Mission Failed ";

// Aircraft numbers that share the second gear player.
bool uses_second_gear(int n) {
    // True for 0 and for 2 to 5. Number 1 uses gearAnim instead, and any other number plays no
    // gear clip at all.
    return n == 0 || (n >= 2 && n <= 5);
}

// Delayed-call names, interned once so that the ticks schedule without string lookups.
struct OpNames {
    td::NameId getComponent = td::NameId::intern("getComponent");
    td::NameId calculateHeight = td::NameId::intern("calculateHeight");
    td::NameId startSound = td::NameId::intern("startSound");
    td::NameId fly_set_false = td::NameId::intern("fly_set_false");
    td::NameId play_blink = td::NameId::intern("play_blink");
    td::NameId landingGear_false = td::NameId::intern("landingGear_false");
    td::NameId stopAnim = td::NameId::intern("stopAnim");
    td::NameId brakeObj_false = td::NameId::intern("brakeObj_false");
    td::NameId comp = td::NameId::intern("comp");
};
const OpNames& op_names() {
    // Built on the first call, so the names are interned at run time and not during static
    // initialisation.
    static const OpNames names;
    return names;
}

// Accepts null, and compares the object's own active flag, so callers may repeat the same request
// every frame without a repeated set_active.
void show(td::SceneObject* o, bool on) {
    if (o && o->active_self() != on) o->set_active(on);
}
// Unlike show, this looks at the whole hierarchy: an object that is switched on under an inactive
// parent counts as not in the scene.
bool in_scene(const td::SceneObject* o) {
    return o && o->active_in_hierarchy();
}

void enable(td::GameComponent* c, bool on) {
    if (c && c->enabled() != on) c->set_enabled(on);
}

PlaySound* sound() {
    return PlaySound::instance;
}

// Plays `clip` of `player` forwards from its start or backwards from its end.
void play_from_end(td::AnimationPlayer* player, int clip, float speed, bool stop_others) {
    // ClipRef::get reports a missing or not yet loaded clip as -1, and this check turns that into
    // doing nothing.
    if (!player || clip < 0) return;
    player->set_speed(clip, speed);
    // Running backwards has to begin at the clip's end. With speed -1 and a 2 s clip the time is
    // set to 2 and runs down to 0.
    player->set_time(clip, speed < 0.0f ? player->length(clip) : 0.0f);
    player->play(clip, stop_others);
}

}  // namespace

// ---- lifecycle ----

void HeliController::on_load() {
    // Read before on_start, because play_Gear_anim picks its player and clip by this number.
    player_numb = shared().store.plane_number;
    show(Speed_particles, false);
    isGravity = false;
    camera_Index = 0;
    if (!All_camera.empty()) enable(All_camera[0], true);

    plane_clips_.clear();
    const auto* audio = engine().system<td::AudioSystem>();
    // A name without a clip still adds a null entry, so indices match plane_audios and engine_clip
    // can take element 0.
    for (const std::string& name : plane_audios) plane_clips_.push_back(audio ? audio->clip(name) : nullptr);
}

int HeliController::ClipRef::get(const td::AnimationPlayer* player) {
    if (!player) return -1;
    // The lookup waits until the player has clips, and its result is then kept for good. A ClipRef
    // must therefore stay with one player, since the stored index means nothing on another.
    if (index == kUnresolved && player->clip_count() > 0) index = player->clip_index(name);
    return index == kUnresolved ? -1 : index;
}

void HeliController::on_start() {
    const OpNames& ops = op_names();

    // An airborne start has its gear up already; a ground start idles.
    if (isFly) {
        // Runs the raise clip at high speed so the model shows its gear up almost at once. The two
        // flags after it make the logical state agree: gear up, and the gear button free to use.
        play_Gear_anim();
        isLandingGear = false;
        gear_anim = true;
    } else if (Throttle) {
        Throttle->set_value(0.0f);
    }
    islanded_Success = true;
    // Remembers how the mission began, because isFly itself is cleared a second later.
    // calculateHeight uses it to set up the gear button once after a ground start.
    set_if_Fly = isFly;
    engine().time().target_frame_rate = kTargetFrameRate;
    // Replaces the configured value with the multiplier in effect, which is 1 unless isPlane_Max
    // is set. The movement code can then multiply by isPlane_Exspeed without testing the flag.
    isPlane_Exspeed = pace_multiplier();
    enable(counter_val, false);
    isBoost = false;
    // From here on rot is the master copy of the attitude: update changes it and writes it back to
    // the transform, so a rotation set on the transform elsewhere is overwritten in the next
    // flight step.
    rot = transform().local_euler_angles();
    isPlane_hitted = false;
    // rig stays unset by this class until this call runs, which is why its users test it for null.
    invoke(ops.getComponent, 0.1f);
    invoke_repeating(ops.calculateHeight, kHeightTickSeconds, kHeightTickSeconds);
    spText = speedText ? speedText->get_component<td::Text>() : nullptr;
    invoke(ops.startSound, 0.3f);
    engine().store().set_int(keys::Failed, 0);
    angleVal = angleMeter ? &angleMeter->transform() : nullptr;
    mov_status = false;
    // Ends the fixed-speed phase of an airborne start after one second. From then on the throttle
    // decides the speed.
    invoke(ops.fly_set_false, 1.0f);
    show(alert_for_Altitude, false);
}

bool HeliController::hold_pressed() const {
    // With no activator present the hold counts as released.
    const plane_activator* activator = plane_activator::instance;
    return activator && activator->buttonHold;
}

void HeliController::falling_move(float a, float b, float dt) {
    // Shared by the stall and the sinking step, and both can run in one frame. Setting isGravity
    // also makes update skip its floor, so the aircraft can drop below kFloorHeight, and keeps
    // calculateHeight from opening the gear panel.
    if (rig) rig->use_gravity = true;
    isGravity = true;
    // The rate is a times b times the multiplier. At a multiplier of 1 a stall adds 1.5 * 2 = 3
    // units a second, and sinking adds 2 * 10 = 20.
    transform().translate({0.0f, 0.0f, a * static_cast<float>(isPlane_Exspeed) * dt * b}, td::Space::Self);
    // With bend_yAxis at 10 the nose is drawn towards (10 + 5) * 1.2 = 18. Step 8 still pulls
    // rot.x towards the joystick's pitch in the same frame, at half this rate.
    rot.x = td::lerp_angle(rot.x, static_cast<float>(bend_yAxis + 5) * 1.2f, 2.0f * dt);
}

void HeliController::update() {
    // The steps run in a fixed order that later steps depend on (the indicator reads last
    // frame's rotation, the floor sees this frame's move).
    // 0. The mission guards.
    const auto& mission = shared().game_manager;
    // Returning here stops the whole flight step, read-out included. The height tick is scheduled
    // separately and has no such guard, so its gear and mission-area rules go on.
    if (mission.isFailed || mov_status || !mission.instance || !mission.instance->isPlaying ||
        mission.end_fuel_once)
        return;

    const float dt = engine().time().delta_time;
    const td::Vec2 stick = shared().joystick.position;
    const bool over_water = shared().ray_cast.isWater;

    // 1. Speed.
    if (isFly) {
        // Holds an airborne start above the 0.1 stall limit, so it does not begin to fall before
        // the throttle takes over.
        speed = 0.4f;
    } else {
        const float throttle = Throttle ? Throttle->value : 0.0f;
        // Speed closes a small part of the gap each frame, which gives the aircraft its inertia.
        // At 60 frames a second the part is 0.2 / 60, or 1/300. A throttle of 1 with speedBoost at
        // 1.35 heads for a speed of 1.35.
        speed = td::lerp(speed, throttle * speedBoost, dt * 0.2f);
    }

    // 2. Engine pitch.
    speedForSound = isBoost ? speed / 11.2f + 1.0f : speed / 7.9f + 0.95f;
    // Speed 1.0 without boost gives 1 / 7.9 + 0.95, about 1.08. The target is worked out for every
    // aircraft, but number 1 alone has its pitch changed.
    if (player_numb == 1 && engineAudio) engineAudio->pitch = td::lerp(engineAudio->pitch, speedForSound, dt);

    // 3. Bird strike.
    if (isPlane_hitted) {
        // A single sideways nudge: the flag is cleared at once, and step 5 then eases the value
        // back to the stick while the aircraft is moving.
        joyPos.x = 0.1f;
        isPlane_hitted = false;
    }

    // 4. Take-off pitch.
    if (speed > 0.6f && transform().position().y <= kTakeOffHeight)
        joyPos.y = td::lerp(joyPos.y, stick.y, dt);

    // 5. Joystick smoothing.
    if (speed > 0.1f) {
        // At a speed of 0.1 or less this block is skipped and joyPos keeps its last value. Near
        // the ground above speed 0.6, step 4 has already eased joyPos.y once, so the nose answers
        // about twice as fast at take-off.
        joyPos.y = td::lerp(joyPos.y, stick.y, dt);
        // Sideways input is almost halved: a stick at 1 settles at about 0.53, which step 10 turns
        // into a bank of about -13.
        joyPos.x = td::lerp(joyPos.x, stick.x / 1.9f, dt);
    }

    // 6. Stall.
    if (speed <= 0.1f && transform().position().y > kStallHeight) {
        // The stall height of 2.3 lies above the floor of 2.0, so an aircraft standing on the
        // ground at zero speed does not count as falling.
        falling_move(1.5f, 2.0f, dt);
        switch_cam();
    }

    // 7. Sinking.
    if (speed <= 0.1f && over_water) falling_move(2.0f, 10.0f, dt);

    // 8. Pitch and forward motion.
    const float pitch_factor = static_cast<float>(speed < 0.3f ? bend_yAxis : bend_yAxis + 5);
    // The pitch range depends on speed. With bend_yAxis at 10, full joystick aims for 10 below
    // speed 0.3 and for 15 from there on.
    rot.x = td::lerp_angle(rot.x, joyPos.y * pitch_factor, dt);
    // Movement is along the aircraft's own forward axis, so pitch is what makes it climb or
    // descend. Speed 0.4 with a multiplier of 1 gives 0.4 * 10 = 4 units a second.
    transform().translate({0.0f, 0.0f, speed * static_cast<float>(isPlane_Exspeed) * dt * kPacePerSpeed},
                          td::Space::Self);

    // 9. Air particles.
    if (speed < 0.3f) {
        show(air_particles, false);
    } else {
        // The defaults give 10 - 15 = -5, so the particles show at any height above -5. At exactly
        // the threshold they keep their state. heightVal comes from the height tick and can be
        // about 0.1 s old.
        const float threshold = particles_activation_height - air_activation;
        if (heightVal > threshold)
            show(air_particles, true);
        else if (heightVal < threshold)
            show(air_particles, false);
    }

    // 10. Bank, only off the ground.
    if (heightVal > kBankHeight) rot.z = td::lerp_angle(rot.z, joyPos.x * -25.0f, 2.0f * dt);

    // 11. Heading.
    rot.y = td::lerp_angle(rot.y, rot.y + joyPos.x * speed * 8.0f, 2.0f * dt);

    // 12. Attitude indicator.
    if (angleVal) {
        // q.x is a quaternion component, not an angle. For a pure pitch it is the sine of half the
        // angle, so 15 degrees gives about 0.13 and moves the indicator about 33 units. Without
        // aircraft_obj the identity leaves it at zero.
        const td::Quat q = aircraft_obj ? aircraft_obj->transform().local_rotation() : td::Quat::identity();
        const td::Vec3 p = angleVal->local_position();
        angleVal->set_local_position({p.x, q.x * 250.0f, p.z});
        angleVal->set_local_euler_angles({0.0f, 0.0f, rot.z});
    }

    // 13. The new attitude.
    transform().set_local_euler_angles(rot);

    // 14. Ceiling and floor.
    td::Vec3 position = transform().position();
    // Either the ceiling or the floor is tested, not both. While falling, isGravity sends even low
    // positions to the ceiling branch, which is what switches the floor off.
    if (position.y > kFloorHeight || isGravity) {
        const float ceiling = static_cast<float>(transform_y_val);
        if (position.y >= ceiling) {
            // The margin puts the aircraft just under the limit, 149.999 for a limit of 150, so
            // the test does not fire again until it climbs once more.
            position.y = ceiling - kCeilingMargin;
            transform().set_position(position);
        }
    } else if (isLandingGear && !over_water) {
        // The floor holds the aircraft up when the gear is down and it is not over water. With the
        // gear raised, or over water, it can go lower.
        position.y = kFloorHeight;
        transform().set_position(position);
    }

    // 15. Read-out.
    speedo();

    // 16. Boost easing and hold.
    if (hold_pressed()) {
        // Zeroing speedBoost makes step 1 aim for zero as well, so speed falls from both places
        // while the hold lasts. On release the factor climbs back gradually from 0.
        speedBoost = 0.0f;
        speed = td::lerp(speed, 0.0f, dt);
        show(btnHold, true);
    } else {
        // Without the indicator the boost switch itself tells which rest value applies.
        const bool boost_off = x1Btn ? x1Btn->active_in_hierarchy() : !isBoost;
        // Draws the factor back to its rest value of 1.0 or 1.35 whatever set it before, which is
        // how the jump made by speedboostbtn wears off.
        speedBoost = td::lerp(speedBoost, boost_off ? 1.0f : kBoostOnFactor, dt * 0.8f);
        show(btnHold, false);
    }
}

// ---- bound and delayed operations ----

void HeliController::getComponent() {
    rig = aircraft_obj ? aircraft_obj->get_component<td::Rigidbody>() : nullptr;
}

void HeliController::assign_engine_clip() {
    const td::AudioClip* clip = engine_clip();
    // An unchanged clip returns early, so repeated calls do not interrupt the sound.
    if (!engineAudio || !clip || engineAudio->resolved_clip() == clip) return;
    // A new clip stops the source; an engine that was already running keeps running.
    const bool was_playing = engineAudio->is_playing();
    engineAudio->set_clip(clip);
    if (was_playing) engineAudio->play();
}

void HeliController::startSound() {
    // With a negative stored index neither the clip nor the mute flag is touched.
    if (engine().store().get_int(keys::health_Index) < 0) return;
    assign_engine_clip();
    // This lifts the mute but does not start playback: assign_engine_clip restarts the source only
    // if it was already playing.
    if (engineAudio) engineAudio->mute = false;
}

void HeliController::switch_start_sound() {
    assign_engine_clip();
}

void HeliController::fly_set_false() {
    isFly = false;
}

void HeliController::speedo() {
    // Speed 0.6 gives 168. The text then shows 168 / 1.5 = 112, and the needle points to 108 - 84
    // = 24.
    displayV = speed * 280.0f;
    if (spText) speed_text_.show(*spText, displayV / 1.5f);
    if (uiNeedle) {
        td::Transform& needle = uiNeedle->transform();
        const td::Quat q = needle.rotation();
        const td::Vec3 euler{q.x, q.y, 108.0f - 0.5f * displayV};
        if (needle.chain_stamp() != needle_stamp_ || std::memcmp(&euler, &needle_euler_, sizeof euler) != 0) {
            needle.set_euler_angles(euler);
            needle_euler_ = euler;
            // The stamp has to be read after the write. One taken before it would not include this
            // change, and the next call would set the needle again for nothing.
            needle_stamp_ = needle.chain_stamp();
        }
    }
}

void HeliController::boostButton() {
    // isBoost still holds the old state here, so this branch switches the boost off. The visible
    // x1Btn is what step 16 of update later reads as boost off, so the buttons and the flag must
    // change together.
    if (isBoost) {
        speedBoost = 1.0f;
        show(x1Btn, true);
        show(xxBtn, false);
    } else {
        speedBoost = kBoostOnFactor;
        show(x1Btn, false);
        show(xxBtn, true);
    }
    isBoost = !isBoost;
}

void HeliController::speedboostbtn() {
    // A short burst: update eases the factor back at a rate of 0.8, so from 8 it is near 4.2 after
    // one second with the boost off.
    speedBoost = 8.0f;
}

void HeliController::comp() {
    Game_Manager::isComplete = true;
    // Stops update from flying the aircraft. It is set here and not in accept_landing, so the
    // aircraft keeps moving during the completion delay.
    mov_status = true;
}

void HeliController::fuel_end_force() {
    // This moves the aircraft by one frame's share of 3 units a second (at a multiplier of 1), so
    // a lasting glide needs a call every frame. Unlike falling_move it leaves the pitch alone.
    switch_cam();
    if (rig) rig->use_gravity = true;
    isGravity = true;
    const float dt = engine().time().delta_time;
    transform().translate({0.0f, 0.0f, 1.5f * static_cast<float>(isPlane_Exspeed) * dt * 2.0f},
                          td::Space::Self);
}

// Straight back into the same mission, without the loading screen.
void HeliController::reloadScene() {
    engine().scenes().reload();
}

void HeliController::button_click_sound() {
    if (auto* s = sound()) s->PlayButtonSound();
}

// ---- height tick, gear and brakes ----

void HeliController::calculateHeight() {
    heightVal = transform().position().y;
    const bool over_water = shared().ray_cast.isWater;

    // With the default of 30 the gear panel is hidden below 4, offered from 4 up to 30 and hidden
    // again from 30. Opening it also requires that no gear movement is running and the aircraft is
    // not falling.
    if (heightVal < static_cast<float>(gear_hide_height)) {
        if (heightVal < kGearBandLow) {
            if (in_scene(landingGear)) landing_Gear_btn_down();
        } else if (landingGear && !in_scene(landingGear) && gear_anim && !isGravity) {
            // A player that has no clips yet gives -1, and the panel is then shown without its
            // opening animation.
            if (const int clip = clip_btn_.get(anim_Gear_btn); clip >= 0) {
                anim_Gear_btn->set_speed(clip, 1.0f);
                anim_Gear_btn->play(clip);
            }
            show(landingGear, true);
            // Re-arms landing_Gear_btn_down, which closes the panel once per opening.
            landing_Gear_btn_anim = true;
            invoke(op_names().play_blink, 1.0f);
            // Runs at the first opening after a ground start and marks the gear button as down,
            // matching the gear. An airborne start already has the flag set and skips this.
            if (!set_if_Fly) {
                set_if_Fly = true;
                show(landingGearPressed, true);
                show(landingGearUnpressed, false);
                show(landingGearUnpressed_txt, false);
            }
        }
        if (isLandingGear) {
            // Standing on the floor at 2.0 is below 2.1, so the brake panel appears on the ground.
            // At exactly 2.1, or lower over water, the panel stays as it is.
            if (heightVal < kBrakeHeight && !over_water)
                brake_btn_up();
            else if (heightVal > kBrakeHeight)
                brake_btn_down();
        }
        show(alert_for_Altitude, false);
    } else if (in_scene(landingGear)) {
        landing_Gear_btn_down();
    }

    const Game_Manager* manager = Game_Manager::instance;
    const bool alert_up = manager && (in_scene(manager->alert_fuel) || in_scene(manager->Alert));
    show(Speed_particles,
         heightVal > particles_activation_height && speed > 0.6f && !Game_Manager::isPause && !alert_up);

    mission_area_check();
}

void HeliController::landing_Gear_btn_down() {
    if (!landing_Gear_btn_anim) return;
    // Cleared before anything else because the tick comes round every 0.1 s while the panel takes
    // a second to close. Without it each tick would restart the closing animation.
    landing_Gear_btn_anim = false;
    play_from_end(anim_Gear_btn, clip_btn_.get(anim_Gear_btn), -1.0f, false);
    invoke(op_names().landingGear_false, 1.0f);
}

void HeliController::landingGear_false() {
    show(landingGear, false);
}

void HeliController::play_blink() {
    if (const int clip = clip_btn_blink_.get(anim_Gear_btn); clip >= 0) anim_Gear_btn->play(clip);
}

void HeliController::landingDownGear() {
    player_numb = shared().store.plane_number;
    // gear_anim is the lock: it is false while the gear moves, and stopAnim sets it again after
    // 6.5 s. Presses in between are ignored.
    if (!gear_anim) return;
    // Flipped before the branch, so the test below sees the state the gear is moving to.
    isLandingGear = !isLandingGear;
    button_click_sound();
    if (isLandingGear) {
        if (auto* s = sound()) s->PlayGearOutSound();
        show(landingGearPressed, true);
        gearRise_Anim(false, true);
        gear_anim = false;
        show(landingGearUnpressed, false);
        show(landingGearUnpressed_txt, false);
    } else {
        if (auto* s = sound()) s->PlayGearInSound();
        show(landingGearPressed, false);
        show(landingGearUnpressed, true);
        show(landingGearUnpressed_txt, true);
        gearRise_Anim(true, false);
        // Hidden directly, because calculateHeight leaves the brake panel alone while the gear is
        // up.
        show(brakeObj, false);
        gear_anim = false;
    }
}

void HeliController::gearRise_Anim(bool gearUp, bool land) {
    if (gearUp) {
        // Aircraft 1 has separate raise and lower clips, both played forwards. The others share
        // one clip, run forwards to raise and backwards to lower.
        if (player_numb == 1)
            play_from_end(gearAnim, clip_gear_raise_.get(gearAnim), 1.0f, true);
        else if (uses_second_gear(player_numb))
            play_from_end(gearAnim2, clip_gear2_.get(gearAnim2), 1.0f, true);
        // Scheduled even when no clip matches the aircraft number. Otherwise the gear button would
        // stay locked after its first use.
        invoke(op_names().stopAnim, kGearLockSeconds);
    }
    if (land) {
        if (player_numb == 1)
            play_from_end(gearAnim, clip_gear_lower_.get(gearAnim), 1.0f, true);
        else if (uses_second_gear(player_numb))
            play_from_end(gearAnim2, clip_gear2_.get(gearAnim2), -1.0f, true);
        invoke(op_names().stopAnim, kGearLockSeconds);
    }
}

void HeliController::play_Gear_anim() {
    td::AnimationPlayer* player = nullptr;
    int clip = -1;
    if (player_numb == 1) {
        player = gearAnim;
        clip = clip_gear_raise_.get(gearAnim);
    } else if (uses_second_gear(player_numb)) {
        player = gearAnim2;
        clip = clip_gear2_.get(gearAnim2);
    }
    if (!player || clip < 0) return;
    // At 50 times the normal speed a 5 s clip is over in 0.1 s. The setting does not spoil later
    // gear movements, since play_from_end sets its own speed first.
    player->set_speed(clip, 50.0f);
    player->play(clip);
}

void HeliController::stopAnim() {
    gear_anim = true;
}

void HeliController::brake_btn_up() {
    // The two check flags make the brake calls take turns, so ticks that repeat the same request
    // do nothing. Both start out true, so whichever call comes first goes through.
    if (!brake_btn_up_check) return;
    brake_btn_up_check = false;
    if (const int clip = clip_brake_.get(anim_Brake_btn); clip >= 0) {
        anim_Brake_btn->set_speed(clip, 1.0f);
        anim_Brake_btn->play(clip);
    }
    show(brakeObj, true);
    brake_btn_down_check = true;
}

void HeliController::brake_btn_down() {
    if (!brake_btn_down_check) return;
    brake_btn_down_check = false;
    brake_btn_up_check = true;
    play_from_end(anim_Brake_btn, clip_brake_.get(anim_Brake_btn), -1.0f, false);
    // The panel stays visible for 0.67 s so that the reversed animation can be seen before it is
    // hidden.
    invoke(op_names().brakeObj_false, 0.67f);
}

void HeliController::brakeObj_false() {
    show(brakeObj, false);
}

// ---- landing pads and route zones ----

void HeliController::accept_landing() {
    // True means a landing can still be accepted. on_trigger_stay asks repeatedly while the
    // aircraft rests on a pad, and this keeps the sound and the completion call to one.
    if (!islanded_Success) return;
    islanded_Success = false;
    if (auto* s = sound()) s->PlayLandedSuccessfullySound();
    for (td::Camera* cam : All_camera) enable(cam, false);
    if (missionCompleteCamera) {
        enable(missionCompleteCamera, true);
        // If the camera hangs under the aircraft, detaching it stops it from being carried along
        // while the aircraft moves on until comp runs.
        missionCompleteCamera->object().set_parent(nullptr, true);
    }
    invoke(op_names().comp, kCompleteDelay);
}

void HeliController::on_trigger_enter(td::Collider& other) {
    const td::SceneObject& zone = other.object();
    // The finish zone counts on entry and while still moving, whereas a landing pad is accepted in
    // on_trigger_stay once the aircraft has almost stopped.
    if (zone.compare_tag(kTagFinish) && speed >= 0.1f) accept_landing();
    if (zone.compare_tag(kTagPad) && isLandingGear)
        if (auto* s = sound()) s->PlayBrakeSound();
    if (zone.compare_tag(kTagRoute)) {
        show(alert_for_route, true);
        if (auto* s = sound()) s->PlayOutOfRouteSound();
    }
}

void HeliController::on_trigger_stay(td::Collider& other) {
    const td::SceneObject& zone = other.object();
    // Speed eases towards zero without quite reaching it, so at rest means 0.1 or less and not
    // exactly zero.
    if (zone.compare_tag(kTagPad) && speed <= 0.1f) accept_landing();
    if (zone.compare_tag(kTagRoute) && counter_text) counter_text->set_text("");
}

void HeliController::on_trigger_exit(td::Collider& other) {
    if (!other.object().compare_tag(kTagRoute)) return;
    count_down = 10.0f;
    show(alert_for_route, false);
}

// ---- mission area ----

void HeliController::mission_area_check() {
    // The mission-area rule needs both markers, so a scene that lacks either one has no boundary.
    if (!center_object || !player_center_object) return;
    const float d =
        td::distance(player_center_object->transform().position(), center_object->transform().position());
    if (d > static_cast<float>(boundry_val))
        exceedLimit();
    else if (boundry_val != 0)
        enable(counter_val, false);
}

void HeliController::exceedLimit() {
    boundry_alarming += engine().time().delta_time;
    if (boundry_alarming > kBoundaryFailSeconds) {
        if (counter_val) counter_val->set_text(kFailed);
        Game_Manager::isFailed = true;
        return;
    }
    // The cast drops the fraction, so 1.7 selects case 1. From 3 upwards no case applies and the
    // last message stays.
    switch (static_cast<int>(boundry_alarming)) {
        case 0:
            enable(counter_val, true);
            break;
        case 1:
            if (counter_val) counter_val->set_text(kMoveBack);
            break;
        case 2:
            if (counter_val) counter_val->set_text(kWillFail);
            break;
        default:
            break;
    }
}

void HeliController::boundry_timer() {
    count_down -= engine().time().delta_time;
    if (counter_text) {
        // The result can be longer than the buffer, so the view below is cut to at most 23
        // characters.
        const std::size_t n = td::format_pattern_to(count_buf_, sizeof count_buf_, count_down, "00");
        counter_text->set_text(
            std::string_view(count_buf_, n < sizeof count_buf_ ? n : sizeof count_buf_ - 1));
    }
    if (count_down <= 0.0f) {
        show(alert_for_route, false);
        count_down = 0.0f;
        Game_Manager::isFailed = true;
    }
}

// ---- cameras ----

void HeliController::switchCamera() {
    const int count = static_cast<int>(All_camera.size());
    // Wraps round after the last camera: with five cameras 3 goes to 4 and 4 to 0. An empty list
    // gives 0, and the loop does not run.
    camera_Index = camera_Index < count - 1 ? camera_Index + 1 : 0;
    for (int i = 0; i < count; ++i) {
        td::Camera* cam = All_camera[static_cast<std::size_t>(i)];
        if (!cam) continue;
        if (i != camera_Index) {
            enable(cam, false);
            continue;
        }
        button_click_sound();
        enable(cam, true);
        const bool main_view = cam->object().compare_tag(td::Camera::kMainTag);
        // Exactly one of the two sources is heard: engineAudio in the view tagged as main and
        // plane_fly in the others.
        if (engineAudio) engineAudio->mute = !main_view;
        if (plane_fly) plane_fly->mute = main_view;
    }
}

// Needs at least five cameras, as the fall camera is index 4. camera_Index is left unchanged, so a
// later switchCamera carries on from the player's earlier choice.
void HeliController::switch_cam() {
    // A scene without a fall camera keeps its current view rather than going dark.
    if (All_camera.size() <= static_cast<std::size_t>(kFallCamera)) return;
    // Set each camera once so that a fall, which asks every frame, does not toggle camera 4.
    for (std::size_t i = 0; i < All_camera.size(); ++i)
        enable(All_camera[i], i == static_cast<std::size_t>(kFallCamera));
}

void HeliController::planecontroller_destroy() {
    for (td::Camera* cam : All_camera) enable(cam, cam == mCameraObj);
    // Covers an mCameraObj that is not in All_camera, which the loop above would not switch on.
    enable(mCameraObj, true);
}

}  // namespace game
