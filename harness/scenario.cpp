// The scenario runner and its built-in step kinds (wait, frames, load, call, set, expect,
// wait_until) and expect keys (store, active, inactive, field, scene).
#include "harness/scenario.h"

#include "harness/scenario_motion.h"
#include "harness/scenario_steps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/scene/field_value.h"

namespace touchdown {

using nlohmann::json;

namespace {

// Used by load and wait_until steps that give no "timeout". The seconds become frames through
// frames_in, so at 60 fps this allows 600 frames of game time, however long they take on the
// clock.
constexpr double kDefaultTimeout = 10.0;

std::string shown(const json& v) {
    return td::value_text(v);
}

// The options are the extra keys a step may carry beside its kind. kind_of refuses others, except
// "note", which it accepts for each kind without being listed here.
struct StepEntry {
    StepHandler run;
    std::vector<std::string> options;
};

// Sorted maps, so the "known: ..." lists in error messages come out in alphabetical order. Map
// nodes also stay in place when more kinds are registered, which kind_of relies on when it returns
// a reference to a key.
struct Tables {
    std::map<std::string, StepEntry> steps;
    std::map<std::string, ConditionCompiler> conditions;
};

// Declared ahead because tables() needs it, while its definition must follow the handlers it
// names.
void add_builtins(Tables& t);

// Built on first use, so a registration finds the built-ins already in place and replaces one if
// it reuses its name. add_builtins fills the local table passed to it; calling tables() from there
// would re-enter the initialisation of the static.
Tables& tables() {
    static Tables t = [] {
        Tables built;
        add_builtins(built);
        return built;
    }();
    return t;
}

// A missing key gives the fallback. A key that is present must hold a number of zero or more, so
// an explicit null is an error and not a way to ask for the default.
double seconds_option(const json& step, const char* key, double fallback) {
    auto it = step.find(key);
    if (it == step.end()) return fallback;
    // The type test comes first so that text or a list gets this message instead of a conversion
    // error from the json library.
    if (!it->is_number() || it->get<double>() < 0.0)
        throw ScenarioError(std::string("\"") + key + "\" must be a number of seconds, got " + shown(*it));
    return it->get<double>();
}

// Accepts whole numbers and names. With three scenes, 0 to 2 are valid and 3 throws; 2.0 is
// refused because json stores it as a floating-point number.
int scene_index(const ScenarioRun& run, const json& v) {
    auto& scenes = run.engine().scenes();
    if (v.is_number_integer()) {
        // Compared at 64 bits before narrowing: 4294967296 cut to an int would become 0 and pass
        // as the first scene.
        const auto i = v.get<std::int64_t>();
        if (i < 0 || i >= scenes.count())
            throw ScenarioError("no scene " + shown(v) + " (the list has " + std::to_string(scenes.count()) +
                                ")");
        return static_cast<int>(i);
    }
    if (v.is_string()) {
        const int i = scenes.index_of(v.get<std::string>());
        if (i < 0) throw ScenarioError("no scene named " + shown(v));
        return i;
    }
    throw ScenarioError("a scene is an index or a name, got " + shown(v));
}

// A negative active index means that no scene is active, so it is tested before the name is asked
// for.
std::string scene_text(const td::SceneManager& scenes) {
    if (scenes.active_index() < 0) return "no scene";
    return "scene " + std::to_string(scenes.active_index()) + " \"" + scenes.active_name() + "\"";
}

// Tells apart the two reasons for being inactive: the object's own flag is off, or the flag is on
// and something above it is off.
std::string activity(const td::SceneObject& o) {
    if (o.active_in_hierarchy()) return "active";
    return o.active_self() ? "inactive (a parent is inactive)" : "inactive";
}

// ---- steps ----

void step_wait(ScenarioRun& run, const json& v, const json&) {
    if (!v.is_number() || v.get<double>() < 0.0) throw ScenarioError("expected seconds, got " + shown(v));
    // Time is rounded to whole frames: at 60 fps, 0.5 s runs 30 frames, and 0.001 s is 0.06 of a
    // frame and runs none.
    run.run_frames(run.frames_in(v.get<double>()));
}

void step_frames(ScenarioRun& run, const json& v, const json&) {
    // The range is tested on the 64-bit value so that get<int> below can't wrap. Zero is accepted
    // and runs nothing.
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
        v.get<std::int64_t>() > std::numeric_limits<int>::max())
        throw ScenarioError("expected a frame count, got " + shown(v));
    run.run_frames(v.get<int>());
}

// Counts as one check, which fails when the load is still unfinished at the timeout or ends with
// an error. The scene and the timeout are both validated before the load starts, so a script
// mistake leaves no load under way.
void step_load(ScenarioRun& run, const json& v, const json& step) {
    const int index = scene_index(run, v);
    const double timeout = seconds_option(step, "timeout", kDefaultTimeout);
    auto& scenes = run.engine().scenes();
    auto op = scenes.load_async(index);
    const int limit = run.frames_in(timeout);
    // Tests done before the first frame, so a load that is already complete costs none. A result
    // of 0 from run_frames means the run can't advance (quit, interrupted or out of budget), and
    // further turns would only spin.
    for (int waited = 0; !op->done && waited < limit; ++waited)
        if (run.run_frames(1) == 0) break;
    run.count_check();
    const std::string expected =
        "scene " + std::to_string(index) + " \"" + scenes.scene(index).name + "\" loaded";
    // The error is looked at only once the load is done; before that the progress is reported
    // instead.
    if (!op->done)
        run.fail(expected + " within " + td::value_text(timeout) + " s",
                 "still loading (progress " + td::value_text(op->progress) + ")");
    else if (!op->error.empty())
        run.fail(expected, "the load failed: " + op->error);
}

// Converts the script's value to the kind the operation declares, or throws. A string argument is
// built from a view of `text`, which belongs to the caller and so must stay alive until the
// operation has been invoked.
td::Arg call_arg(const td::OpInfo& op, const json* arg, std::string& text) {
    // `arg` is null only when the script left the key out, so even "arg": null is refused for an
    // operation without an argument.
    if (op.arg == td::ArgKind::None) {
        if (arg) throw ScenarioError(op.name + " takes no argument");
        return td::Arg::none();
    }
    if (!arg) throw ScenarioError(op.name + " needs a " + td::to_string(op.arg) + " \"arg\"");
    const json& a = *arg;
    // A value that fits returns from its case; one that doesn't breaks out to the shared error
    // after the switch.
    switch (op.arg) {
        case td::ArgKind::Bool:
            if (!a.is_boolean()) break;
            return td::Arg::of(a.get<bool>());
        case td::ArgKind::Int:
            // Whole numbers within int range only, so 5.0 is refused here, while the Float case
            // accepts both 5 and 5.0.
            if (!a.is_number_integer() || a.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                a.get<std::int64_t>() > std::numeric_limits<int>::max())
                break;
            return td::Arg::of(a.get<int>());
        case td::ArgKind::Float:
            if (!a.is_number()) break;
            return td::Arg::of(a.get<float>());
        case td::ArgKind::String:
            if (!a.is_string()) break;
            text = a.get<std::string>();
            return td::Arg::of(std::string_view(text));
        case td::ArgKind::None:
            break;
    }
    throw ScenarioError(op.name + " takes a " + std::string(td::to_string(op.arg)) + ", got " + shown(a));
}

// Takes either "Class.op" or an object with "op" and an optional "arg". A wrong name or argument
// throws and ends the scenario, whereas a missing component is a failed check and the later steps
// still run.
void step_call(ScenarioRun& run, const json& v, const json&) {
    const json* target = &v;
    const json* arg = nullptr;
    if (v.is_object()) {
        // Without this test a misspelt key such as "args" would be dropped silently.
        for (auto& [key, value] : v.items())
            if (key != "op" && key != "arg")
                throw ScenarioError("unknown key \"" + key + "\" (known: op, arg)");
        if (!v.contains("op")) throw ScenarioError("a call object needs \"op\"");
        // `v` is const, and [] on a const json needs the key to exist, hence the contains tests
        // before both lookups.
        target = &v["op"];
        if (v.contains("arg")) arg = &v["arg"];
    }
    if (!target->is_string()) throw ScenarioError("expected \"Class.op\", got " + shown(*target));
    const MemberRef ref = MemberRef::parse(run, target->get<std::string>());
    const td::OpInfo& op = run.op_named(*ref.cls, ref.member);
    // Declared out here so that it outlives the invoke below, as a string argument views it.
    std::string text;
    const td::Arg a = call_arg(op, arg, text);
    td::GameComponent* c = ref.component(run, false);
    run.count_check();
    if (!c) {
        run.fail("a live " + ref.cls->name + (ref.object_path.empty() ? "" : " on " + ref.object_path) +
                     " to call " + op.name,
                 "none");
        return;
    }
    op.invoke(*c, a);
}

// A "[path:]Class.field" key and the value a script gives it, both checked before anything runs.
std::pair<MemberRef, const td::FieldInfo&> checked_field(const ScenarioRun& run, const std::string& key,
                                                         const json& value) {
    MemberRef ref = MemberRef::parse(run, key);
    const td::FieldInfo& f = run.field_named(*ref.cls, ref.member);
    try {
        td::check_field_value(f, value);
    } catch (const td::FieldValueError& e) {
        // Rethrown as the error type run_scenario reports as a script mistake, with the key in
        // front to show which entry was wrong.
        throw ScenarioError(key + ": " + e.what());
    }
    // Moving `ref` doesn't disturb `f`, which refers to the field description reached through the
    // class and not to anything inside `ref`.
    return {std::move(ref), f};
}

// Each entry is one check. The json object iterates in key order, not in the order written, so
// "A.y" is set before "B.x". Entries are checked and written one by one: a bad name in a later
// entry throws after earlier fields have been written.
void step_set(ScenarioRun& run, const json& v, const json&) {
    if (!v.is_object()) throw ScenarioError("expected {\"Class.field\": value}, got " + shown(v));
    for (auto& [key, value] : v.items()) {
        const auto [ref, field] = checked_field(run, key, value);
        const td::FieldInfo& f = field;
        // A static field has no instance, so a null component is normal for it and counts as
        // missing only for the other fields.
        td::GameComponent* c = f.is_static ? nullptr : ref.component(run, false);
        run.count_check();
        if (!f.is_static && !c) {
            run.fail("a live " + ref.cls->name + " to set " + key, "none");
            continue;
        }
        try {
            // The callback lets a path given as a value be resolved in the current world. What
            // goes wrong here is a failed check, unlike the errors of checked_field, which end the
            // scenario.
            td::write_field_value(f, c, value, [&run](std::string_view p) { return run.find_path(p); });
        } catch (const td::FieldValueError& e) {
            run.fail(key + " set to " + shown(value), e.what());
        }
    }
}

// All conditions are compiled before the first is evaluated, so a bad name stops the step before
// it counts a check. After that each one is evaluated, even when an earlier one failed.
void step_expect(ScenarioRun& run, const json& v, const json&) {
    const auto conditions = compile_conditions(run, v);
    for (auto& c : conditions) {
        run.count_check();
        std::string found;
        if (!c.holds(run, found)) run.fail(c.expected, found);
    }
}

// Passes when all conditions hold in the same evaluation; having held at different frames isn't
// enough. At 60 fps a timeout of 0.1 s gives a limit of 6, so up to 6 frames run and the
// conditions are evaluated up to 7 times, the last time after the final frame.
void step_wait_until(ScenarioRun& run, const json& v, const json& step) {
    const auto conditions = compile_conditions(run, v);
    const double timeout = seconds_option(step, "timeout", kDefaultTimeout);
    const int limit = run.frames_in(timeout);
    for (int waited = 0;; ++waited) {
        // Rebuilt on each turn, so a failure report describes the last evaluation and not an
        // earlier state.
        std::vector<std::pair<const Condition*, std::string>> failing;
        for (auto& c : conditions) {
            std::string found;
            if (!c.holds(run, found)) failing.emplace_back(&c, std::move(found));
        }
        // The order matters: a frame runs only if something still fails and the limit isn't
        // reached. When run_frames returns 0 the run can't advance, and the step ends with the
        // failures just found.
        if (failing.empty() || waited >= limit || run.run_frames(1) == 0) {
            // Counted once per condition at the end, so the number of checks doesn't depend on how
            // many frames were waited.
            for (std::size_t i = 0; i < conditions.size(); ++i) run.count_check();
            for (auto& [c, found] : failing)
                run.fail(c->expected + " within " + td::value_text(timeout) + " s", found);
            return;
        }
    }
}

// ---- expect keys ----

void cond_store(const ScenarioRun&, const json& v, std::vector<Condition>& out) {
    if (!v.is_object()) throw ScenarioError("\"store\" expects {key: value or null}, got " + shown(v));
    for (auto& [key, value] : v.items()) {
        // Floating-point numbers and booleans are refused at once, as the comparison below only
        // produces ints and strings. Null asks for the key to be absent.
        if (!(value.is_null() || value.is_string() ||
              (value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
               value.get<std::int64_t>() <= std::numeric_limits<int>::max())))
            throw ScenarioError("store \"" + key + "\": expected an int, a string or null, got " +
                                shown(value));
        Condition c;
        c.expected = "store \"" + key + "\" " + (value.is_null() ? "absent" : "= " + shown(value));
        // Captured by name: a lambda cannot capture a structured binding in every compiler.
        c.holds = [key = key, value = value](const ScenarioRun& run, std::string& found) {
            // The store is read at each evaluation, so wait_until sees values written while it
            // waits.
            const auto& store = run.engine().store();
            const auto type = store.type_of(key);
            if (!type) {
                found = "absent";
                return value.is_null();
            }
            json actual;
            if (*type == td::SettingsStore::ValueType::kInt)
                actual = store.get_int(key);
            else
                actual = std::string(store.get_string(key));
            found = shown(actual);
            // The type counts too: a stored string "5" doesn't equal the int 5. An expected null
            // never matches here, since the key exists, so the check for absence fails.
            return actual == value;
        };
        out.push_back(std::move(c));
    }
}

// Adds one condition for each name, so each is counted and reported on its own.
void cond_activity(const ScenarioRun& run, const json& v, std::vector<Condition>& out, bool want_active) {
    for (auto& text : name_list(v, want_active ? "active" : "inactive")) {
        Condition c;
        c.expected = text + (want_active ? " active" : " inactive");
        // The name is parsed while compiling, so a bad one throws before anything is evaluated.
        // The object itself is looked up at each evaluation, since it may appear or go away
        // between frames.
        c.holds = [name = ObjectName::parse(run, text), want_active](const ScenarioRun& r,
                                                                     std::string& found) {
            td::SceneObject* o = name.find(r);
            // A missing object fails "inactive" as well as "active".
            if (!o) {
                found = "no such object";
                return false;
            }
            found = activity(*o);
            return o->active_in_hierarchy() == want_active;
        };
        out.push_back(std::move(c));
    }
}

void cond_field(const ScenarioRun& run, const json& v, std::vector<Condition>& out) {
    if (!v.is_object()) throw ScenarioError("\"field\" expects {\"Class.field\": value}, got " + shown(v));
    for (auto& [key, value] : v.items()) {
        // Named copies, not a structured binding: the lambda below captures them.
        const auto checked = checked_field(run, key, value);
        const MemberRef ref = checked.first;
        const td::FieldInfo& f = checked.second;
        Condition c;
        c.expected = key + " = " + shown(value);
        // `ref` and `value` are copied because the locals end with this turn of the loop. `f` can
        // be held by reference since it names the class's field description, not the local pair.
        c.holds = [ref, &f, value = value](const ScenarioRun& r, std::string& found) {
            // Asks for reading access, so without a path the lookup falls back to any_component
            // and can find a component that a set or call step would not.
            td::GameComponent* comp = f.is_static ? nullptr : ref.component(r, true);
            if (!f.is_static && !comp) {
                found = "no " + ref.cls->name + (ref.object_path.empty() ? "" : " on " + ref.object_path);
                return false;
            }
            // Made anew for each evaluation, because the objects in the world can change between
            // frames.
            const td::LiveSet live(r.engine().world());
            found = shown(td::read_field_value(f, comp, &live));
            try {
                return td::field_value_equals(f, comp, value,
                                              [&r](std::string_view p) { return r.find_path(p); });
            } catch (const td::FieldValueError& e) {
                // An error in the comparison counts as not holding, with the reason added after
                // the value found, so wait_until can go on trying.
                found += " (" + std::string(e.what()) + ")";
                return false;
            }
        };
        out.push_back(std::move(c));
    }
}

void cond_scene(const ScenarioRun& run, const json& v, std::vector<Condition>& out) {
    // The scene is resolved once, so an unknown name or index throws at compile time and later
    // evaluations compare plain indices.
    const int index = scene_index(run, v);
    Condition c;
    c.expected =
        "scene " + std::to_string(index) + " \"" + run.engine().scenes().scene(index).name + "\" active";
    c.holds = [index](const ScenarioRun& r, std::string& found) {
        found = scene_text(r.engine().scenes());
        return r.engine().scenes().active_index() == index;
    };
    out.push_back(std::move(c));
}

// The braces after a handler list the option keys its steps may carry. A handler that reads an
// option from the step must have it listed here, or kind_of refuses the step.
void add_builtins(Tables& t) {
    t.steps["wait"] = {step_wait, {}};
    t.steps["frames"] = {step_frames, {}};
    t.steps["load"] = {step_load, {"timeout"}};
    t.steps["call"] = {step_call, {}};
    t.steps["set"] = {step_set, {}};
    t.steps["expect"] = {step_expect, {}};
    t.steps["wait_until"] = {step_wait_until, {"timeout"}};
    t.conditions["store"] = cond_store;
    // These two lambdas fit cond_activity to the compiler signature by fixing its last argument.
    t.conditions["active"] = [](const ScenarioRun& r, const json& v, std::vector<Condition>& out) {
        cond_activity(r, v, out, true);
    };
    t.conditions["inactive"] = [](const ScenarioRun& r, const json& v, std::vector<Condition>& out) {
        cond_activity(r, v, out, false);
    };
    t.conditions["field"] = cond_field;
    t.conditions["scene"] = cond_scene;
}

std::string join_keys(const std::vector<std::string>& keys) {
    std::string out;
    for (auto& k : keys) out += (out.empty() ? "" : ", ") + k;
    return out;
}

template <class Map>
std::vector<std::string> keys_of(const Map& m) {
    std::vector<std::string> out;
    for (auto& [k, v] : m) out.push_back(k);
    return out;
}

// The step's kind: the one key of the step that names a kind; every other key must be an option.
const std::string& kind_of(const json& step) {
    if (!step.is_object()) throw ScenarioError("a step is an object like {\"wait\": 1}, got " + shown(step));
    const auto& steps = tables().steps;
    const std::string* kind = nullptr;
    for (auto& [key, value] : step.items()) {
        if (!steps.count(key)) continue;
        if (kind)
            throw ScenarioError("a step has one kind, this one has \"" + *kind + "\" and \"" + key + "\"");
        // Points at the key in the table, not at the one from the step, because the reference
        // returned must outlive this loop.
        kind = &steps.find(key)->first;
    }
    if (!kind)
        throw ScenarioError("unknown step kind (known: " + join_keys(keys_of(steps)) + "): " + shown(step));
    const auto& options = steps.at(*kind).options;
    // A second pass is needed because an option can come before the kind: "timeout" sorts ahead of
    // "wait_until", and the allowed options are known only once the kind is.
    for (auto& [key, value] : step.items())
        if (key != *kind && key != "note" && std::find(options.begin(), options.end(), key) == options.end())
            throw ScenarioError("unknown key \"" + key + "\" in a " + *kind + " step");
    return *kind;
}

}  // namespace

