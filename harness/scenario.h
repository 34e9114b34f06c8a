// Scripted scenarios: a JSON script that drives a headless engine at a fixed frame rate and checks
// what happened (settings store, objects' active state, field values, the active scene).
//
//   {"name": "pause", "store": {"cash": 100}, "start": 0, "fps": 60, "seed": 1,
//    "steps": [{"wait": 2}, {"call": "PauseMenu.open"}, {"expect": {"active": ["Canvas/Pause"]}},
//              {"wait_until": {"scene": "Menu"}, "timeout": 5}]}
//
// Built-in steps:
//   {"wait": seconds}       frames for that long at the fixed rate, whatever the time scale
//   {"frames": n}
//   {"load": index or name, "timeout": s}   asynchronous load, frames until it is done
//   {"call": "Class.op"}, {"call": "path/to/Object:Class.op"}, {"call": {"op": ..., "arg": value}}
//                           on the live component (the first on an active object) or the
//                           named object's; the argument is typed by the operation
//   {"set": {"Class.field": value, "path:Class.field": value}}   static or live-component fields
//   {"expect": {checks}}    each check that does not hold is reported and the run goes on
//   {"wait_until": {checks}, "timeout": s}   frames until every check holds (default 10 s)
// Checks: "store" {key: int, string or null for absent}, "active" / "inactive" [object names],
// "field" {"[path:]Class.field": value}, "scene" index or name; poses and shown renderers in
// scenario_motion.h. Any step may carry a "note".
//
// Steps and the keys of expect bodies are looked up in tables that other modules extend with
// register_step_kind and register_condition_kind (touches, sliders, audio, ads, clocks...).
// Names in a step (classes, operations, fields) are resolved when the step starts; an unknown one
// makes the scenario bad (exit 2) rather than failed (exit 1).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/engine.h"
#include "harness/frame_driver.h"

namespace touchdown {

// A scenario that cannot be run as written: bad JSON, an unknown step kind, class, operation or
// field, or a value of the wrong type.
class ScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The state of one run, handed to every step handler.
class ScenarioRun {
  public:
    ScenarioRun(td::Engine& engine, int fps, std::string label, std::ostream& out, std::ostream& err);

    td::Engine& engine() const { return engine_; }
    int fps() const { return fps_; }
    float frame_time() const { return 1.0f / static_cast<float>(fps_); }
    // Whole frames in `seconds` at the fixed rate.
    int frames_in(double seconds) const;

    // The most frames the whole run may take (0: no limit).
    void set_frame_budget(std::uint64_t frames) { budget_ = frames; }
    // Called after every frame; once it returns false no frame runs any more.
    void set_between_frames(BetweenFrames between_frames) { between_frames_ = std::move(between_frames); }
    bool interrupted() const { return interrupted_; }
    // Runs up to `n` frames at the fixed frame time, fewer when the game quits, the budget is spent
    // or the run was interrupted; returns how many ran.
    int run_frames(int n);
    std::uint64_t frames_run() const { return frames_; }

    // A check of the current step: count it, and report it when it failed.
    void count_check() { ++checks_; }
    void fail(const std::string& expected, const std::string& found);
    int checks() const { return checks_; }
    int failures() const { return failures_; }

    void begin_step(int number, std::string kind);
    int step_number() const { return step_; }
    const std::string& step_kind() const { return kind_; }
    const std::string& label() const { return label_; }

    // Lookups for handlers; unknown names throw ScenarioError.
    const td::ClassInfo& class_named(std::string_view name) const;
    const td::FieldInfo& field_named(const td::ClassInfo& cls, std::string_view name) const;
    const td::OpInfo& op_named(const td::ClassInfo& cls, std::string_view name) const;
    // The live component of a class: the first one on an active object, or null.
    td::GameComponent* live_component(const td::ClassInfo& cls) const;
    // For reading: the live component, else the first of the class on any object, or null.
    td::GameComponent* any_component(const td::ClassInfo& cls) const;
    // Reference values in scripts are absolute object paths.
    td::SceneObject* find_path(std::string_view path) const;

    std::ostream& out() const { return out_; }
    std::ostream& err() const { return err_; }

    // Read positions in the engine's logs, so each audio or ad check sees what came since the last.
    // They live with the run: a later run must not start from an earlier one's positions.
    struct LogCursors {
        std::size_t audio = 0;
        std::size_t ads = 0;
    };
    LogCursors& log_cursors() const { return cursors_; }

