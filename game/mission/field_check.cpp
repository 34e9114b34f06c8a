#include "game/mission/field_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <optional>
#include <set>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/shapes.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_manager.h"
#include "game/core/tags.h"
#include "game/flight/HeliController.h"
#include "game/flight/cameras/SmoothFollowCSharp.h"
#include "game/flight/collisionDetect.h"
#include "game/mission/Follow_Checkpoints.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/destroy_this.h"
#include "game/mission/plane_activator.h"
#include "game/mission/segal_mov.h"
#include "game/mission/triggerEnterRing.h"

namespace game {

namespace {

constexpr std::size_t kAircraftCount = 7;  // every store aircraft has its object in every mission
constexpr std::size_t kFlightViews = 5;    // the camera button cycles at least this many
constexpr std::size_t kMostSprites = 4;    // the reward table pays for 0 to 4
using game::tags::Environment, game::tags::Water;
constexpr std::string_view kFinishZone = game::tags::FinishZone;
constexpr std::string_view kLandingPad = game::tags::LandingPad;
constexpr std::string_view kRouteZone = game::tags::RouteZone;
// The final approach: this long, open up to this far before the target, probed at this height
// over the ground (the aircraft comes down from its approach height over the last stretch).
constexpr float kFinalApproachLength = 300.0f;
constexpr float kFinalApproachClear = 40.0f;
constexpr float kGroundApproachProbeHeight = 6.0f;
// The straight line from checkpoint to checkpoint, and from the last on to the final approach, must
// be open this far round it, at the legs' heights or raised by up to the aircraft's ceiling in
// these steps (a ridge across a leg is climbed over): scenery may stand beside a leg, never where
// no flight of it gets past.
constexpr float kLegClearance = 6.0f;
constexpr float kLegRaiseStep = 5.0f;
// How long a roll may stay outside the mission area before the boundary rule fails the flight: the
// rule adds one frame time per height tick, so at the game's frame rate its limit lasts this long.
constexpr float kOutsideSeconds = game::HeliController::kBoundaryFailSeconds *
                                  static_cast<float>(game::HeliController::kTargetFrameRate) *
                                  game::HeliController::kHeightTickSeconds;
// Ground cells no wider than this share of the aircraft's narrowest width: a wall between the
// centres of two neighbouring cells then always touches the aircraft standing on one of them.
constexpr float kGroundCellShare = 0.9f;
// Free cells round everything the roll can meet, so that going round it outside the walked ground
// is never the only way.
constexpr int kGroundMarginCells = 4;
// The most ground cells the check walks for one start (64 MB of steps).
constexpr std::size_t kMostGroundCells = std::size_t{1} << 24;

class Report {
  public:
    Report(std::string file, std::vector<std::string>& out) : file_(std::move(file)), out_(out) {}

    void add(const td::SceneObject* o, const std::string& component, const std::string& field,
             const std::string& what) {
        std::string m = file_;
        std::string sep = ": ";
        if (o) {
            m += sep + "object \"" + o->path() + "\"";
            sep = ", ";
        }
        if (!component.empty()) {
            m += sep + "component " + component;
            sep = ", ";
        }
        if (!field.empty()) m += sep + "field \"" + field + "\"";
        out_.push_back(m + ": " + what);
    }

  private:
    std::string file_;
    std::vector<std::string>& out_;
};

// Shown once the scene goes live: it and every object above it active. The objects are looked at
// before they go live, when the world's own active flags are not yet set.
bool live(const td::SceneObject& o) {
    for (const td::SceneObject* p = &o; p; p = p->parent())
        if (!p->active_self()) return false;
    return true;
}

// A collider of the scene with what the checks ask of it again and again, worked out once.
struct SceneCollider {
    const td::Collider* collider;
    td::Bounds bounds;
    bool live;
};

// The incoming scene's objects, in creation order, and the lookups the check makes over them;
// whatever else the world holds (the outgoing scene, objects kept across scenes) is not looked at.
// The colliders and cameras, which the checks walk for every aircraft, sprite and zone, are
// gathered once.
class Scene {
  public:
    explicit Scene(const std::vector<td::SceneObject*>& objects) : objects_(objects) {
        for (const td::SceneObject* o : objects_) {
            const bool shown = live(*o);
            for (const auto& c : o->components()) {
                if (c->destroyed()) continue;
                if (auto* col = dynamic_cast<const td::Collider*>(c.get()))
                    colliders_.push_back({col, col->bounds(), shown});
                else if (auto* cam = dynamic_cast<const td::Camera*>(c.get()))
                    cameras_.push_back(cam);
            }
        }
    }

    // Every component of the class, shown or not, in creation order.
    template <class T>
    std::vector<const T*> components() const {
        std::vector<const T*> out;
        for (const td::SceneObject* o : objects_) {
            for (const auto& c : o->components())
                if (auto* t = dynamic_cast<const T*>(c.get()); t && !c->destroyed()) out.push_back(t);
        }
        return out;
    }
    // Every collider, shown or not, in creation order.
    const std::vector<SceneCollider>& colliders() const { return colliders_; }
    // Every camera, shown or not, in creation order.
    const std::vector<const td::Camera*>& cameras() const { return cameras_; }
    // The shown objects with this tag.
    std::vector<td::SceneObject*> with_tag(std::string_view tag) const {
        std::vector<td::SceneObject*> out;
        for (td::SceneObject* o : objects_)
            if (o->compare_tag(tag) && live(*o)) out.push_back(o);
        return out;
    }