// A single text counts as a list of one. An empty list gives no names, so it adds no conditions.
std::vector<std::string> name_list(const json& v, const char* key) {
    std::vector<std::string> names;
    if (v.is_string()) {
        names.push_back(v.get<std::string>());
        return names;
    }
    if (!v.is_array())
        throw ScenarioError(std::string("\"") + key + "\" expects a list of objects, got " + shown(v));
    for (auto& e : v) {
        if (!e.is_string())
            throw ScenarioError(std::string("\"") + key + "\" lists object names, got " + shown(e));
        names.push_back(e.get<std::string>());
    }
    return names;
}

// ---- ScenarioRun ----

ScenarioRun::ScenarioRun(td::Engine& engine, int fps, std::string label, std::ostream& out, std::ostream& err)
    : engine_(engine), fps_(fps), label_(std::move(label)), out_(out), err_(err) {}

int ScenarioRun::frames_in(double seconds) const {
    // Clamped first: a script may ask for more seconds than any frame count holds.
    const double frames =
        std::clamp(seconds * fps_, 0.0, static_cast<double>(std::numeric_limits<int>::max()));
    // Rounds to the nearest frame, halves upwards: at 60 fps, 0.25 s is 15 frames and 0.125 s is
    // 7.5, which becomes 8. The clamp above keeps the result within int.
    return static_cast<int>(std::llround(frames));
}