    // What the pose checks last found, by check kind and object name, so that a later step can
    // ask for it unchanged. Lives with the run, like the log cursors.
    using SeenPoses = std::map<std::string, std::array<float, 4>, std::less<>>;
    SeenPoses& seen_poses() const { return poses_; }

  private:
    td::Engine& engine_;
    int fps_;
    std::string label_;
    std::ostream& out_;
    std::ostream& err_;
    std::uint64_t frames_ = 0;
    std::uint64_t budget_ = 0;  // 0: no limit
    BetweenFrames between_frames_;
    bool interrupted_ = false;
    int checks_ = 0;
    int failures_ = 0;
    int step_ = 0;
    std::string kind_;
    mutable LogCursors cursors_;
    mutable SeenPoses poses_;
};

// An object named in a script, prepared once and looked up each time it is needed:
//   "Canvas/Pause"       the object at that path
//   "@Class"             the object of the class's live component (else of its first component anywhere)
//   "@Class.field"       the object a reference field of that component points at
//   "@Class.field[i]"    the same for element i of a reference list
class ObjectName {
  public:
    static ObjectName parse(const ScenarioRun& run, std::string_view text);
    td::SceneObject* find(const ScenarioRun& run) const;
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    const td::ClassInfo* cls_ = nullptr;
    const td::FieldInfo* field_ = nullptr;
    std::size_t index_ = 0;
};

// "Class.member" or "path/to/Object:Class.member".
struct MemberRef {
    std::string object_path;
    const td::ClassInfo* cls = nullptr;
    std::string member;

    static MemberRef parse(const ScenarioRun& run, std::string_view text);
    std::string text() const;
    // The component addressed: the object's first of the class when a path is given, else the
    // live component (or, when `reading`, any component of the class). Null when there is none.
    td::GameComponent* component(const ScenarioRun& run, bool reading) const;
};

// One condition of an "expect" or "wait_until" body.
struct Condition {
    std::string expected;  // what should hold, for the report: "Canvas/Pause active"
    // Whether it holds now; when it does not, `found` says what was there instead.
    std::function<bool(const ScenarioRun& run, std::string& found)> holds;
};

// Runs a step {"kind": value, option: ...}; `step` is the whole step object.
using StepHandler =
    std::function<void(ScenarioRun& run, const nlohmann::json& value, const nlohmann::json& step)>;
// Prepares the conditions of one key of an expect body.
using ConditionCompiler =
    std::function<void(const ScenarioRun& run, const nlohmann::json& value, std::vector<Condition>& out)>;

// Adds or replaces a step kind. `options` are the other keys its steps may carry ("note" is
// always allowed).
void register_step_kind(const std::string& name, StepHandler handler, std::vector<std::string> options = {});
// Adds or replaces a key of expect and wait_until bodies.
void register_condition_kind(const std::string& name, ConditionCompiler compile);
std::vector<std::string> step_kinds();

// The object names of a check's value: one name or a list of them; anything else throws
// ScenarioError naming `key`.
std::vector<std::string> name_list(const nlohmann::json& v, const char* key);

// Prepares every condition of an expect body; unknown keys and names throw ScenarioError.
std::vector<Condition> compile_conditions(const ScenarioRun& run, const nlohmann::json& body);

// Runs `scenario` on `engine` (scene list in place): writes the "store" values, loads the start
// scene at once (no frame runs before the first step), then runs the steps. Failed checks and
// errors go to `err`; a one-line summary goes to `out` unless `quiet`. Returns 0 when every check
// held, 1 when any failed or the start scene did not build, 2 for a bad scenario.
// `finish`, when given, runs after the last step and before the summary (the runner saves the
// store there); false makes the run fail. A `frame_budget` above 0 caps the frames of the whole
// run (fuzzing runs scripts whose waits could last for ever). `between_frames`, when given, is
// called after every frame (a window draws them); when it returns false the run stops there and
// fails, saying after which step.
int run_scenario(td::Engine& engine, const nlohmann::json& scenario, const std::string& label, bool quiet,
                 std::ostream& out, std::ostream& err,
                 const std::function<bool(std::ostream& err)>& finish = {}, std::uint64_t frame_budget = 0,
                 const BetweenFrames& between_frames = {});

}  // namespace touchdown
