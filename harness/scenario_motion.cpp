// The pose and visibility checks of scenarios (see scenario_motion.h).
#include "harness/scenario_motion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quat.h"
#include "engine/math/scalar.h"
#include "engine/render/renderers.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "harness/scenario.h"

namespace touchdown {

using nlohmann::json;

namespace {

// Turns the pose and visibility keys of an expect or wait_until body into Condition objects.
// cond_pose and cond_shown check the script's values and resolve its object names when the body is
// compiled, so a malformed one throws ScenarioError before its check runs; the closures they add
// then look the object up and read it afresh at each evaluation. Pose checks share
// ScenarioRun::seen_poses: an evaluation writes what it found there, and compiling an "unchanged"
// check reads it as the target. register_motion_checks has to run before a body using these keys
// is compiled.
enum class PoseKind { Position, Rotation, Scale };

struct PoseCheck {
    const char* key;
    const char* unit;  // of the tolerance, for the report
    double default_within;
};

// Indexed by the value of PoseKind through info(), so the rows must stay in the order Position,
// Rotation, Scale; swapping two would give a check the other's key, unit and tolerance.
constexpr PoseCheck kPose[] = {
    {"position", " units", 0.001},
    {"rotation", " degrees", 0.01},
    {"scale", "", 0.001},
};

const PoseCheck& info(PoseKind k) {
    return kPose[static_cast<int>(k)];
}

// Six significant digits, as to_chars' general format would give them (defined as this printf
// conversion), which not every C++ library has for floating point.
std::string number(double v) {
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%.6g", v);
    return std::string(buf, static_cast<std::size_t>(n));
}

std::string triple(const td::Vec3& v) {
    return "[" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + "]";
}

td::Vec3 vec3(const json& v, const std::string& what) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw ScenarioError(what + ": expected [x, y, z], \"unchanged\" or \"keep\", got " + v.dump());
    // The numbers are compared as doubles before they are narrowed: 1e39 is a valid JSON number
    // but lies beyond the float maximum of about 3.4e38, so it could not be held in the target.
    // The negated comparison also refuses NaN.
    for (const auto& e : v)
        if (!(std::abs(e.get<double>()) <= std::numeric_limits<float>::max()))
            throw ScenarioError(what + ": " + v.dump() + " does not fit a float");
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// The angle in degrees of the turn from a to b, in double: near zero the arc cosine of a float
// dot product would blur a hundredth of a degree.
double degrees_between(const td::Quat& a, const td::Quat& b) {
    // conjugate(a) * b, each part in double.
    const double aw = a.w, ax = -a.x, ay = -a.y, az = -a.z;
    const double w = aw * b.w - ax * b.x - ay * b.y - az * b.z;
    const double x = aw * b.x + ax * b.w + ay * b.z - az * b.y;
    const double y = aw * b.y - ax * b.z + ay * b.w + az * b.x;
    const double z = aw * b.z + ax * b.y - ay * b.x + az * b.w;
    // The vector length is the sine of half the angle and |w| its cosine, both with the same
    // factor, so atan2 needs no unit quaternions. Taking |w| treats q and -q as one turn and keeps
    // the result within 0 to 180 degrees: -30 and 330 degrees about z have half angles of -15 and
    // 165, which gives w = -1 and a zero vector, hence 0 degrees.
    return 2.0 * std::atan2(std::sqrt(x * x + y * y + z * z), std::abs(w)) / td::kDegToRad;
}

// What one pose check reads: a position or scale in x, y, z, or a rotation as a quaternion.
using Pose = std::array<float, 4>;

Pose read_pose(const td::Transform& t, PoseKind kind) {
    switch (kind) {
        case PoseKind::Position: {
            const td::Vec3 p = t.position();
            return {p.x, p.y, p.z, 0.0f};
        }
        case PoseKind::Scale: {
            const td::Vec3 s = t.lossy_scale();
            return {s.x, s.y, s.z, 0.0f};
        }
        case PoseKind::Rotation: {
            const td::Quat q = t.rotation();
            return {q.x, q.y, q.z, q.w};
        }
    }
    return {};
}

td::Quat quat(const Pose& p) {
    return {p[0], p[1], p[2], p[3]};
}

td::Vec3 vec(const Pose& p) {
    return {p[0], p[1], p[2]};
}

// How far `found` lies from `wanted`: degrees for a rotation, the largest axis difference otherwise.
double distance(const Pose& wanted, const Pose& found, PoseKind kind) {
    if (kind == PoseKind::Rotation) return degrees_between(quat(wanted), quat(found));
    double d = 0.0;
    // Compares per axis instead of by straight-line distance: wanted [1, 2, 3] and found [1, 2.5,
    // 3.25] are 0.5 apart, the larger of 0.5 and 0.25.
    for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(double(found[i]) - wanted[i]));
    return d;
}

std::string pose_text(const Pose& p, PoseKind kind) {
    return triple(kind == PoseKind::Rotation ? quat(p).euler() : vec(p));
}

constexpr const char* kUnchanged = "unchanged";
constexpr const char* kKeep = "keep";

void cond_pose(const ScenarioRun& run, const json& v, std::vector<Condition>& out, PoseKind kind) {
    const PoseCheck& check = info(kind);
    if (!v.is_object())
        throw ScenarioError(std::string("\"") + check.key + "\" expects {\"object name\": [x, y, z]}, got " +
                            v.dump());
    for (auto& [name, value] : v.items()) {
        const std::string what = std::string(check.key) + " of \"" + name + "\"";
        double within = check.default_within;
        const json* wanted = &value;
        if (value.is_object()) {
            // Unknown keys are refused so that a misspelt "within" does not silently leave the
            // default tolerance in force.
            for (auto& [key, _] : value.items())
                if (key != "is" && key != "within")
                    throw ScenarioError(what + ": unknown key \"" + key + "\" (known: is, within)");
            if (!value.contains("is"))
                throw ScenarioError(what + ": expected {\"is\": [x, y, z] or \"unchanged\", \"within\": d}");
            wanted = &value["is"];
            if (value.contains("within")) {
                const json& w = value["within"];
                // The type test comes first because get<double> throws nlohmann's own exception on
                // a non-number. 0 is allowed and demands an exact match.
                if (!w.is_number() || !(w.get<double>() >= 0.0) || !std::isfinite(w.get<double>()))
                    throw ScenarioError(what + ": \"within\" must be a number of 0 or more, got " + w.dump());
                within = w.get<double>();
            }
        }
        // The key uses the name as written, for example "position Canvas/Pause", so the same
        // object reached by a path and by "@Class" has two separate memories.
        const std::string memory_key = std::string(check.key) + " " + name;
        const bool unchanged = *wanted == kUnchanged;
        const bool keep = *wanted == kKeep;
        // An unchanged pose is what the last check of this kind on this object found before this
        // step; a given one is fixed now; a kept one is only read.
        std::optional<Pose> target;
        std::optional<td::Vec3> given;
        if (keep) {
            if (value.is_object() && value.contains("within"))
                throw ScenarioError(what + ": \"keep\" compares nothing, so it takes no \"within\"");
        } else if (unchanged) {
            // Copied at compile time because the closure overwrites this entry on each evaluation;
            // reading it there during a wait_until would compare one frame with the frame before.
            // With no entry the target stays empty and the check fails when evaluated.
            const auto& seen = run.seen_poses();
            if (auto it = seen.find(memory_key); it != seen.end()) target = it->second;
        } else {
            given = vec3(*wanted, what);
            const td::Vec3 e = *given;
            if (kind == PoseKind::Rotation) {
                const td::Quat q = td::Quat::from_euler(e);
                target = Pose{q.x, q.y, q.z, q.w};
            } else {
                target = Pose{e.x, e.y, e.z, 0.0f};
            }
        }
        Condition c;
        c.expected = keep        ? what + " to keep"
                     : unchanged ? what + " unchanged within " + number(within) + check.unit
                                 : what + " " + triple(*given) + " within " + number(within) + check.unit;
        c.holds = [obj = ObjectName::parse(run, name), target, within, kind, memory_key, keep](
                      const ScenarioRun& r, std::string& found) {
            td::SceneObject* o = obj.find(r);
            if (!o) {
                found = "no such object";
                return false;
            }
            const Pose now = read_pose(o->transform(), kind);
            // Stored before the outcome is known, so a failed check and a "keep" also set what a
            // later "unchanged" compares with.
            r.seen_poses()[memory_key] = now;
            found = pose_text(now, kind);
            if (keep) return true;
            if (!target) {
                found += ", and no earlier check of it to compare with";
                return false;
            }
            const double off = distance(*target, now, kind);
            if (kind == PoseKind::Rotation) found += ", " + number(off) + " degrees away";
            return off <= within;
        };
        out.push_back(std::move(c));
    }
}

// What draws an object: its own mesh, sprite, image or text.
template <class R>
void look_at_renderer(const td::SceneObject& o, const char* kind, bool& any, bool& on, std::string& off) {
    // Goes through every component because an object may carry several of one type, and one
    // enabled renderer is enough. off ends up as the last disabled kind met, and reaches the
    // report only when on is false.
    for (const auto& c : o.components()) {
        auto* r = dynamic_cast<const R*>(c.get());
        if (!r || r->destroyed()) continue;
        any = true;
        if (r->enabled())
            on = true;
        else
            off = kind;
    }
}

void cond_shown(const ScenarioRun& run, const json& v, std::vector<Condition>& out, bool want_shown) {
    for (auto& text : name_list(v, want_shown ? "shown" : "hidden")) {
        Condition c;
        c.expected = text + (want_shown ? " shown" : " hidden");
        c.holds = [obj = ObjectName::parse(run, text), want_shown](const ScenarioRun& r, std::string& found) {
            td::SceneObject* o = obj.find(r);
            // A missing object fails "hidden" as well as "shown", as does one without a renderer
            // below, so a misspelt path cannot pass as hidden.
            if (!o) {
                found = "no such object";
                return false;
            }
            bool any = false, on = false;
            std::string off;
            // any, on and off accumulate over the four calls, so an enabled Text makes the object
            // count as drawn even when its Image is disabled.
            look_at_renderer<td::MeshRenderer>(*o, "MeshRenderer", any, on, off);
            look_at_renderer<td::SpriteRenderer>(*o, "SpriteRenderer", any, on, off);
            look_at_renderer<td::Image>(*o, "Image", any, on, off);
            look_at_renderer<td::Text>(*o, "Text", any, on, off);
            if (!any) {
                found = "no renderer on it";
                return false;
            }
            const bool active = o->active_in_hierarchy();
            const bool shown = active && on;
            // The parent case is told apart by active_self: the object itself is on, yet inactive
            // in the hierarchy. Inactivity is reported ahead of a disabled renderer when both
            // apply.
            if (shown)
                found = "shown";
            else if (!active)
                found = o->active_self() ? "hidden: a parent is inactive" : "hidden: inactive";
            else
                found = "hidden: its " + off + " is disabled";
            return shown == want_shown;
        };
        out.push_back(std::move(c));
    }
}

}  // namespace

void register_motion_checks() {
    register_condition_kind("position", [](const ScenarioRun& r, const json& v, std::vector<Condition>& out) {
        cond_pose(r, v, out, PoseKind::Position);
    });
    register_condition_kind("rotation", [](const ScenarioRun& r, const json& v, std::vector<Condition>& out) {
        cond_pose(r, v, out, PoseKind::Rotation);
    });
    register_condition_kind("scale", [](const ScenarioRun& r, const json& v, std::vector<Condition>& out) {
        cond_pose(r, v, out, PoseKind::Scale);
    });
    register_condition_kind("shown", [](const ScenarioRun& r, const json& v, std::vector<Condition>& out) {
        cond_shown(r, v, out, true);
    });
    register_condition_kind("hidden", [](const ScenarioRun& r, const json& v, std::vector<Condition>& out) {
        cond_shown(r, v, out, false);
    });
}

}  // namespace touchdown