// Returns how many frames really ran, which is fewer than asked after a quit, an interruption or a
// spent budget. A budget of 0 means no limit. With a budget of 100 and 95 frames done, asking for
// 10 runs 5. Callers that loop must treat 0 as a reason to stop.
int ScenarioRun::run_frames(int n) {
    int ran = 0;
    const float dt = frame_time();
    for (; ran < n && !interrupted_ && !engine_.quit_requested() && (budget_ == 0 || frames_ + ran < budget_);
         ++ran) {
        engine_.frame(dt);
        // Asked after each frame when a callback is set. The frame after which it returns false
        // has run and is still counted.
        if (between_frames_ && !between_frames_()) interrupted_ = true;
    }
    // The total is updated only here, which is why the loop tests `frames_ + ran` against the
    // budget.
    frames_ += static_cast<std::uint64_t>(ran);
    return ran;
}

// Records and reports without throwing, so the step and the scenario go on. It doesn't count the
// check itself: callers pair it with count_check. The step number and kind come from the last
// begin_step.
void ScenarioRun::fail(const std::string& expected, const std::string& found) {
    ++failures_;
    err_ << label_ << ": step " << step_ << " (" << kind_ << "): expected " << expected << "; found " << found
         << "\n";
}

void ScenarioRun::begin_step(int number, std::string kind) {
    step_ = number;
    kind_ = std::move(kind);
}