  private:
    const std::vector<td::SceneObject*>& objects_;
    std::vector<SceneCollider> colliders_;
    std::vector<const td::Camera*> cameras_;
};

template <class T>
void require(Report& r, const td::GameComponent& c, const char* cls, const char* field, const T* value) {
    if (!value) r.add(&c.object(), cls, field, "is not set");
}

// A list of references of which the first `count` must be set.
template <class T>
void require_list(Report& r, const td::GameComponent& c, const char* cls, const char* field,
                  const std::vector<T*>& list, std::size_t count, const char* what) {
    if (list.size() < count) {
        r.add(&c.object(), cls, field,
              "holds " + std::to_string(list.size()) + " entries, needs " + std::to_string(count) + " (" +
                  what + ")");
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!list[i]) r.add(&c.object(), cls, field, "entry " + std::to_string(i) + " is not set");
}

bool below(const td::SceneObject& o, const td::SceneObject& ancestor) {
    for (const td::SceneObject* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

bool is_main(const td::Camera* c) {
    return c && c->object().compare_tag(td::Camera::kMainTag);
}

// Active once the scene runs with `aircraft` shown and every other aircraft hidden.
bool active_with(const td::SceneObject& o, const td::SceneObject& aircraft,
                 const std::vector<td::SceneObject*>& fleet) {
    for (const td::SceneObject* p = &o; p; p = p->parent()) {
        if (p == &aircraft) continue;
        if (std::find(fleet.begin(), fleet.end(), p) != fleet.end()) return false;
        if (!p->active_self()) return false;
    }
    return true;
}

bool inside(const td::Bounds& b, td::Vec3 p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z &&
           p.z <= b.max.z;
}

float level_distance(td::Vec3 a, td::Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

const td::Collider* trigger_of(const td::SceneObject& o) {
    for (const auto& c : o.components())
        if (auto* col = dynamic_cast<const td::Collider*>(c.get()); col && col->is_trigger) return col;
    return nullptr;
}

void check_cameras(Report& r, const Scene& scene, const game::HeliController& heli,
                   const td::SceneObject& aircraft, const std::vector<td::SceneObject*>& fleet) {
    const char* cls = "HeliController";
    require_list(r, heli, cls, "All_camera", heli.All_camera, kFlightViews, "the flight views");
    require(r, heli, cls, "mCameraObj", heli.mCameraObj);
    require(r, heli, cls, "missionCompleteCamera", heli.missionCompleteCamera);
    if (heli.mCameraObj && !is_main(heli.mCameraObj))
        r.add(&heli.object(), cls, "mCameraObj", "the crash camera is not tagged \"MainCamera\"");
    if (heli.missionCompleteCamera && !is_main(heli.missionCompleteCamera))
        r.add(&heli.object(), cls, "missionCompleteCamera",
              "the landing camera is not tagged \"MainCamera\"");
    if (heli.All_camera.size() < kFlightViews) return;

    // Cameras that stay on whatever the camera button does: enabled at load, outside the cycle.
    int steady = 0;
    for (const td::Camera* c : scene.cameras()) {
        if (std::find(heli.All_camera.begin(), heli.All_camera.end(), c) != heli.All_camera.end()) continue;
        if (c->enabled() && is_main(c) && active_with(c->object(), aircraft, fleet)) ++steady;
    }
    for (std::size_t v = 0; v < heli.All_camera.size(); ++v) {
        const td::Camera* c = heli.All_camera[v];
        if (!c) continue;
        const int mains = steady + (is_main(c) && active_with(c->object(), aircraft, fleet) ? 1 : 0);
        if (mains != 1)
            r.add(&heli.object(), cls, "All_camera",
                  "flight view " + std::to_string(v) + " (" + c->object().path() + ") has " +
                      std::to_string(mains) + " cameras tagged \"MainCamera\", needs exactly 1");
    }
}

void check_aircraft(Report& r, const Scene& scene, const game::Game_Manager& gm,
                    const std::vector<td::SceneObject*>& fleet,
                    const std::vector<td::SceneObject*>& targets) {
    for (std::size_t i = 0; i < kAircraftCount && i < fleet.size(); ++i) {
        const td::SceneObject* a = fleet[i];
        if (!a) continue;
        const auto* heli = a->get_component_in_children<game::HeliController>();
        if (!heli) {
            r.add(a, "", "", "aircraft " + std::to_string(i) + " has no HeliController");
            continue;
        }
        const char* cls = "HeliController";
        require(r, *heli, cls, "aircraft_obj", heli->aircraft_obj);
        require(r, *heli, cls, "Throttle", heli->Throttle);
        require(r, *heli, cls, "engineAudio", heli->engineAudio);
        require(r, *heli, cls, "plane_fly", heli->plane_fly);
        require(r, *heli, cls, "landingGear", heli->landingGear);
        require(r, *heli, cls, "x1Btn", heli->x1Btn);
        require(r, *heli, cls, "btnHold", heli->btnHold);
        require(r, *heli, cls, "alert_for_route", heli->alert_for_route);
        require(r, *heli, cls, "counter_val", heli->counter_val);
        require(r, *heli, cls, "center_object", heli->center_object);
        require(r, *heli, cls, "player_center_object", heli->player_center_object);
        if (!a->compare_tag(game::tags::Player)) r.add(a, "", "tag", "an aircraft must be tagged \"Player\"");
        check_cameras(r, scene, *heli, *a, fleet);

        const auto* crash = a->get_component_in_children<game::collisionDetect>();
        if (!crash) {
            r.add(a, "", "", "aircraft " + std::to_string(i) + " has no collisionDetect");
        } else if (!dynamic_cast<const game::SmoothFollowCSharp*>(crash->sF)) {
            // A crash must stop the chase follower, not switch a camera off.
            r.add(&crash->object(), "collisionDetect", "sF", "must be the chase camera's SmoothFollowCSharp");
        }

        // Everything the mission asks for lies inside the mission area.
        if (heli->center_object) {
            const td::Vec3 centre = heli->center_object->transform().position();
            for (const td::SceneObject* t : targets) {
                const float d = level_distance(t->transform().position(), centre);
                if (d > static_cast<float>(heli->boundry_val))
                    r.add(&heli->object(), cls, "boundry_val",
                          t->path() + " lies " + std::to_string(static_cast<int>(d)) +
                              " from the mission area's centre, outside its radius " +
                              std::to_string(heli->boundry_val));
            }
        }
    }
    (void)gm;
}

// Whether the segment from `a` to `b` passes through the box.
bool crosses(const td::Bounds& box, td::Vec3 a, td::Vec3 b) {
    float t0 = 0.0f, t1 = 1.0f;
    const float from[3] = {a.x, a.y, a.z};
    const float to[3] = {b.x, b.y, b.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int i = 0; i < 3; ++i) {
        const float d = to[i] - from[i];
        if (std::fabs(d) < 1e-6f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        float ta = (lo[i] - from[i]) / d, tb = (hi[i] - from[i]) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Where the final approach to the landing target begins, and the target, when it has a level heading.
struct Approach {
    const td::SceneObject* target = nullptr;
    td::Vec3 from, to;  // the stretch that must be open, at the height it is flown
};

// The target is approached along its own heading: a finish zone if there is one, else a pad (the
// bot's choice too).
std::optional<Approach> final_approach(Report& r, const std::vector<td::SceneObject*>& zones) {
    const td::SceneObject* target = nullptr;
    for (const td::SceneObject* z : zones)
        if (z->compare_tag(kFinishZone) && live(*z) && trigger_of(*z)) {
            target = z;
            break;
        }
    if (!target)
        for (const td::SceneObject* z : zones)
            if (live(*z) && trigger_of(*z)) {
                target = z;
                break;
            }
    if (!target) return std::nullopt;
    const td::Bounds b = trigger_of(*target)->bounds();
    td::Vec3 d = target->transform().forward();
    d.y = 0.0f;
    if (td::length(d) < 0.1f) {
        r.add(target, "", "rotation", "the landing zone has no level heading to approach along");
        return std::nullopt;
    }
    d = td::normalized(d);
    const td::Vec3 c = b.center();
    const bool on_ground = b.min.y <= game::HeliController::kFloorHeight;
    // Over the ground the approach comes in low before the touchdown; a raised zone is flown level.
    const float height = on_ground ? kGroundApproachProbeHeight : c.y - 0.5f;
    return Approach{target, td::Vec3{c.x, height, c.z} - d * kFinalApproachLength,
                    td::Vec3{c.x, height, c.z} - d * kFinalApproachClear};
}

// The last stretch before the target, at the height it is flown, must be open.
void check_final_approach(Report& r, const Scene& scene, const Approach& a) {
    for (const SceneCollider& sc : scene.colliders()) {
        const td::Collider* s = sc.collider;
        if (!sc.live || s->is_trigger || s->object().compare_tag(game::tags::Player)) continue;
        if (crosses(sc.bounds, a.from, a.to))
            r.add(a.target, "", "rotation",
                  "the final approach along the zone's heading is blocked by " + s->object().path());
    }
}

// The solids within kLegClearance of the straight line from a to b.
std::vector<const td::Collider*> in_the_way(const Scene& scene, td::Vec3 a, td::Vec3 b) {
    const td::WorldShape leg = td::WorldShape::capsule(a, b, kLegClearance);
    const td::Bounds leg_bounds = leg.bounds();
    std::vector<const td::Collider*> found;
    for (const SceneCollider& sc : scene.colliders()) {
        const td::Collider* s = sc.collider;
        if (!sc.live || s->is_trigger || s->object().compare_tag(game::tags::Player) ||
            !sc.bounds.overlaps(leg_bounds))
            continue;
        td::ShapeContact contact;
        if (td::shape_contact(leg, s->world_shape(), 0.0f, contact)) found.push_back(s);
    }
    return found;
}

// The legs of the route, checkpoint 0 to 1, 1 to 2, 2 to 3 and 3 on to the final approach, flown
// straight (the last at the height of checkpoint 3), must be open at their height or raised below
// the ceiling. A leg closed at every height is reported on the checkpoint it leads to (the
// approach's target for the last), once for each solid in its way at its own height.
void check_legs(Report& r, const Scene& scene, const std::optional<Approach>& approach, float ceiling) {
    const auto lists = scene.components<game::Follow_Checkpoints>();
    if (lists.size() != 1) return;  // reported by the checkpoint check
    std::vector<std::pair<td::Vec3, const td::SceneObject*>> points;
    for (const td::SceneObject* cp : lists.front()->checkpoints)
        if (cp) points.emplace_back(cp->transform().position(), cp);
    // The last leg is flown level to over the approach's start, where the descent begins.
    if (approach && !points.empty())
        points.emplace_back(
            td::Vec3{approach->from.x, std::max(approach->from.y, points.back().first.y), approach->from.z},
            approach->target);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto& [a, from_object] = points[i - 1];
        const auto& [b, to_object] = points[i];
        const auto blocking = in_the_way(scene, a, b);
        bool open = blocking.empty();
        for (float lift = kLegRaiseStep; !open && std::max(a.y, b.y) + lift + kLegClearance < ceiling;
             lift += kLegRaiseStep)
            open = in_the_way(scene, a + td::Vec3{0, lift, 0}, b + td::Vec3{0, lift, 0}).empty();
        if (open) continue;
        for (const td::Collider* s : blocking)
            r.add(to_object, "", "position",
                  "the leg from " + from_object->path() + " is blocked by " + s->object().path() +
                      " at every height below the ceiling");
    }
}

void check_landing(Report& r, const Scene& scene, std::vector<td::SceneObject*>& targets, float ceiling,
                   std::optional<Approach>& approach) {
    std::vector<td::SceneObject*> zones = scene.with_tag(kFinishZone);
    for (td::SceneObject* p : scene.with_tag(kLandingPad)) zones.push_back(p);
    if (zones.empty()) {
        r.add(nullptr, "", "", "no finish zone (\"srazufin\") or landing pad (\"landstay\") to land on");
        return;
    }
    for (td::SceneObject* z : scene.with_tag(kRouteZone))
        if (!trigger_of(*z)) r.add(z, "", "tag", "a route zone needs a trigger collider");
    bool reachable = false;
    for (td::SceneObject* z : zones) {
        const td::Collider* t = trigger_of(*z);
        if (!t) {
            r.add(z, "", "tag", "a landing zone needs a trigger collider");
            continue;
        }
        if (!live(*z)) continue;
        targets.push_back(z);
        const td::Bounds b = t->bounds();
        const td::Vec3 c = b.center();
        // On the ground the aircraft rests at the floor height; a raised zone is reached in flight.
        const bool on_ground = b.min.y <= game::HeliController::kFloorHeight;
        if (on_ground && b.max.y < game::HeliController::kFloorHeight) continue;
        if (!on_ground && c.y >= ceiling) {
            r.add(z, "", "position", "the zone lies above the aircraft's ceiling");
            continue;
        }
        // Nothing solid may fill the point the aircraft flies into.
        bool blocked = false;
        const td::Vec3 probe{c.x, on_ground ? game::HeliController::kFloorHeight : c.y, c.z};
        for (const SceneCollider& sc : scene.colliders())
            if (sc.live && !sc.collider->is_trigger &&
                !sc.collider->object().compare_tag(game::tags::Player) && inside(sc.bounds, probe) &&
                !below(sc.collider->object(), *z))
                blocked = true;
        if (!blocked) reachable = true;
    }
    if (!reachable) r.add(zones.front(), "", "position", "no landing zone can be reached");
    approach = final_approach(r, zones);
    if (approach) check_final_approach(r, scene, *approach);
}

bool on_fleet(const td::SceneObject& o, const std::vector<td::SceneObject*>& fleet) {
    for (const td::SceneObject* a : fleet)
        if (a && below(o, *a)) return true;
    return false;
}

// What the contact test of two boxes says, when it can be told without it: touching when the centre
// of `a` lies inside `b` (every axis the separating test tries then finds them overlapping by at
// least a's smallest half width), apart when one of b's faces separates them. Both hold with a slack
// far beyond the rounding of either test; nearer the surface, nothing is told.
std::optional<bool> sure_contact(const td::WorldShape& a, const td::WorldShape& b) {
    if (a.kind != td::ShapeKind::Box || b.kind != td::ShapeKind::Box) return std::nullopt;
    const auto largest = [](td::Vec3 v) {
        return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    };
    const float slack =
        1e-4f * (1.0f + largest(a.center) + largest(b.center) + largest(a.half) + largest(b.half));
    if (!(std::min({a.half.x, a.half.y, a.half.z}) > slack)) return std::nullopt;
    const td::Vec3 d = a.center - b.center;
    const float half_b[3] = {b.half.x, b.half.y, b.half.z};
    bool centre_inside = true;
    for (int k = 0; k < 3; ++k) {
        const td::Vec3 u = b.axis[k];
        const float along = std::fabs(td::dot(d, u));
        const float reach = a.half.x * std::fabs(td::dot(a.axis[0], u)) +
                            a.half.y * std::fabs(td::dot(a.axis[1], u)) +
                            a.half.z * std::fabs(td::dot(a.axis[2], u));
        if (along - reach > half_b[k] + slack) return false;
        if (!(along <= half_b[k] - slack)) centre_inside = false;
    }
    if (centre_inside) return true;
    return std::nullopt;
}

// The ground a taxiing aircraft can reach from its start. On the ground the aircraft rests at the
// floor height and nothing lifts it without pitch, but the stick still turns it (the heading
// follows the stick there too), and over water it rolls on as long as it keeps moving; only what
// it crashes on stops it ("Environment" and "Water" solids in its way), and the boundary rule once
// it has been outside the mission area long enough. The ground is walked in square cells, from
// the start through every cell where the aircraft at the floor height touches nothing it crashes
// on. How tightly the aircraft turns is left out, so the walk finds at most more than a real roll.
class GroundRoll {
  public:
    // Where the aircraft stands and what it may reach: its footprint's half size, the mission
    // area's centre and how far from it the roll may go.
    struct Start {
        td::Vec3 at;
        td::Vec3 half;
        td::Vec3 area_centre;
        float reach;
    };

    GroundRoll(const Scene& scene, const std::vector<td::SceneObject*>& fleet, const Start& s,
               const std::vector<const td::Collider*>& zones, const FieldCheckPaths& paths)
        : s_(s), paths_(paths), cell_(2.0f * std::min(s.half.x, s.half.z) * kGroundCellShare) {
        // The ground walked: what the roll can meet, with a free margin round it, as far as it may go.
        td::Bounds span{s.at, s.at};
        const auto take = [&](const td::Bounds& b) {
            if (!in_band(b)) return;
            span.min = td::Vec3{std::min(span.min.x, b.min.x), 0.0f, std::min(span.min.z, b.min.z)};
            span.max = td::Vec3{std::max(span.max.x, b.max.x), 0.0f, std::max(span.max.z, b.max.z)};
        };
        std::vector<std::pair<const td::Collider*, const td::Bounds*>> solids;
        for (const SceneCollider& sc : scene.colliders()) {
            const td::Collider* c = sc.collider;
            if (!sc.live || c->is_trigger || on_fleet(c->object(), fleet)) continue;
            if (!c->object().compare_tag(Environment) && !c->object().compare_tag(Water)) continue;
            solids.push_back({c, &sc.bounds});
            take(sc.bounds);
        }
        for (const td::Collider* z : zones) take(z->bounds());
        const float margin = static_cast<float>(kGroundMarginCells) * cell_ + std::max(s.half.x, s.half.z);
        min_x_ = std::max(span.min.x - margin, std::min(s.area_centre.x - s.reach, s.at.x));
        min_z_ = std::max(span.min.z - margin, std::min(s.area_centre.z - s.reach, s.at.z));
        const float max_x = std::min(span.max.x + margin, std::max(s.area_centre.x + s.reach, s.at.x));
        const float max_z = std::min(span.max.z + margin, std::max(s.area_centre.z + s.reach, s.at.z));
        const double cells =
            (std::ceil((max_x - min_x_) / cell_) + 1.0) * (std::ceil((max_z - min_z_) / cell_) + 1.0);
        if (!(cells <= static_cast<double>(kMostGroundCells))) return;
        nx_ = static_cast<int>(std::ceil((max_x - min_x_) / cell_)) + 1;
        nz_ = static_cast<int>(std::ceil((max_z - min_z_) / cell_)) + 1;
        steps_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_), kOpen);
        for (const auto& [c, bounds] : solids)
            for_cells_touching(*bounds, c->world_shape(), [&](std::size_t i) { steps_[i] = kBlocked; });
        walk();
    }

    // Whether the ground was small enough to walk.
    bool walked() const { return !steps_.empty(); }
    // The fewest cells of ground from the start to a cell where the aircraft touches `zone`, or -1.
    int steps_to(const td::Collider& zone) const {
        int best = -1;
        for_cells_touching(zone.bounds(), zone.world_shape(), [&](std::size_t i) {
            if (steps_[i] >= 0 && (best < 0 || steps_[i] < best)) best = steps_[i];
        });
        return best;
    }
    float cell() const { return cell_; }
    const std::vector<int>& steps() const { return steps_; }

  private:
    static constexpr int kOpen = -1;
    static constexpr int kBlocked = -2;

    bool in_band(const td::Bounds& b) const {
        return b.max.y >= s_.at.y - s_.half.y && b.min.y <= s_.at.y + s_.half.y;
    }
    std::size_t index(int x, int z) const {
        return static_cast<std::size_t>(z) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x);
    }
    td::Vec3 centre_of(int x, int z) const {
        return {min_x_ + static_cast<float>(x) * cell_, s_.at.y, min_z_ + static_cast<float>(z) * cell_};
    }

    // Calls `hit` with each cell where the aircraft touches the shape, looking only at the cells
    // under its bounds.
    template <class F>
    void for_cells_touching(const td::Bounds& b, const td::WorldShape& shape, F&& hit) const {
        if (!in_band(b)) return;
        const auto first = [&](float lo, float origin, int n) {
            return static_cast<int>(
                std::clamp(std::floor((lo - origin) / cell_), 0.0f, static_cast<float>(n)));
        };
        const auto last = [&](float hi, float origin, int n) {
            return static_cast<int>(
                std::clamp(std::ceil((hi - origin) / cell_), -1.0f, static_cast<float>(n - 1)));
        };
        const int x0 = first(b.min.x - s_.half.x, min_x_, nx_), x1 = last(b.max.x + s_.half.x, min_x_, nx_);
        const int z0 = first(b.min.z - s_.half.z, min_z_, nz_), z1 = last(b.max.z + s_.half.z, min_z_, nz_);
        td::ShapeContact contact;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const td::WorldShape aircraft =
                    td::WorldShape::box(centre_of(x, z), td::Quat::identity(), s_.half);
                // Most cells under a large solid lie deep inside it; the full test is for its edges.
                const std::optional<bool> sure =
                    paths_.plain_ground ? std::nullopt : sure_contact(aircraft, shape);
                if (sure && paths_.fast_answers) ++*paths_.fast_answers;
                if (sure ? *sure : td::shape_contact(aircraft, shape, 0.0f, contact)) hit(index(x, z));
            }
    }

    void walk() {
        const int sx = std::clamp(static_cast<int>(std::lround((s_.at.x - min_x_) / cell_)), 0, nx_ - 1);
        const int sz = std::clamp(static_cast<int>(std::lround((s_.at.z - min_z_) / cell_)), 0, nz_ - 1);
        if (steps_[index(sx, sz)] != kOpen) return;  // it starts in what it crashes on
        std::deque<std::pair<int, int>> queue{{sx, sz}};
        steps_[index(sx, sz)] = 0;
        constexpr int dx[4] = {1, -1, 0, 0};
        constexpr int dz[4] = {0, 0, 1, -1};
        while (!queue.empty()) {
            const auto [x, z] = queue.front();
            queue.pop_front();
            const int next = steps_[index(x, z)] + 1;
            for (int k = 0; k < 4; ++k) {
                const int nx = x + dx[k], nz = z + dz[k];
                if (nx < 0 || nz < 0 || nx >= nx_ || nz >= nz_) continue;
                int& step = steps_[index(nx, nz)];
                if (step != kOpen || level_distance(centre_of(nx, nz), s_.area_centre) > s_.reach) continue;
                step = next;
                queue.emplace_back(nx, nz);
            }
        }
    }

    Start s_;
    const FieldCheckPaths& paths_;
    float cell_;
    float min_x_ = 0.0f, min_z_ = 0.0f;
    int nx_ = 0, nz_ = 0;
    std::vector<int> steps_;  // per cell: ground cells from the start, kOpen or kBlocked
};

// No finish zone or landing pad may be reached on the ground from an aircraft's start: a taxi there
// would win the mission without flying it. An aircraft that starts in the air has no ground roll.
void check_ground_roll(Report& r, const Scene& scene, const std::vector<td::SceneObject*>& fleet,
                       const FieldCheckPaths& paths) {
    std::vector<const td::SceneObject*> zones;
    std::vector<const td::Collider*> triggers;
    for (std::string_view tag : {kFinishZone, kLandingPad})
        for (const td::SceneObject* z : scene.with_tag(tag))
            if (const td::Collider* t = trigger_of(*z)) {
                zones.push_back(z);
                triggers.push_back(t);
            }
    std::set<const td::SceneObject*> reported;
    std::vector<std::array<float, 8>> walked;  // the aircraft share a start: walk each start once
    for (const td::SceneObject* a : fleet) {
        if (!a) continue;
        const auto* heli = a->get_component_in_children<game::HeliController>();
        const td::Collider* body = trigger_of(*a);
        if (!heli || !body || heli->isFly) continue;
        const td::Bounds b = body->bounds();
        const td::Vec3 at = a->transform().position();
        const td::Vec3 half = b.extents();
        const float narrow = std::min(half.x, half.z);
        const float pace = game::HeliController::kBoostOnFactor * game::HeliController::kPacePerSpeed *
                           static_cast<float>(heli->pace_multiplier());
        const GroundRoll::Start start{
            .at = {at.x, game::HeliController::kFloorHeight + (b.center().y - at.y), at.z},
            .half = {narrow, half.y, narrow},
            .area_centre = heli->center_object ? heli->center_object->transform().position() : at,
            .reach = static_cast<float>(std::max(0, heli->boundry_val)) + kOutsideSeconds * pace};
        const std::array<float, 8> key{start.at.x, start.at.y,          start.at.z,          narrow,
                                       half.y,     start.area_centre.x, start.area_centre.z, start.reach};
        if (std::find(walked.begin(), walked.end(), key) != walked.end()) continue;
        walked.push_back(key);
        const GroundRoll ground(scene, fleet, start, triggers, paths);
        if (paths.ground_steps) paths.ground_steps->push_back(ground.steps());
        if (!ground.walked()) {
            r.add(a, "HeliController", "boundry_val",
                  "the ground a roll from the start could cover is too large to check");
            continue;
        }
        for (std::size_t i = 0; i < zones.size(); ++i) {
            const td::SceneObject* z = zones[i];
            if (reported.count(z)) continue;
            const int steps = ground.steps_to(*triggers[i]);
            if (steps < 0) continue;
            reported.insert(z);
            r.add(z, "", "position",
                  std::string(z->compare_tag(kFinishZone) ? "the finish zone" : "the landing pad") +
                      " can be reached on the ground from the start of " + a->path() + ": a roll of about " +
                      std::to_string(static_cast<int>(static_cast<float>(steps) * ground.cell())) +
                      " units round what stands in the way, steered but never lifted off, gets there, so the "
                      "mission is won without flying it");
        }
    }
}

// Solid colliders outside the aircraft are ground and scenery ("Environment") or water ("Water");
// an untagged one is only right as the deck under a landing pad.
void check_tags(Report& r, const Scene& scene, const std::vector<td::SceneObject*>& fleet) {
    const auto pads = scene.with_tag(kLandingPad);
    bool environment = false;
    for (const SceneCollider& sc : scene.colliders()) {
        const td::Collider* c = sc.collider;
        if (c->is_trigger) continue;
        const td::SceneObject& o = c->object();
        if (on_fleet(o, fleet)) continue;
        if (o.compare_tag(Environment)) {
            environment = true;
            continue;
        }
        if (o.compare_tag(Water)) continue;
        bool deck = false;
        const td::Bounds& b = sc.bounds;
        for (const td::SceneObject* p : pads) {
            const td::Collider* t = trigger_of(*p);
            if (!t) continue;
            const td::Bounds pb = t->bounds();
            if (pb.min.y <= game::HeliController::kFloorHeight) continue;  // a pad on the ground has no deck
            const td::Vec3 foot{pb.center().x, pb.min.y - 0.5f, pb.center().z};
            if (inside(b, foot)) deck = true;
        }
        if (!deck)
            r.add(
                &o, "", "tag",
                "a solid collider outside the aircraft must be tagged \"Environment\" or \"Water\" (or carry "
                "a landing pad), has \"" +
                    o.tag() + "\"");
    }
    if (!environment) r.add(nullptr, "", "", "no ground: no solid collider is tagged \"Environment\"");
}

// A point the route must pass: below the ceiling, in open air, and not inside an out-of-route zone
// (which would raise the alert on every good flight).
void check_flyable_point(Report& r, const Scene& scene, const td::SceneObject& o, const char* cls,
                         float ceiling) {
    const td::Vec3 p = o.transform().position();
    if (p.y >= ceiling) r.add(&o, cls, "", "lies above the aircraft's ceiling");
    for (const SceneCollider& sc : scene.colliders()) {
        const td::Collider* c = sc.collider;
        if (below(c->object(), o) || !sc.live || !inside(sc.bounds, p)) continue;
        if (!c->is_trigger && !c->object().compare_tag(game::tags::Player))
            r.add(&o, cls, "", "lies inside the solid " + c->object().path());
        else if (c->is_trigger && c->object().compare_tag(kRouteZone))
            r.add(&o, cls, "", "lies inside the route zone " + c->object().path());
    }
}

void check_checkpoints(Report& r, const Scene& scene, std::vector<td::SceneObject*>& targets, float ceiling) {
    const auto lists = scene.components<game::Follow_Checkpoints>();
    const auto sprites = scene.components<game::destroy_this>();
    if (sprites.empty()) return;
    if (lists.size() != 1) {
        r.add(nullptr, "", "",
              "checkpoint sprites need one Follow_Checkpoints, found " + std::to_string(lists.size()));
        return;
    }
    const game::Follow_Checkpoints& list = *lists.front();
    require_list(r, list, "Follow_Checkpoints", "checkpoints", list.checkpoints, 4, "checkpoints 0 to 3");
    if (sprites.size() > kMostSprites)
        r.add(&list.object(), "Follow_Checkpoints", "checkpoints",
              std::to_string(sprites.size()) + " sprites, but the reward table pays for at most 4");
    std::set<int> numbers;
    for (const game::destroy_this* s : sprites) {
        targets.push_back(&s->object());
        check_flyable_point(r, scene, s->object(), "destroy_this", ceiling);
        if (!numbers.insert(s->this_number).second)
            r.add(&s->object(), "destroy_this", "this_number",
                  "checkpoint number " + std::to_string(s->this_number) + " is used twice");
        const bool shown_at_start = s->this_number < 2;
        if (live(s->object()) != shown_at_start)
            r.add(&s->object(), "destroy_this", "this_number",
                  shown_at_start ? "checkpoints 0 and 1 must be shown at the start"
                                 : "checkpoints 2 and 3 must be hidden at the start");
        const auto& cps = list.checkpoints;
        if (s->this_number >= 0 && static_cast<std::size_t>(s->this_number) < cps.size() &&
            cps[static_cast<std::size_t>(s->this_number)] != &s->object())
            r.add(&s->object(), "destroy_this", "this_number",
                  "is not entry " + std::to_string(s->this_number) + " of Follow_Checkpoints.checkpoints");
    }
}

void check_seagull(Report& r, const Scene& scene, const game::Game_Manager& gm) {
    const char* cls = "Game_Manager";
    require(r, gm, cls, "segull", gm.segull);
    const auto birds = scene.components<game::segal_mov>();
    if (birds.empty()) {
        r.add(&gm.object(), cls, "isSegull_level", "the seagull mission has no seagull (segal_mov)");
    }
    for (const game::segal_mov* b : birds) {
        require_list(r, *b, "segal_mov", "target_obj", b->target_obj, kAircraftCount,
                     "one target per aircraft");
        if (!b->object().compare_tag(game::triggerEnterRing::kSeagullTag))
            r.add(&b->object(), "", "tag", "the seagull must be tagged \"segull\"");
    }
    if (scene.components<game::triggerEnterRing>().empty())
        r.add(&gm.object(), cls, "isSegull_level",
              "the seagull mission has no strike ring (triggerEnterRing)");
}

}  // namespace

std::vector<std::string> check_mission_scene(const std::vector<td::SceneObject*>& objects,
                                             const std::string& file, int scene_index,
                                             const FieldCheckPaths& paths) {
    std::vector<std::string> problems;
    Report r(file, problems);
    const Scene scene(objects);

    const auto managers = scene.components<game::Game_Manager>();
    if (managers.size() != 1) {
        r.add(nullptr, "", "",
              "a mission scene holds one Game_Manager, found " + std::to_string(managers.size()));
        if (managers.empty()) return problems;
    }
    const game::Game_Manager& gm = *managers.front();
    const char* cls = "Game_Manager";
    if (gm.current_Level != scene_index)
        r.add(&gm.object(), cls, "current_Level",
              "is " + std::to_string(gm.current_Level) + ", the scene's index is " +
                  std::to_string(scene_index));
    require(r, gm, cls, "gamePlay", gm.gamePlay);
    require(r, gm, cls, "joyStick", gm.joyStick);
    require(r, gm, cls, "completeDialogue", gm.completeDialogue);
    require(r, gm, cls, "failedDialogue", gm.failedDialogue);
    require(r, gm, cls, "pauseDialogue", gm.pauseDialogue);
    require(r, gm, cls, "Alert", gm.Alert);
    require(r, gm, cls, "alert_fuel", gm.alert_fuel);
    require(r, gm, cls, "fuel_Counter_bg", gm.fuel_Counter_bg);
    require(r, gm, cls, "throtle_Slider", gm.throtle_Slider);
    require(r, gm, cls, "main_Camera", gm.main_Camera);
    require(r, gm, cls, "Camera_Start_anim", gm.Camera_Start_anim);
    require(r, gm, cls, "start_look_follower", gm.start_look_follower);
    require(r, gm, cls, "start_chase_follower", gm.start_chase_follower);
    require(r, gm, cls, "main_camera_follower", gm.main_camera_follower);
    if (gm.stars_on_Complete.size() < 3)
        r.add(&gm.object(), cls, "stars_on_Complete", "needs the three stars of the complete panel");
    require_list(r, gm, cls, "Player_Collection", gm.Player_Collection, kAircraftCount, "aircraft 0 to 6");
    if (gm.fuel.size() < 12) r.add(&gm.object(), cls, "fuel", "the fuel gauge needs at least 12 images");

    const auto activators = scene.components<game::plane_activator>();
    if (activators.size() != 1) {
        r.add(nullptr, "", "",
              "a mission scene holds one plane_activator, found " + std::to_string(activators.size()));
    } else {
        const game::plane_activator& pa = *activators.front();
        require_list(r, pa, "plane_activator", "players", pa.players, kAircraftCount, "aircraft 0 to 6");
        for (std::size_t i = 0;
             i < kAircraftCount && i < pa.players.size() && i < gm.Player_Collection.size(); ++i)
            if (pa.players[i] && gm.Player_Collection[i] && pa.players[i] != gm.Player_Collection[i])
                r.add(&pa.object(), "plane_activator", "players",
                      "entry " + std::to_string(i) + " is not Game_Manager.Player_Collection's");
        if (pa.isTime_Based) {
            require(r, pa, "plane_activator", "Score", pa.Score);
            require(r, pa, "plane_activator", "time_end_text", pa.time_end_text);
            if (!(pa.missionTime > 0.0f))
                r.add(&pa.object(), "plane_activator", "missionTime", "a timed mission needs time to fly");
        }
    }

    std::vector<td::SceneObject*> fleet = gm.Player_Collection;
    fleet.resize(std::max(fleet.size(), kAircraftCount), nullptr);
    float ceiling = 150.0f;
    if (fleet[0])
        if (const auto* h = fleet[0]->get_component_in_children<game::HeliController>())
            ceiling = static_cast<float>(h->transform_y_val);
    std::vector<td::SceneObject*> targets;
    std::optional<Approach> approach;
    check_landing(r, scene, targets, ceiling, approach);
    check_checkpoints(r, scene, targets, ceiling);
    check_legs(r, scene, approach, ceiling);
    check_tags(r, scene, fleet);
    check_ground_roll(r, scene, fleet, paths);
    check_aircraft(r, scene, gm, fleet, targets);
    if (gm.isSegull_level) check_seagull(r, scene, gm);
    return problems;
}

void load_checked_mission(td::SceneManager& scenes, int index) {
    scenes.set_gate([](const td::SceneDef& def, int i, const std::vector<td::SceneObject*>& built) {
        const auto problems = check_mission_scene(built, def.file.empty() ? def.name : def.file, i);
        return problems.empty() ? std::string() : problems.front();
    });
    try {
        scenes.load_now(index);
    } catch (...) {
        scenes.set_gate({});
        throw;
    }
    scenes.set_gate({});
}

}  // namespace game
