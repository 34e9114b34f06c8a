// The bot pilot: flies a loaded mission scene through the player's own controls only — scripted
// touches on the joystick knob, the throttle slider and the on-screen buttons — and the `fly`
// subcommand that loads a mission, lets the bot fly it and reports the outcome.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"
#include "harness/runtime_setup.h"

namespace td {
class Engine;
class Input;
class Collider;
class PhysicsWorld;
class ScriptedInput;
class SceneObject;
class Slider;
class Transform;
}  // namespace td

namespace game {
class Aircraft_Handle;
class Game_Manager;
class HeliController;
class destroy_this;
}  // namespace game

namespace touchdown {

// Takes off, steers through the checkpoint sprites in the order they are shown, climbs over what
// a forward ray cast finds in its way, then lines up with the finish zone or landing pad along the
// zone's own heading and lands: onto the floor and rolling for a zone on the ground, level through
// a raised finish zone, or stopping with the hold button over a raised pad. It reads the scene
// (positions, tags, what is shown) and writes nothing but touches.
class BotPilot {
  public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    explicit BotPilot(td::Engine& engine);
    // Lifts the fingers it keeps down, so the next pilot in the same engine starts with a free screen.
    ~BotPilot();
    BotPilot(const BotPilot&) = delete;
    BotPilot& operator=(const BotPilot&) = delete;

    // Finds the chosen aircraft, its controls, the checkpoints and the landing target in the loaded
    // scene. False (with the reason in `why`) when the scene lacks something the bot needs.
    bool attach(std::string& why);
    // Queues this frame's touches; call once before each engine frame.
    void step();

    // Checkpoint sprites passed so far, as the mission counts them.
    int sprites_passed() const;
    td::Vec3 aircraft_position() const;
    // Times the out-of-route alert came up.
    int route_alerts() const { return route_alerts_; }
    // Times the low-fuel panel stopped the flight and the refuel button was tapped.
    int refuels() const { return refuels_; }
    // What the pilot is doing now, in words.
    const char* phase_name() const;
    // On: the pilot asks the physics world's own queries over every collider instead of its
    // narrower ones. Kept so tests can pin the narrower queries against them; off by default.
    void set_plain_queries(bool on) { plain_queries_ = on; }

  private:
    enum class Phase : std::uint8_t { WaitForControls, Takeoff, Route, Approach, Final, Rollout, Stopping };
    // How the landing target is reached: rolled into (a finish zone on the ground), stopped in (a
    // pad on the ground), flown through (a raised finish zone) or stopped over (a raised pad).
    enum class Landing : std::uint8_t { GroundFinish, GroundPad, RaisedFinish, RaisedPad };

    // Held by handle: a passed sprite removes itself from the scene.
    struct Checkpoint {
        td::ComponentHandle sprite;
        int number;
    };

    void update_measurements();
    // The next checkpoint still to pass, or null when all are passed or gone.
    const Checkpoint* next_checkpoint() const;
    // The checkpoint after `current` that is shown, else the point the final approach begins at.
    td::Vec3 following_point(const Checkpoint& current) const;
    // Where to aim on the way to `target` so the aircraft passes it heading from `from` toward `then`.
    td::Vec3 lead_point(td::Vec3 target, td::Vec3 from, td::Vec3 then) const;
    // Stick x that turns the aircraft toward `target` (xz plane).
    float steer_toward(td::Vec3 target) const;
    // Stick y that brings the aircraft's height to `height`, climbing or sinking at most `max_rate`.
    float hold_height(float height, float max_rate) const;
    // The lowest height, at least `wanted`, that the forward ray casts find clear ahead.
    float clear_height(float wanted);
    // Stick x turned away from a route zone the aircraft is about to fly into.
    float keep_out_of_route_zones(float x);
    // The route zone a sphere at `probe` touches, the first in the physics world's order; null
    // when none does.
    const td::Collider* route_zone_at(td::Vec3 probe);
    // Signed distance along the final line from the target (negative before it) and off it.
    float along_final() const;
    float off_final() const;
    td::Vec3 on_final(float along) const;
    void move_stick(float x, float y);
    // Taps the centre of the widget's screen rectangle; false when it could not this frame.
    bool tap(const td::SceneObject* widget);
    void set_throttle_full();
    void hold_button(bool down);
    static bool shown(const td::SceneObject* o);