// Like the two lookups after it, turns a missing name into a ScenarioError, so callers get a
// reference and need no null test.
const td::ClassInfo& ScenarioRun::class_named(std::string_view name) const {
    const td::ClassInfo* c = td::ClassRegistry::global().find(name);
    if (!c) throw ScenarioError("unknown class \"" + std::string(name) + "\"");
    return *c;
}

const td::FieldInfo& ScenarioRun::field_named(const td::ClassInfo& cls, std::string_view name) const {
    const td::FieldInfo* f = cls.find_field(name);
    if (!f) throw ScenarioError("unknown field " + cls.name + "." + std::string(name));
    return *f;
}

const td::OpInfo& ScenarioRun::op_named(const td::ClassInfo& cls, std::string_view name) const {
    const td::OpInfo* op = cls.find_op(name);
    if (!op) throw ScenarioError("unknown operation " + cls.name + "." + std::string(name));
    return *op;
}

td::GameComponent* ScenarioRun::live_component(const td::ClassInfo& cls) const {
    return engine_.world().find_component(cls, false);
}

// The search of live_component goes first, so its result is preferred over whatever the wider
// search would return.
td::GameComponent* ScenarioRun::any_component(const td::ClassInfo& cls) const {
    if (auto* c = live_component(cls)) return c;
    return engine_.world().find_component(cls, true);
}

