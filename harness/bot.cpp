// The bot pilot and the `fly` subcommand. The pilot measures the aircraft from its transform each
// frame and answers with touches: a finger held on the joystick knob (its displacement from the
// knob's rest centre is the stick), a drag on the throttle slider, a finger held on the hold
// button to stop over a pad, and taps on the gear, boost and refuel buttons. Steering is
// proportional on heading and height errors with rate damping; a forward ray cast raises the
// height to clear what stands ahead, and a probe ahead turns the aircraft away from route zones.
#include "harness/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <system_error>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/core/tags.h"
#include "game/flight/Aircraft_Handle.h"
#include "game/flight/HeliController.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/destroy_this.h"
#include "game/mission/field_check.h"
#include "game/mission/plane_activator.h"
#include "harness/store_saving.h"

namespace touchdown {

namespace {

constexpr float kRadToDeg = 57.29578f;

// Fingers the pilot keeps to itself; taps take the lowest free id, which is never one of these
// while they are down.
constexpr int kStickFinger = 0;
constexpr int kThrottleFinger = 7;
constexpr int kHoldFinger = 8;
constexpr int kTapCooldownFrames = 30;

constexpr std::string_view kFinishZoneTag = game::tags::FinishZone;
constexpr std::string_view kLandingPadTag = game::tags::LandingPad;
constexpr std::string_view kRouteZoneTag = game::tags::RouteZone;

// Flight tuning, in the aircraft's own terms: degrees of heading per second per unit of smoothed
// stick x and unit speed, and degrees of pitch per unit of smoothed stick y beyond the aircraft's
// own pitch factor at flying speed.
constexpr float kTurnPerStick = 16.0f;
constexpr float kStickToTurnInput = 1.9f;
constexpr float kPitchBeyondFactor = 5.0f;
constexpr float kUnitSpeedPace = 10.0f;
constexpr float kMaxTurnRate = 9.0f;
constexpr float kHeadingGain = 0.45f;
constexpr float kTurnRateGain = 1.2f;
constexpr float kHeightGain = 0.35f;
constexpr float kClimbAngleGain = 1.5f;
constexpr float kClimbDamping = 0.9f;
constexpr float kMaxClimbAngle = 14.0f;
constexpr float kRotateSpeed = 6.0f;      // ground speed at which the nose comes up
constexpr float kGearUpHeight = 7.0f;     // raise the gear once this high
constexpr float kApproachHeight = 12.0f;  // held on the way back until lined up with the gear down
constexpr float kApproachLead = 80.0f;    // how far down the final line the approach aims
constexpr float kFinalAimMin = 0.0f;      // the final aim runs at most the lead past the target
constexpr float kDescentStart = 260.0f;   // metres before the target the last descent may begin
constexpr float kGateDistance = 300.0f;   // where the final line begins, before the target
// Past the target this far without a landing, the bot goes round again from a gate further out,
// which leaves room to line up after the turn back.
constexpr float kGoAroundPast = 40.0f;
constexpr float kGoAroundGateDistance = 500.0f;
constexpr float kGateReach = 60.0f;        // close enough to the gate to turn onto the line
constexpr float kJoinOffset = 40.0f;       // metres off the final line that still count as on it
constexpr float kJoinHeading = 40.0f;      // degrees off its heading that still count as on it
constexpr float kGroundZoneHeight = 6.0f;  // a target centred no higher is landed on the floor
constexpr float kRaisedFinalBelowCentre = 0.5f;
constexpr float kPadHeightTolerance = 1.5f;
// Held down at full pace the speed decays at about 1.2 per second, so the aircraft coasts about
// 0.8 s worth of its pace before it counts as stopped.
constexpr float kCoastPerPace = 0.8f;
constexpr float kCoastMargin = 0.0f;
constexpr float kClimbRate = 3.0f;
// Obstacles: rays ahead over this many seconds of flight, raised in steps until clear.
constexpr float kLookAheadSeconds = 10.0f;  // long enough to climb 25 units at the climb rate
constexpr float kMinLookAhead = 100.0f;
constexpr float kClearanceStep = 5.0f;
constexpr float kClearanceMargin = 6.0f;
constexpr float kHighestClimb = 140.0f;
constexpr int kClimbHoldFrames = 240;
// The rays look ten seconds ahead, so casting them every few frames sees an obstacle at most a
// twentieth of a second later; they were a sixth of a whole campaign's time when cast every frame.
constexpr int kLookAheadEveryFrames = 4;
// Route zones: where the aircraft will be this far ahead is probed, and a zone there is steered
// away from.
constexpr float kZoneLookAheadSeconds = 2.5f;
constexpr float kZoneProbeRadius = 6.0f;
constexpr float kZoneSteer = 0.5f;
constexpr float kLinedUpOffset = 8.0f;   // metres off the final line
constexpr float kLinedUpHeading = 8.0f;  // degrees off its heading
constexpr float kDescentRate = 2.5f;
constexpr float kLeadFraction = 0.5f;
constexpr float kMaxLead = 70.0f;
constexpr float kTouchdownHeight = game::HeliController::kFloorHeight + 0.05f;
constexpr float kRolloutStickY = 0.15f;  // nose a touch down, so the floor keeps the wheels on

float wrap_degrees(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a <= -180.0f) a += 360.0f;
    return a;
}

float heading_of(td::Vec3 d) {
    return std::atan2(d.x, d.z) * kRadToDeg;
}

td::Vec2 rect_centre(const td::Rect& r) {
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

const td::RectTransform* rect_of(const td::SceneObject* o) {
    return o ? o->get_component<td::RectTransform>() : nullptr;
}

}  // namespace

BotPilot::BotPilot(td::Engine& engine) : engine_(engine) {}

BotPilot::~BotPilot() {
    if (!touches_) return;
    for (int finger : {kStickFinger, kHoldFinger})
        if (touches_->finger_will_be_down(finger)) touches_->touch_end(finger);
}

bool BotPilot::shown(const td::SceneObject* o) {
    return o && o->active_in_hierarchy();
}

bool BotPilot::attach(std::string& why) {
    input_ = engine_.system<td::Input>();
    touches_ = input_ ? input_->source_as<td::ScriptedInput>() : nullptr;
    if (!touches_) {
        why = "the engine has no scripted input source";
        return false;
    }
    physics_ = engine_.system<td::PhysicsWorld>();
    manager_ = game::Game_Manager::instance;
    if (!manager_) {
        why = "the scene has no mission manager";
        return false;
    }
    const int n = game::shared().store.plane_number;
    if (n < 0 || static_cast<std::size_t>(n) >= manager_->Player_Collection.size() ||
        !manager_->Player_Collection[static_cast<std::size_t>(n)]) {
        why = "the mission has no aircraft number " + std::to_string(n);
        return false;
    }
    td::SceneObject* aircraft = manager_->Player_Collection[static_cast<std::size_t>(n)];
    aircraft_ = aircraft->get_component_in_children<game::HeliController>();
    if (!aircraft_) {
        why = "aircraft " + std::to_string(n) + " has no flight controller";
        return false;
    }
    throttle_ = aircraft_->Throttle;
    throttle_object_ = throttle_ ? &throttle_->object() : nullptr;
    if (!throttle_ || !rect_of(throttle_object_)) {
        why = "the throttle slider has no screen rectangle";
        return false;
    }
    stick_ = engine_.world().find_component<game::Aircraft_Handle>(true);
    if (!stick_) {
        why = "the scene has no joystick";
        return false;
    }
    joystick_object_ = &stick_->object();
    gear_button_ = aircraft_->landingGear;
    if (!rect_of(gear_button_)) {
        why = "the gear button has no screen rectangle";
        return false;
    }
    boost_button_ = aircraft_->x1Btn ? aircraft_->x1Btn->parent() : nullptr;
    if (!rect_of(boost_button_)) boost_button_ = nullptr;
    hold_button_ = aircraft_->btnHold ? aircraft_->btnHold->parent() : nullptr;
    if (!rect_of(hold_button_)) hold_button_ = nullptr;
    route_alert_ = aircraft_->alert_for_route;
    refuel_button_ = nullptr;
    if (manager_->alert_fuel)
        for (td::SceneObject* child : manager_->alert_fuel->children())
            if (child->name() == "Refuel" && rect_of(child)) refuel_button_ = child;

    route_zones_.clear();
    for (const td::Collider* c : engine_.world().find_components<td::Collider>(true))
        if (c->is_trigger && c->object().compare_tag(kRouteZoneTag)) route_zones_.push_back(c->handle());

    checkpoints_.clear();
    for (auto* sprite : engine_.world().find_components<game::destroy_this>(true))
        checkpoints_.push_back({sprite->handle(), sprite->this_number});
    // Stable: sprites sharing a number keep scene order, which std::sort leaves to each library.
    std::stable_sort(checkpoints_.begin(), checkpoints_.end(),
                     [](const Checkpoint& a, const Checkpoint& b) { return a.number < b.number; });

    // A finish zone is flown into; a pad needs a stop inside it, so a zone is preferred.
    const auto finishes = engine_.world().find_with_tag(kFinishZoneTag);
    const auto pads = engine_.world().find_with_tag(kLandingPadTag);
    if (finishes.empty() && pads.empty()) {
        why = "the scene has no finish zone or landing pad";
        return false;
    }
    const bool finish = !finishes.empty();
    const td::Transform& zone = (finish ? finishes.front() : pads.front())->transform();
    target_ = zone.position();
    td::Vec3 heading = zone.forward();
    heading.y = 0.0f;
    if (td::length(heading) < 0.1f) {
        why = "the landing target has no level heading";
        return false;
    }
    final_dir_ = td::normalized(heading);
    if (target_.y <= kGroundZoneHeight) {
        landing_ = finish ? Landing::GroundFinish : Landing::GroundPad;
        final_height_ = 0.0f;
    } else {
        landing_ = finish ? Landing::RaisedFinish : Landing::RaisedPad;
        final_height_ = target_.y - kRaisedFinalBelowCentre;
    }
    phase_ = Phase::WaitForControls;
    measured_ = false;
    holding_ = false;
    route_alerts_ = 0;
    refuels_ = 0;
    gate_distance_ = kGateDistance;
    return true;
}

const char* BotPilot::phase_name() const {
    switch (phase_) {
        case Phase::WaitForControls:
            return "wait for controls";
        case Phase::Takeoff:
            return "takeoff";
        case Phase::Route:
            return "route";
        case Phase::Approach:
            return "approach";
        case Phase::Final:
            return "final";
        case Phase::Rollout:
            return "rollout";
        case Phase::Stopping:
            return "stopping";
    }
    return "";
}

int BotPilot::sprites_passed() const {
    return game::shared().game_manager.sprite_obj_count;
}

td::Vec3 BotPilot::aircraft_position() const {
    return aircraft_ ? aircraft_->transform().position() : td::Vec3{};
}

void BotPilot::update_measurements() {
    const td::Transform& t = aircraft_->transform();
    const td::Vec3 forward = t.forward();
    const td::Vec3 position = t.position();
    const float heading = heading_of(forward);
    const float climb = std::asin(td::clamp(forward.y, -1.0f, 1.0f)) * kRadToDeg;
    if (measured_) {
        yaw_rate_ = wrap_degrees(heading - heading_) / kFrameTime;
        climb_rate_ = (climb - climb_angle_) / kFrameTime;
        td::Vec3 moved = position - position_;
        ground_speed_ = td::length(moved) / kFrameTime;
    }
    position_ = position;
    heading_ = heading;
    climb_angle_ = climb;
    measured_ = true;
}

const BotPilot::Checkpoint* BotPilot::next_checkpoint() const {
    for (const Checkpoint& c : checkpoints_) {
        auto* sprite = static_cast<game::destroy_this*>(engine_.world().resolve(c.sprite));
        if (sprite && sprite->play_once && sprite->object().active_in_hierarchy()) return &c;
    }
    return nullptr;
}

td::Vec3 BotPilot::following_point(const Checkpoint& current) const {
    for (const Checkpoint& c : checkpoints_) {
        if (c.number <= current.number) continue;
        auto* sprite = static_cast<game::destroy_this*>(engine_.world().resolve(c.sprite));
        if (sprite && sprite->play_once && sprite->object().active_in_hierarchy())
            return sprite->transform().position();
    }
    // After the last one the route turns onto the final line.
    return on_final(-gate_distance_);
}

float BotPilot::along_final() const {
    return td::dot(position_ - target_, final_dir_);
}

float BotPilot::off_final() const {
    const td::Vec3 d = position_ - on_final(along_final());
    return td::length(td::Vec3{d.x, 0.0f, d.z});
}

td::Vec3 BotPilot::on_final(float along) const {
    return target_ + final_dir_ * along;
}

td::Vec3 BotPilot::lead_point(td::Vec3 target, td::Vec3 from, td::Vec3 then) const {
    // The line through the checkpoint that a smooth route would follow there: the bisector of the
    // legs in and out. Aiming at a point on it short of the checkpoint, and sliding that point in as
    // the aircraft closes, brings the aircraft through on that line instead of cutting the corner,
    // which a slow-turning aircraft could not take.
    td::Vec3 in = target - from;
    td::Vec3 out = then - target;
    in.y = 0.0f;
    out.y = 0.0f;
    if (td::length(in) < 1.0f || td::length(out) < 1.0f) return target;
    td::Vec3 tangent = td::normalized(in) + td::normalized(out);
    if (td::length(tangent) < 0.1f) return target;
    tangent = td::normalized(tangent);
    td::Vec3 to = target - position_;
    to.y = 0.0f;
    const float lead = std::min(kLeadFraction * td::length(to), kMaxLead);
    return target - tangent * lead;
}

float BotPilot::steer_toward(td::Vec3 target) const {
    const td::Vec3 to = target - position_;
    const float error = wrap_degrees(heading_of(to) - heading_);
    const float wanted_rate = td::clamp(kHeadingGain * error, -kMaxTurnRate, kMaxTurnRate);
    const float speed = std::max(ground_speed_ / kUnitSpeedPace, 0.2f);
    const float per_stick = kTurnPerStick * speed / kStickToTurnInput;
    const float x = (wanted_rate + kTurnRateGain * (wanted_rate - yaw_rate_)) / per_stick;
    return td::clamp(x, -1.0f, 1.0f);
}

float BotPilot::hold_height(float height, float max_rate) const {
    const float rate = td::clamp(kHeightGain * (height - position_.y), -max_rate, max_rate);
    const float pace = std::max(ground_speed_, 3.0f);
    const float wanted = std::clamp(std::asin(td::clamp(rate / pace, -0.9f, 0.9f)) * kRadToDeg,
                                    -kMaxClimbAngle, kMaxClimbAngle);
    const float angle = wanted + kClimbAngleGain * (wanted - climb_angle_) - kClimbDamping * climb_rate_;
    // Nose up is a negative pitch, and pulling the stick down (negative y) raises the nose. At flying
    // speed a unit of stick pitches by the aircraft's pitch factor and five degrees more.
    const float per_stick = static_cast<float>(aircraft_->bend_yAxis) + kPitchBeyondFactor;
    return td::clamp(-angle / per_stick, -1.0f, 1.0f);
}

float BotPilot::clear_height(float wanted) {
    if (climb_frames_ > 0) --climb_frames_;
    if (look_wait_ > 0) {
        --look_wait_;
    } else if (physics_ && ground_speed_ > 1.0f) {
        look_wait_ = kLookAheadEveryFrames - 1;
        const float rad = heading_ / kRadToDeg;
        const td::Vec3 ahead{std::sin(rad), 0.0f, std::cos(rad)};
        const float reach = std::max(kMinLookAhead, ground_speed_ * kLookAheadSeconds);
        const float from = std::max(position_.y, wanted);
        if (physics_->raycast(td::Vec3{position_.x, from, position_.z}, ahead, reach)) {
            // Something solid ahead at the height to be flown: find the lowest clear one above.
            float h = from + kClearanceStep;
            while (h < kHighestClimb &&
                   physics_->raycast(td::Vec3{position_.x, h, position_.z}, ahead, reach))
                h += kClearanceStep;
            climb_height_ = std::max(climb_frames_ > 0 ? climb_height_ : 0.0f, h + kClearanceMargin);
            climb_frames_ = kClimbHoldFrames;
        }
    }
    return climb_frames_ > 0 ? std::max(wanted, climb_height_) : wanted;
}

float BotPilot::keep_out_of_route_zones(float x) {
    if (!physics_ || ground_speed_ < 1.0f || (route_zones_.empty() && !plain_queries_)) return x;
    const float rad = heading_ / kRadToDeg;
    const td::Vec3 ahead{std::sin(rad), 0.0f, std::cos(rad)};
    const td::Vec3 probe = position_ + ahead * (ground_speed_ * kZoneLookAheadSeconds);
    const td::Collider* zone = route_zone_at(probe);
    if (!zone) return x;
    // Turn away from the side the zone lies on.
    const td::Vec3 to = zone->object().transform().position() - position_;
    const float side = ahead.x * to.z - ahead.z * to.x;  // positive: the zone is on the left
    return td::clamp(x + (side > 0.0f ? kZoneSteer : -kZoneSteer), -1.0f, 1.0f);
}

const td::Collider* BotPilot::route_zone_at(td::Vec3 probe) {
    // The physics world's overlap query builds the world shape of every collider in the scene,
    // each frame; the same tests over the route zones alone find the same zones. Only when two
    // touch at once is the query asked, for which of them comes first in its order.
    if (!plain_queries_) {
        const td::WorldShape sphere = td::WorldShape::sphere(probe, kZoneProbeRadius);
        const td::Bounds sphere_bounds = sphere.bounds();
        const td::Collider* found = nullptr;
        int touching = 0;
        for (td::ComponentHandle h : route_zones_) {
            const auto* c = static_cast<const td::Collider*>(engine_.world().resolve(h));
            // As the query: triggers included, every layer, registered colliders that are on.
            if (!c || !c->is_trigger || !c->in_physics_world() || td::layer_bit(c->object().layer()) == 0 ||
                !c->is_active_and_enabled())
                continue;
            // The cached shape is the world shape, rebuilt only when the zone's transform chain moves.
            const td::WorldShape& shape = c->cached_shape();
            td::ShapeContact contact;
            if (!c->last_cached_bounds().overlaps(sphere_bounds) ||
                !td::shape_contact(sphere, shape, 0.0f, contact))
                continue;
            found = c;
            ++touching;
        }
        if (touching < 2) return found;
    }
    physics_->overlap_sphere(probe, kZoneProbeRadius, nearby_, td::kAllLayers, true);
    for (const td::Collider* c : nearby_)
        if (c->is_trigger && c->object().compare_tag(kRouteZoneTag)) return c;
    return nullptr;
}

void BotPilot::move_stick(float x, float y) {
    const td::Vec2 at{stick_centre_.x + x * stick_travel_, stick_centre_.y + y * stick_travel_};
    touches_->hold(kStickFinger, at);
}

bool BotPilot::tap(const td::SceneObject* widget) {
    // One tap at a time, so a button that answers a frame late is not pressed twice.
    if (tap_cooldown_ > 0) return false;
    const td::RectTransform* r = rect_of(widget);
    if (!r) return false;
    touches_->tap(rect_centre(r->screen_rect()));
    tap_cooldown_ = kTapCooldownFrames;
    return true;
}

void BotPilot::set_throttle_full() {
    const td::Rect r = rect_of(throttle_object_)->screen_rect();
    const float y = r.y + r.height * 0.5f;
    touches_->touch_begin(kThrottleFinger, {r.x + r.width - 1.0f, y});
    touches_->touch_move(kThrottleFinger, {r.x + r.width + 40.0f, y});
    touches_->touch_end(kThrottleFinger);
}

void BotPilot::hold_button(bool down) {
    if (!hold_button_ || down == holding_) return;
    if (down)
        touches_->touch_begin(kHoldFinger, rect_centre(rect_of(hold_button_)->screen_rect()));
    else
        touches_->touch_end(kHoldFinger);
    holding_ = down;
}

void BotPilot::step() {
    if (!aircraft_) return;
    update_measurements();
    if (tap_cooldown_ > 0) --tap_cooldown_;
    const bool alert = shown(route_alert_);
    if (alert && !alert_seen_) ++route_alerts_;
    alert_seen_ = alert;

    if (phase_ == Phase::WaitForControls) {
        // The knob measures its rest place when it first shows; until then it cannot be held.
        if (!shown(joystick_object_) || !shown(throttle_object_) || stick_->guiTouchOffset.x <= 0.0f) return;
        stick_centre_ = rect_centre(stick_->defaultRect);
        stick_travel_ = stick_->guiTouchOffset.x;
        touches_->touch_begin(kStickFinger, stick_centre_);
        set_throttle_full();
        phase_ = Phase::Takeoff;
        return;
    }

    // A frozen flight (the low-fuel panel) waits for the refuel button.
    if (manager_ && shown(manager_->alert_fuel) && shown(refuel_button_) && tap(refuel_button_)) ++refuels_;

    // Boost once rolling: the fuel lasts the route only at the boosted pace.
    if (!boost_on_ && boost_button_ && shown(boost_button_) && ground_speed_ > 1.0f)
        boost_on_ = tap(boost_button_);

    const bool gear_down = aircraft_->isLandingGear;
    const bool gear_free = aircraft_->gear_anim;
    const Checkpoint* next = next_checkpoint();
    if ((phase_ == Phase::Takeoff || phase_ == Phase::Route) && !next) phase_ = Phase::Approach;

    float x = 0.0f;
    float y = 0.0f;
    const float along = along_final();
    if ((phase_ == Phase::Final || phase_ == Phase::Rollout || phase_ == Phase::Stopping) &&
        along > kGoAroundPast) {
        phase_ = Phase::Approach;
        gate_distance_ = kGoAroundGateDistance;
        hold_button(false);
    }
    switch (phase_) {
        case Phase::WaitForControls:
            break;
        case Phase::Takeoff:
        case Phase::Route: {
            auto* sprite = static_cast<game::destroy_this*>(engine_.world().resolve(next->sprite));
            const td::Vec3 target = sprite->transform().position();
            if (next->number != target_number_) {
                // A new target: the leg starts where the aircraft is now.
                leg_start_ = position_;
                target_number_ = next->number;
            }
            x = keep_out_of_route_zones(steer_toward(lead_point(target, leg_start_, following_point(*next))));
            const bool rolling = ground_speed_ < kRotateSpeed && phase_ == Phase::Takeoff;
            y = rolling ? 0.0f : hold_height(clear_height(target.y), kClimbRate);
            if (position_.y > 5.0f) phase_ = Phase::Route;
            if (gear_down && gear_free && position_.y > kGearUpHeight && shown(gear_button_))
                tap(gear_button_);
            break;
        }
        case Phase::Approach: {
            // Onto the final line from its gate; from behind the target or far off the line, by the
            // gate itself.
            const float cruise = std::max(final_height_, kApproachHeight);
            const bool on_line = along < -gate_distance_ * 0.5f && off_final() < kJoinOffset &&
                                 std::fabs(wrap_degrees(heading_of(final_dir_) - heading_)) < kJoinHeading;
            const td::Vec3 gate = on_final(-gate_distance_);
            const td::Vec3 to_gate = gate - position_;
            if (on_line || td::length(td::Vec3{to_gate.x, 0.0f, to_gate.z}) < kGateReach) {
                phase_ = Phase::Final;
            }
            x = keep_out_of_route_zones(steer_toward(on_line ? on_final(along + kApproachLead) : gate));
            y = hold_height(clear_height(cruise), kClimbRate);
            if (gear_down && gear_free && position_.y > kGearUpHeight && shown(gear_button_))
                tap(gear_button_);
            break;
        }
        case Phase::Final: {
            x = steer_toward(on_final(std::min(along, -kFinalAimMin) + kApproachLead));
            if (landing_ == Landing::GroundFinish || landing_ == Landing::GroundPad) {
                const bool lined_up =
                    off_final() < kLinedUpOffset &&
                    std::fabs(wrap_degrees(heading_of(final_dir_) - heading_)) < kLinedUpHeading;
                if (!gear_down && gear_free && shown(gear_button_)) tap(gear_button_);
                // Down to the floor only over the last stretch, which is land up to the target.
                if (gear_down && lined_up && along > -kDescentStart)
                    y = hold_height(0.0f, kDescentRate);
                else
                    y = hold_height(kApproachHeight, kClimbRate);
                if (gear_down && position_.y <= kTouchdownHeight) phase_ = Phase::Rollout;
            } else {
                y = hold_height(final_height_, kClimbRate);
                // Holding from the coasting distance stops the aircraft over the pad's centre.
                const float coast = ground_speed_ * kCoastPerPace;
                if (landing_ == Landing::RaisedPad && along > -coast - kCoastMargin &&
                    std::fabs(position_.y - final_height_) < kPadHeightTolerance)
                    phase_ = Phase::Stopping;
            }
            break;
        }
        case Phase::Rollout: {
            x = steer_toward(on_final(along + kApproachLead));
            y = kRolloutStickY;
            // A pad on the ground has to be stopped in; a finish zone is rolled into.
            if (landing_ == Landing::GroundPad && along > -ground_speed_ * kCoastPerPace - kCoastMargin)
                hold_button(true);
            break;
        }
        case Phase::Stopping: {
            x = steer_toward(on_final(along + kApproachLead));
            y = hold_height(final_height_, kClimbRate);
            hold_button(true);
            break;
        }
    }
    move_stick(x, y);
}

// ---- flying a mission ----

namespace {

// Why a flight the mission manager failed went wrong, from the mission's own outcome flags.
std::string failure_reason(const game::Game_Manager& manager, const game::HeliController* aircraft) {
    const auto& s = game::shared();
    if (s.plane_activator.is_missionTimeOver) return "the mission timer ran out";
    if (manager.fuel_index < 0) return "the fuel ran out";
    if (s.collision.isWaterDetected) return "the aircraft went into the water";
    if (s.collision.environment_collision) return "the aircraft crashed into the ground or scenery";
    if (aircraft && aircraft->boundry_alarming > 5.0f) return "the aircraft stayed outside the mission area";
    return "the mission failed";
}

}  // namespace

FlightResult fly_mission(const Options& options, int mission, int aircraft, const FlyConfig& config) {
    FlightResult result;
    // A save failing during the flight is reported once, in `result.unsaved`.
    auto engine = make_tool_engine(options, std::cerr);
    if (config.plain_physics)
        if (auto* physics = engine->system<td::PhysicsWorld>()) physics->set_broadphase(false);
    const int scene = mission + 1;
    if (scene < 2 || scene >= engine->scenes().count()) {
        result.cannot_fly = true;
        result.reason = "there is no mission " + std::to_string(mission);
        return result;
    }
    auto& store = engine->store();
    // Enough for the entry fee, which grows with the mission number.
    const int fee = mission <= 2 ? 10000 : (mission - 1) * 10000;
    if (!store.has(game::keys::health_Index)) store.set_int(game::keys::health_Index, std::max(100000, fee));
    if (!store.has(game::keys::level_played)) store.set_int(game::keys::level_played, mission - 1);

    // A field that does not build or fails its structural check is reported, not flown. The check
    // looks at the built scene before it goes live, since its hooks may trip over what it finds.
    try {
        game::shared().store.plane_number = aircraft;
        game::load_checked_mission(engine->scenes(), scene);
    } catch (const td::SceneError& e) {
        result.cannot_fly = true;
        result.reason = e.what();
        return result;
    }

    BotPilot pilot(*engine);
    pilot.set_plain_queries(config.plain_queries);
    if (!pilot.attach(result.reason)) {
        result.cannot_fly = true;
        return result;
    }

    const auto& gm = game::shared().game_manager;
    const auto limit_frames = static_cast<std::uint64_t>(config.time_limit / BotPilot::kFrameTime);
    std::uint64_t frames = 0;
    bool done = false;
    while (!done && frames < limit_frames && !engine->quit_requested()) {
        pilot.step();
        engine->frame(BotPilot::kFrameTime);
        ++frames;
        if (config.trace && frames % 60 == 0) {
            const auto p = pilot.aircraft_position();
            *config.trace << std::fixed << std::setprecision(1) << engine->time().time << " s: phase "
                          << pilot.phase_name() << ", at " << p.x << " " << p.y << " " << p.z << ", sprites "
                          << pilot.sprites_passed() << "\n";
        }
        const game::Game_Manager* manager = gm.instance;
        if (!manager) {
            result.reason = "the mission scene went away";
            break;
        }
        // Done once the manager has run its completion or failure.
        if (!manager->isCompleteOnce) {
            result.complete = true;
            done = true;
        } else if (!manager->isFailedOnce) {
            result.reason = failure_reason(*manager, dynamic_cast<const game::HeliController*>(manager->hel));
            done = true;
        } else if (frames == 1 && !manager->isPlaying) {
            result.reason = "the life cash does not cover the entry fee";
            done = true;
        }
    }
    if (!done && result.reason.empty()) result.reason = "the time limit ran out";

    const game::Game_Manager* manager = gm.instance;
    if (result.complete && manager) {
        for (const td::SceneObject* star : manager->stars_on_Complete)
            if (star && star->active_self()) ++result.stars;
        result.coins = manager->current_score;
    }
    if (auto* activator = game::shared().plane_activator.instance; activator && activator->isTime_Based)
        result.time_left = std::max(0.0, static_cast<double>(activator->missionTime));
    result.sprites = pilot.sprites_passed();
    result.route_alerts = pilot.route_alerts();
    result.refuels = pilot.refuels();
    result.life_cash = store.get_int(game::keys::health_Index);
    result.game_seconds = engine->time().time;
    result.frames = frames;
    result.final_position = pilot.aircraft_position();
    std::ostringstream unsaved;
    if (!save_for_good(store, options, "the flight's coins and progress are lost", unsaved))
        result.unsaved = unsaved.str();
    return result;
}

int fly_command(const Options& options, int mission, int aircraft, bool as_json, std::ostream& out,
                std::ostream& err) {
    FlightResult r;
    try {
        r = fly_mission(options, mission, aircraft);
    } catch (const td::SceneError& e) {
        err << e.what() << "\n";
        return 1;
    }
    const char* outcome = r.complete ? "complete" : r.cannot_fly ? "cannot be flown" : "failed";
    if (as_json) {
        nlohmann::json j = {{"mission", mission},
                            {"aircraft", aircraft},
                            {"outcome", outcome},
                            {"reason", r.reason},
                            {"stars", r.stars},
                            {"sprites", r.sprites},
                            {"coins", r.coins},
                            {"life_cash", r.life_cash},
                            {"route_alerts", r.route_alerts},
                            {"refuels", r.refuels},
                            {"game_seconds", r.game_seconds},
                            {"frames", r.frames}};
        if (r.time_left >= 0.0) j["time_left"] = r.time_left;
        out << j.dump() << "\n";
    } else {
        out << "mission " << mission << ", aircraft " << aircraft << ": " << outcome;
        if (!r.complete) out << " (" << r.reason << ")";
        out << "\n";
        if (!r.cannot_fly) {
            out << "  stars " << r.stars << ", sprites " << r.sprites << ", coins " << r.coins
                << ", life cash " << r.life_cash << ", route alerts " << r.route_alerts << ", refuels "
                << r.refuels << "\n"
                << "  " << std::fixed << std::setprecision(3) << r.game_seconds << " s of game time, "
                << r.frames << " frames";
            if (r.time_left >= 0.0) out << ", " << r.time_left << " s left on the timer";
            out << "\n";
        }
    }
    err << r.unsaved;
    return r.complete && r.unsaved.empty() ? 0 : 1;
}

}  // namespace touchdown