    td::Engine& engine_;
    td::Input* input_ = nullptr;
    td::ScriptedInput* touches_ = nullptr;
    td::PhysicsWorld* physics_ = nullptr;
    game::Game_Manager* manager_ = nullptr;
    game::HeliController* aircraft_ = nullptr;
    game::Aircraft_Handle* stick_ = nullptr;
    td::SceneObject* joystick_object_ = nullptr;
    td::Slider* throttle_ = nullptr;
    td::SceneObject* throttle_object_ = nullptr;
    td::SceneObject* gear_button_ = nullptr;
    td::SceneObject* boost_button_ = nullptr;
    td::SceneObject* hold_button_ = nullptr;
    td::SceneObject* refuel_button_ = nullptr;
    td::SceneObject* route_alert_ = nullptr;
    std::vector<Checkpoint> checkpoints_;
    std::vector<td::Collider*> nearby_;  // reused by the route-zone probe
    // The scene's route-zone triggers, found at attach; held by handle as a zone may be removed.
    std::vector<td::ComponentHandle> route_zones_;
    bool plain_queries_ = false;
    td::Vec3 target_;                       // the landing target's centre
    td::Vec3 final_dir_{0.0f, 0.0f, 1.0f};  // its heading, level
    float final_height_ = 0.0f;             // height flown over the target
    float gate_distance_ = 0.0f;            // how far before the target the final line is joined
    Landing landing_ = Landing::GroundFinish;

    Phase phase_ = Phase::WaitForControls;
    bool boost_on_ = false;
    bool holding_ = false;
    bool alert_seen_ = false;
    int route_alerts_ = 0;
    int refuels_ = 0;
    int tap_cooldown_ = 0;
    int target_number_ = -1;
    int climb_frames_ = 0;  // frames left of the climb over the last obstacle seen
    float climb_height_ = 0.0f;
    int look_wait_ = 0;  // frames until the look-ahead rays are cast again
    td::Vec3 leg_start_;
    td::Vec2 stick_centre_;
    float stick_travel_ = 0.0f;

    // Measured each frame from the aircraft's transform.
    td::Vec3 position_;
    float heading_ = 0.0f;       // degrees, 0 along +z, positive to the right
    float yaw_rate_ = 0.0f;      // degrees per second
    float climb_angle_ = 0.0f;   // degrees, nose up positive
    float climb_rate_ = 0.0f;    // of the climb angle, degrees per second
    float ground_speed_ = 0.0f;  // distance per second
    bool measured_ = false;
};

// The outcome of one flight.
struct FlightResult {
    bool complete = false;
    // The scene has no playing field the bot can fly (no such mission, no aircraft controller, no
    // controls, no landing target): nothing was flown. `reason` says what is missing.
    bool cannot_fly = false;
    std::string reason;  // why it failed or could not be flown; empty on completion
    int stars = 0;
    int sprites = 0;
    int coins = 0;
    int life_cash = 0;
    double game_seconds = 0.0;
    std::uint64_t frames = 0;
    td::Vec3 final_position;
    int route_alerts = 0;     // times the out-of-route alert came up
    int refuels = 0;          // times the low-fuel panel stopped the flight
    double time_left = -1.0;  // seconds left on the mission timer, 0 once run out; -1 when not timed
    std::string unsaved;      // when the store of a given data dir could not be saved: the report of it
};

struct FlyConfig {
    // Game seconds after which an unfinished flight counts as failed.
    double time_limit = 600.0;
    // When set, a line a second of game time: the pilot's phase, the aircraft's position, sprites.
    std::ostream* trace = nullptr;
    // The pilot's plain queries (see BotPilot::set_plain_queries), for tests.
    bool plain_queries = false;
    // The physics world without its grid: every step looks at every pair and every query walks
    // every collider. For tests that pin the grid against the plain way on real flights.
    bool plain_physics = false;
};

// Loads mission `mission` (1..21) for aircraft number `aircraft` into a fresh engine built from
// `options` (a store in memory when its data dir is empty), gives the player the life cash for the fee when
// the store has none, and lets the bot fly until completion, failure or the time limit.
FlightResult fly_mission(const Options& options, int mission, int aircraft, const FlyConfig& config = {});

// The `fly` subcommand: runs fly_mission (on a store in memory when `options.data_dir` is empty)
// and prints the outcome as text or as one JSON object: "complete", "failed" or "cannot be flown"
// with the reason. 0 on completion, 1 otherwise, also when the store of a given data dir could not
// be saved.
int fly_command(const Options& options, int mission, int aircraft, bool as_json, std::ostream& out,
                std::ostream& err);

}  // namespace touchdown