td::SceneObject* ScenarioRun::find_path(std::string_view path) const {
    return engine_.world().find_path(path);
}

// ---- names ----

ObjectName ObjectName::parse(const ScenarioRun& run, std::string_view text) {
    // Accepts a plain path, "@Class", "@Class.field" and "@Class.field[i]". Class and field names
    // are checked here, but whether the object exists is left to find. A null class marks the
    // plain path form.
    ObjectName n;
    n.text_ = std::string(text);
    if (!text.starts_with('@')) {
        if (text.empty()) throw ScenarioError("an empty object name");
        return n;
    }
    std::string_view rest = text.substr(1);
    const auto dot = rest.find('.');
    // Without a dot, substr takes the whole rest, so "@Class" needs no case of its own.
    n.cls_ = &run.class_named(rest.substr(0, dot));
    if (dot == std::string_view::npos) return n;
    std::string_view field = rest.substr(dot + 1);
    bool indexed = false;
    if (auto open = field.find('['); open != std::string_view::npos) {
        if (!field.ends_with(']')) throw ScenarioError("bad element in " + n.text_);
        // Takes what lies between the brackets: in "items[12]" the bracket is at 5 and the size is
        // 9, so 9 - 5 - 2 = 2 characters are read from position 6.
        auto digits = field.substr(open + 1, field.size() - open - 2);
        // The number must fill the brackets completely, so "[1x]" and "[]" are refused, as is a
        // number too large for the index.
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n.index_);
        if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
            throw ScenarioError("bad element index in " + n.text_);
        field = field.substr(0, open);
        indexed = true;
    }
    n.field_ = &run.field_named(*n.cls_, field);
    // find follows the field as a pointer, so only the two kinds that hold one are allowed.
    if (n.field_->kind != td::ValueKind::Object && n.field_->kind != td::ValueKind::Component)
        throw ScenarioError(n.cls_->name + "." + n.field_->name + " is not a reference field");
    // A list needs an index and a single field must not have one; both mismatches are refused.
    if (n.field_->is_array != indexed)
        throw ScenarioError(n.field_->is_array ? n.text_ + " is a list: name an element with [i]"
                                               : n.text_ + " is not a list");
    return n;
}

