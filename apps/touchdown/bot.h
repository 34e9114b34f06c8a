// The bot pilot: flies a loaded mission scene through the player's own controls only — scripted
// touches on the joystick knob, the throttle slider and the on-screen buttons — and the `fly`
// subcommand that loads a mission, lets the bot fly it and reports the outcome.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "apps/touchdown/runtime_setup.h"
#include "engine/core/handle.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"

namespace td {
class Engine;
class Input;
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

// Steers toward the next visible checkpoint sprite, then back onto the runway line, lowers the gear
// and sets down into the finish zone. It reads the scene (positions, what is shown) and writes
// nothing but touches.
class BotPilot {
  public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    explicit BotPilot(td::Engine& engine);

    // Finds the chosen aircraft, its controls and the checkpoints in the loaded scene. False (with
    // the reason in `why`) when the scene lacks something the bot needs.
    bool attach(std::string& why);
    // Queues this frame's touches; call once before each engine frame.
    void step();

    // Checkpoint sprites passed so far, as the mission counts them.
    int sprites_passed() const;
    td::Vec3 aircraft_position() const;

  private:
    enum class Phase : std::uint8_t { WaitForControls, Takeoff, Route, Approach, Rollout };

    // Held by handle: a passed sprite removes itself from the scene.
    struct Checkpoint {
        td::ComponentHandle sprite;
        int number;
    };

    void update_measurements();
    // The next checkpoint still to pass, or null when all are passed or gone.
    const Checkpoint* next_checkpoint() const;
    // The checkpoint after `current` that is shown, else the runway point the route returns to.
    td::Vec3 following_point(const Checkpoint& current, td::Vec3 at) const;
    // Where to aim on the way to `target` so the aircraft passes it heading from `from` toward `then`.
    td::Vec3 lead_point(td::Vec3 target, td::Vec3 from, td::Vec3 then) const;
    // Stick x that turns the aircraft toward `target` (xz plane).
    float steer_toward(td::Vec3 target) const;
    // Stick y that brings the aircraft's height to `height`, climbing or sinking at most `max_rate`.
    float hold_height(float height, float max_rate) const;
    void move_stick(float x, float y);
    // Taps the centre of the widget's screen rectangle; false when it could not this frame.
    bool tap(const td::SceneObject* widget);
    void set_throttle_full();
    static bool shown(const td::SceneObject* o);

    td::Engine& engine_;
    td::Input* input_ = nullptr;
    td::ScriptedInput* touches_ = nullptr;
    game::Game_Manager* manager_ = nullptr;
    game::HeliController* aircraft_ = nullptr;
    game::Aircraft_Handle* stick_ = nullptr;
    td::SceneObject* joystick_object_ = nullptr;
    td::Slider* throttle_ = nullptr;
    td::SceneObject* throttle_object_ = nullptr;
    td::SceneObject* gear_button_ = nullptr;
    td::SceneObject* boost_button_ = nullptr;
    td::SceneObject* refuel_button_ = nullptr;
    std::vector<Checkpoint> checkpoints_;
    td::Vec3 runway_start_;
    td::Vec3 runway_dir_{0.0f, 0.0f, 1.0f};
    td::Vec3 finish_;

    Phase phase_ = Phase::WaitForControls;
    bool boost_on_ = false;
    int tap_cooldown_ = 0;
    int target_number_ = -1;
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
    std::string reason;  // why it failed; empty on completion
    int stars = 0;
    int sprites = 0;
    int coins = 0;
    int life_cash = 0;
    double game_seconds = 0.0;
    std::uint64_t frames = 0;
    td::Vec3 final_position;
    std::string unsaved;  // when the store of a given data dir could not be saved: the report of it
};

struct FlyConfig {
    // Game seconds after which an unfinished flight counts as failed.
    double time_limit = 300.0;
};

// Loads mission `mission` (1..21) for aircraft number `aircraft` into a fresh engine built from
// `options` (a store in memory when its data dir is empty), gives the player the life cash for the fee when
// the store has none, and lets the bot fly until completion, failure or the time limit.
FlightResult fly_mission(const Options& options, int mission, int aircraft, const FlyConfig& config = {});

// The `fly` subcommand: runs fly_mission (on a store in memory when `options.data_dir` is empty)
// and prints the outcome as text or as one JSON object. 0 on completion, 1 on failure or when the
// store of the given data dir could not be saved.
int fly_command(const Options& options, int mission, int aircraft, bool as_json, std::ostream& out,
                std::ostream& err);

}  // namespace touchdown