// Resolves the name afresh on each call, and returns null when a component, element or target is
// missing, so callers must test the result.
td::SceneObject* ObjectName::find(const ScenarioRun& run) const {
    if (!cls_) return run.find_path(text_);
    // A static field is read with a null component, so it can be followed even when no component
    // of the class exists.
    td::GameComponent* c = field_ && field_->is_static ? nullptr : run.any_component(*cls_);
    if (!field_) return c ? &c->object() : nullptr;
    if (!c && !field_->is_static) return nullptr;
    void* slot = nullptr;
    // An index past the end leaves the slot null and counts as not found instead of an error,
    // since the list may have grown by a later call.
    if (!field_->is_array)
        slot = field_->address(c);
    else if (index_ < field_->size(c))
        slot = field_->element(c, index_);
    if (!slot) return nullptr;
    // A field can still point at something already gone, so the pointer is looked up in the live
    // set before it is followed or returned.
    const td::LiveSet live(run.engine().world());
    if (field_->kind == td::ValueKind::Object) {
        auto* o = *static_cast<td::SceneObject**>(slot);
        return o && live.has(o) ? o : nullptr;
    }
    auto* target = *static_cast<td::GameComponent**>(slot);
    return target && live.has(target) ? &target->object() : nullptr;
}

MemberRef MemberRef::parse(const ScenarioRun& run, std::string_view text) {
    MemberRef ref;
    std::string_view rest = text;
    // Splits at the last colon, so the path may contain colons itself: "a:b:Door.open" gives the
    // path "a:b" and the rest "Door.open".
    if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
        ref.object_path = std::string(text.substr(0, colon));
        rest = text.substr(colon + 1);
        if (ref.object_path.empty())
            throw ScenarioError("empty object path in \"" + std::string(text) + "\"");
    }
    // Searched after the path has been removed, so dots in the path don't matter. The member is
    // only stored here, because the caller knows whether it should be a field or an operation.
    const auto dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size())
        throw ScenarioError("expected \"Class.name\" or \"path:Class.name\", got \"" + std::string(text) +
                            "\"");
    ref.cls = &run.class_named(rest.substr(0, dot));
    ref.member = std::string(rest.substr(dot + 1));
    return ref;
}

std::string MemberRef::text() const {
    return (object_path.empty() ? "" : object_path + ":") + cls->name + "." + member;
}

// `reading` matters only without a path, where it widens the search to any_component. With a path,
// the component is taken from that object whether or not the object is active.
td::GameComponent* MemberRef::component(const ScenarioRun& run, bool reading) const {
    if (object_path.empty()) return reading ? run.any_component(*cls) : run.live_component(*cls);
    td::SceneObject* o = run.find_path(object_path);
    if (!o) return nullptr;
    // Compares class descriptions by address, so only the exact class matches, not one derived
    // from it. Destroyed components still in the list are passed over, and the first match wins.
    for (auto& c : o->components())
        if (!c->destroyed() && &c->class_info() == cls) return c.get();
    return nullptr;
}

// ---- tables ----

void register_step_kind(const std::string& name, StepHandler handler, std::vector<std::string> options) {
    // Assigning replaces an existing kind of that name, built-in or not, together with its
    // options.
    tables().steps[name] = {std::move(handler), std::move(options)};
}

void register_condition_kind(const std::string& name, ConditionCompiler compile) {
    tables().conditions[name] = std::move(compile);
}

std::vector<std::string> step_kinds() {
    return keys_of(tables().steps);
}

// Shared by expect and wait_until. One key can add several conditions, such as a list of names,
// and an empty object gives none. It throws on the first bad entry, so a returned list is
// complete.
std::vector<Condition> compile_conditions(const ScenarioRun& run, const json& body) {
    if (!body.is_object()) throw ScenarioError("expected an object of checks, got " + shown(body));
    std::vector<Condition> out;
    const auto& kinds = tables().conditions;
    for (auto& [key, value] : body.items()) {
        auto it = kinds.find(key);
        if (it == kinds.end())
            throw ScenarioError("unknown check \"" + key + "\" (known: " + join_keys(keys_of(kinds)) + ")");
        it->second(run, value, out);
    }
    return out;
}

// ---- the run ----

int run_scenario(td::Engine& engine, const json& scenario, const std::string& label, bool quiet,
                 std::ostream& out, std::ostream& err, const std::function<bool(std::ostream& err)>& finish,
                 std::uint64_t frame_budget, const BetweenFrames& between_frames) {
    // Names the part being processed and goes in front of the error text. It lives outside the try
    // block so that the handlers can read it.
    std::string stage = "the scenario";
    // The static initialiser makes the two registration calls once per process. They must come
    // before the steps are checked below, as kind_of accepts only kinds already in the table.
    static const bool service_steps = (register_service_steps(), register_motion_checks(), true);
    (void)service_steps;
    try {
        if (!scenario.is_object()) throw ScenarioError("a scenario is an object with \"steps\"");
        for (auto& [key, value] : scenario.items())
            if (key != "name" && key != "note" && key != "store" && key != "start" && key != "fps" &&
                key != "seed" && key != "steps" && key != "clock" && key != "ads")
                throw ScenarioError("unknown key \"" + key +
                                    "\" (known: name, note, store, clock, ads, start, fps, seed, steps)");
        if (auto it = scenario.find("name"); it != scenario.end() && !it->is_string())
            throw ScenarioError("\"name\" must be a text, got " + shown(*it));
        const std::string name = scenario.value("name", std::string());
        int fps = 60;
        if (auto it = scenario.find("fps"); it != scenario.end()) {
            if (!it->is_number_integer() || it->get<std::int64_t>() < 1 || it->get<std::int64_t>() > 10000)
                throw ScenarioError("\"fps\" must be a whole number of frames per second, got " + shown(*it));
            fps = it->get<int>();
        }
        std::uint64_t seed = 0;
        if (auto it = scenario.find("seed"); it != scenario.end()) {
            // Values stored as unsigned skip the sign test, because a seed above the signed 64-bit
            // range would look negative when read as one.
            if (!it->is_number_integer() ||
                (it->is_number_integer() && !it->is_number_unsigned() && it->get<std::int64_t>() < 0))
                throw ScenarioError("\"seed\" must be a non-negative integer, got " + shown(*it));
            seed = it->get<std::uint64_t>();
        }
        // A named empty list, so that `steps` can refer to either it or the scenario's own list
        // without a copy.
        const json no_steps = json::array();
        const json& steps = scenario.contains("steps") ? scenario["steps"] : no_steps;
        if (!steps.is_array()) throw ScenarioError("\"steps\" must be a list");
        // Every step's kind and keys are checked before anything runs; names wait for the step.
        for (std::size_t i = 0; i < steps.size(); ++i) {
            stage = "step " + std::to_string(i + 1);
            kind_of(steps[i]);
        }
        stage = "the scenario";

        ScenarioRun run(engine, fps, label, out, err);
        run.set_frame_budget(frame_budget);
        run.set_between_frames(between_frames);
        // Seeded before the start scene loads, so random draws made during loading repeat as well.
        // Without a "seed" the value is 0, so such runs use the same seed too.
        engine.seed(seed);
        // Written before the start scene loads, so components that read settings while it is built
        // find these values. Keys not listed are left as they are.
        if (auto it = scenario.find("store"); it != scenario.end()) {
            stage = "\"store\"";
            if (!it->is_object()) throw ScenarioError("expected {key: int or string}");
            for (auto& [key, value] : it->items()) {
                if (value.is_string())
                    engine.store().set_string(key, value.get<std::string>());
                else if (value.is_number_integer() &&
                         value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                         value.get<std::int64_t>() <= std::numeric_limits<int>::max())
                    engine.store().set_int(key, value.get<int>());
                else
                    throw ScenarioError("key \"" + key + "\": expected an int or a string, got " +
                                        shown(value));
            }
        }
        if (auto it = scenario.find("clock"); it != scenario.end()) {
            stage = "\"clock\"";
            apply_clock(engine, *it);
        }
        if (auto it = scenario.find("ads"); it != scenario.end()) {
            stage = "\"ads\"";
            apply_ads(engine, *it);
        }
        stage = "\"start\"";
        // Defaults to the first scene. With an empty scene list even that default is out of range
        // and is reported as a scenario error.
        const int start = scene_index(run, scenario.contains("start") ? scenario["start"] : json(0));
        try {
            // A scene that doesn't build gives 1, like a failed check, while mistakes in the
            // scenario give 2. No step runs then and `finish` isn't called.
            engine.scenes().load_now(start);
        } catch (const td::SceneError& e) {
            err << label << ": the start scene " << start << " did not build: " << e.what() << "\n";
            return 1;
        }

        for (std::size_t i = 0; i < steps.size(); ++i) {
            const std::string& kind = kind_of(steps[i]);
            stage = "step " + std::to_string(i + 1) + " (" + kind + ")";
            run.begin_step(static_cast<int>(i + 1), kind);
            // The handler gets the value under its kind and also the whole step, where it finds
            // options such as "timeout".
            tables().steps.at(kind).run(run, steps[i][kind], steps[i]);
            // run_frames stops early without throwing, so an interruption has to be looked for
            // after each step. A quit or a spent budget doesn't end this loop: later steps still
            // run, but run_frames gives them 0 frames.
            if (run.interrupted()) {
                err << label << ": stopped by its caller in step " << (i + 1) << "\n";
                return 1;
            }
        }
        // Called once after the last step, even when checks have failed. Without a callback the
        // run counts as finished; one that returns false fails the run even if all checks passed.
        const bool finished = !finish || finish(err);
        const bool failed = run.failures() > 0 || !finished;
        if (!quiet) {
            out << label << ": " << (name.empty() ? "" : "\"" + name + "\" ")
                << (failed ? "FAILED" : "passed") << ": " << run.failures() << " of " << run.checks()
                << " checks failed, " << steps.size() << " steps, " << run.frames_run() << " frames"
                << (finished ? "" : ", the store was not saved") << "\n";
        }
        return failed ? 1 : 0;
    } catch (const ScenarioError& e) {
        err << label << ": " << stage << ": " << e.what() << "\n";
        return 2;
    } catch (const json::exception& e) {
        // Conversion errors from the json library are treated like any other mistake in the
        // scenario.
        err << label << ": " << stage << ": " << e.what() << "\n";
        return 2;
    }
}

}  // namespace touchdown
