/*
 * Checks a freshly built mission scene before it goes live and turns broken wiring or placement
 * rules into lines of text. load_checked_mission installs check_mission_scene as the scene
 * manager's gate for one load and hands back the first problem found. The check wraps the objects
 * in a Scene, which gathers colliders and cameras once, and collects its findings through a
 * Report. The landing and checkpoint checks fill a shared list of targets that the aircraft check
 * then measures against each aircraft's mission area, so they have to run first.
 */
#include "apps/touchdown/field_check.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/camera.h"
#include "game/core/tags.h"
#include "game/flight/HeliController.h"
#include "game/flight/SmoothFollowCSharp.h"
#include "game/flight/collisionDetect.h"
#include "game/mission/Follow_Checkpoints.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/destroy_this.h"
#include "game/mission/plane_activator.h"
#include "game/mission/segal_mov.h"
#include "game/mission/triggerEnterRing.h"

namespace touchdown {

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

// Formats findings and appends them to the caller's vector, which is held by reference and must
// outlive the Report.
class Report {
  public:
    Report(std::string file, std::vector<std::string>& out) : file_(std::move(file)), out_(out) {}

    void add(const td::SceneObject* o, const std::string& component, const std::string& field,
             const std::string& what) {
        std::string m = file_;
        // The first part present follows the file with a colon, later ones with commas: `m.scene:
        // object "Heli", component HeliController, field "Throttle": is not set`. With no parts
        // the line is just the file and the finding.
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
    // Keeps a reference to `objects`, so the vector must outlive the Scene. Bounds and the shown
    // flag are snapshots taken here; moving or hiding an object afterwards leaves them stale.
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
    // A list that is too short gets one finding for its size and its entries are not looked at.
    // Entries past `count` may be null: with 7 flight views and a count of 5, an empty entry 6
    // goes unreported, so later loops test for null themselves.
    if (list.size() < count) {
        r.add(&c.object(), cls, field,
              "holds " + std::to_string(list.size()) + " entries, needs " + std::to_string(count) + " (" +
                  what + ")");
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!list[i]) r.add(&c.object(), cls, field, "entry " + std::to_string(i) + " is not set");
}

// An object counts as below itself, so a collider sitting directly on the aircraft or zone is
// matched as well as one on a child.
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
        // The aircraft's own flag is ignored because it is taken as shown, while its parents still
        // have to be active. Another fleet member on the way up means hidden, whatever its flag
        // says at load.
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

// Looks only at the object's own components, not its children, and takes the first trigger in
// component order; null when there is none.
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
        // Cycle cameras are left out here and counted one view at a time below; otherwise a view
        // enabled at load would be counted twice in its own turn.
        if (std::find(heli.All_camera.begin(), heli.All_camera.end(), c) != heli.All_camera.end()) continue;
        if (c->enabled() && is_main(c) && active_with(c->object(), aircraft, fleet)) ++steady;
    }
    for (std::size_t v = 0; v < heli.All_camera.size(); ++v) {
        const td::Camera* c = heli.All_camera[v];
        if (!c) continue;
        // The cameras that stay on plus the view's own, if that is an active main camera. One
        // steady main camera and a tagged view give 2 and are reported; the same steady camera
        // with an untagged view gives 1 and passes. The view's `enabled` flag is not asked, since
        // the loop treats each view as the one switched on.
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
                // Height plays no part in the distance. With a radius of 500, a target 300 off in
                // x and 400 in z lies at exactly 500 and passes, since only a greater distance is
                // reported. The message drops the fraction, so 500.6 reads as 500.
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
    // Slab test: [t0, t1] is the part of the segment still inside the box on the axes seen so far,
    // 0 being `a` and 1 being `b`. From x = 0 to 10 against a box from 2 to 4, the x axis narrows
    // it to [0.2, 0.4]; if z then gives [0.5, 0.7], the range is empty and the segment misses.
    float t0 = 0.0f, t1 = 1.0f;
    const float from[3] = {a.x, a.y, a.z};
    const float to[3] = {b.x, b.y, b.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};
    for (int i = 0; i < 3; ++i) {
        const float d = to[i] - from[i];
        // Parallel to this axis's faces, where dividing by `d` would blow up. The segment either
        // lies between them the whole way, and the axis sets no limit, or misses the box. The
        // approach probe takes this branch for y, as both its ends share one height.
        if (std::fabs(d) < 1e-6f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        float ta = (lo[i] - from[i]) / d, tb = (hi[i] - from[i]) / d;
        // Running towards lower coordinates meets the high face first; the swap keeps `ta` the
        // entry and `tb` the exit.
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// The target is approached along its own heading: a finish zone if there is one, else a pad (the
// bot's choice too). The last stretch before it, at the height it is flown, must be open.
void check_final_approach(Report& r, const Scene& scene, const std::vector<td::SceneObject*>& zones) {
    const td::SceneObject* target = nullptr;
    // The first shown finish zone with a trigger wins, wherever it stands in the list; only when
    // there is none does the second pass take a pad.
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
    if (!target) return;
    const td::Bounds b = trigger_of(*target)->bounds();
    td::Vec3 d = target->transform().forward();
    d.y = 0.0f;
    // With its y removed, a heading that points almost straight up or down leaves too short a
    // vector to give a direction.
    if (td::length(d) < 0.1f) {
        r.add(target, "", "rotation", "the landing zone has no level heading to approach along");
        return;
    }
    d = td::normalized(d);
    const td::Vec3 c = b.center();
    const bool on_ground = b.min.y <= game::HeliController::kFloorHeight;
    // Over the ground the approach comes in low before the touchdown; a raised zone is flown level.
    const float height = on_ground ? kGroundApproachProbeHeight : c.y - 0.5f;
    // The probe runs from 300 to 40 short of the zone's centre. For a centre at z = 1000 and a
    // heading along +z that is z = 700 to 960; the last 40 are not tested, so a solid confined to
    // them does not block.
    const td::Vec3 from = td::Vec3{c.x, height, c.z} - d * kFinalApproachLength;
    const td::Vec3 to = td::Vec3{c.x, height, c.z} - d * kFinalApproachClear;
    for (const SceneCollider& sc : scene.colliders()) {
        const td::Collider* s = sc.collider;
        // Hidden objects, triggers and anything tagged as the player cannot block. The rest are
        // tested by their bounds, so a slanted or hollow solid blocks across its whole box.
        if (!sc.live || s->is_trigger || s->object().compare_tag(game::tags::Player)) continue;
        if (crosses(sc.bounds, from, to))
            r.add(target, "", "rotation",
                  "the final approach along the zone's heading is blocked by " + s->object().path());
    }
}

// Appends each shown zone with a trigger to `targets`, reachable or not, and asks that at least
// one can be reached. A blocked zone gets no finding of its own as long as another works; one
// above the ceiling is reported either way.
void check_landing(Report& r, const Scene& scene, std::vector<td::SceneObject*>& targets, float ceiling) {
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
        // The trigger ends under the height at which the aircraft rests, so this zone does not
        // count as reachable.
        if (on_ground && b.max.y < game::HeliController::kFloorHeight) continue;
        if (!on_ground && c.y >= ceiling) {
            r.add(z, "", "position", "the zone lies above the aircraft's ceiling");
            continue;
        }
        // Nothing solid may fill the point the aircraft flies into.
        bool blocked = false;
        // One point stands for the zone: its centre seen from above, at resting height on the
        // ground or at centre height in the air. Solids on the zone object or its children do not
        // block it.
        const td::Vec3 probe{c.x, on_ground ? game::HeliController::kFloorHeight : c.y, c.z};
        for (const SceneCollider& sc : scene.colliders())
            if (sc.live && !sc.collider->is_trigger &&
                !sc.collider->object().compare_tag(game::tags::Player) && inside(sc.bounds, probe) &&
                !below(sc.collider->object(), *z))
                blocked = true;
        if (!blocked) reachable = true;
    }
    if (!reachable) r.add(zones.front(), "", "position", "no landing zone can be reached");
    check_final_approach(r, scene, zones);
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
        bool on_aircraft = false;
        for (const td::SceneObject* a : fleet)
            if (a && below(o, *a)) on_aircraft = true;
        if (on_aircraft) continue;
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
            // Half a unit under the centre of the trigger's bottom face. A trigger starting at y =
            // 20 looks for a solid whose box holds y = 19.5, so a deck with its top at 20 is found
            // though the two only touch.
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
    // The object itself may be hidden, as checkpoints 2 and 3 are at the start; its position is
    // checked all the same.
    const td::Vec3 p = o.transform().position();
    if (p.y >= ceiling) r.add(&o, cls, "", "lies above the aircraft's ceiling");
    for (const SceneCollider& sc : scene.colliders()) {
        const td::Collider* c = sc.collider;
        // The object's own colliders, children included, may well enclose its position and would
        // otherwise flag it against itself.
        if (below(c->object(), o) || !sc.live || !inside(sc.bounds, p)) continue;
        if (!c->is_trigger && !c->object().compare_tag(game::tags::Player))
            r.add(&o, cls, "", "lies inside the solid " + c->object().path());
        else if (c->is_trigger && c->object().compare_tag(kRouteZone))
            r.add(&o, cls, "", "lies inside the route zone " + c->object().path());
    }
}

// Checks the sprites against the Follow_Checkpoints list and adds each to `targets`, hidden ones
// included. A scene without sprites passes, with or without a list.
void check_checkpoints(Report& r, const Scene& scene, std::vector<td::SceneObject*>& targets, float ceiling) {
    const auto lists = scene.components<game::Follow_Checkpoints>();
    const auto sprites = scene.components<game::destroy_this>();
    if (sprites.empty()) return;
    // Without exactly one list there is nothing to compare numbers with, and the sprites are then
    // not added to `targets` either.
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
        // Numbers 0 and 1 start shown, 2 and 3 hidden. live() looks at the parents too, so sprite
        // 1 under a hidden parent is reported just like sprite 2 left active.
        const bool shown_at_start = s->this_number < 2;
        if (live(s->object()) != shown_at_start)
            r.add(&s->object(), "destroy_this", "this_number",
                  shown_at_start ? "checkpoints 0 and 1 must be shown at the start"
                                 : "checkpoints 2 and 3 must be hidden at the start");
        const auto& cps = list.checkpoints;
        // The sign is tested before the cast, since -1 as std::size_t would become a huge index. A
        // number outside the list skips the comparison.
        if (s->this_number >= 0 && static_cast<std::size_t>(s->this_number) < cps.size() &&
            cps[static_cast<std::size_t>(s->this_number)] != &s->object())
            r.add(&s->object(), "destroy_this", "this_number",
                  "is not entry " + std::to_string(s->this_number) + " of Follow_Checkpoints.checkpoints");
    }
}

// Runs only for a scene whose manager sets `isSegull_level`. Birds and strike rings are found
// whether shown or hidden, so one that starts out inactive still counts.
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

// Returns the findings in the order the checks run, empty when the scene passes. That order
// decides what load_checked_mission passes on, as it takes only the first. `file` serves only as
// the prefix of each line.
std::vector<std::string> check_mission_scene(const std::vector<td::SceneObject*>& objects,
                                             const std::string& file, int scene_index) {
    std::vector<std::string> problems;
    Report r(file, problems);
    const Scene scene(objects);

    const auto managers = scene.components<game::Game_Manager>();
    if (managers.size() != 1) {
        r.add(nullptr, "", "",
              "a mission scene holds one Game_Manager, found " + std::to_string(managers.size()));
        // Several managers are reported and the check goes on with the first; without one there is
        // no fleet to look at.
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
        // Only pairs set on both sides are compared, as the two require_list calls report the
        // gaps. The bound is the smallest of 7 and the two list sizes, so a short list is not
        // overrun.
        for (std::size_t i = 0;
             i < kAircraftCount && i < pa.players.size() && i < gm.Player_Collection.size(); ++i)
            if (pa.players[i] && gm.Player_Collection[i] && pa.players[i] != gm.Player_Collection[i])
                r.add(&pa.object(), "plane_activator", "players",
                      "entry " + std::to_string(i) + " is not Game_Manager.Player_Collection's");
        if (pa.isTime_Based) {
            require(r, pa, "plane_activator", "Score", pa.Score);
            require(r, pa, "plane_activator", "time_end_text", pa.time_end_text);
            // The negated comparison also catches NaN, which `missionTime <= 0.0f` would let
            // through.
            if (!(pa.missionTime > 0.0f))
                r.add(&pa.object(), "plane_activator", "missionTime", "a timed mission needs time to fly");
        }
    }

    std::vector<td::SceneObject*> fleet = gm.Player_Collection;
    // Padded with nulls to at least 7, so fleet[0] exists even for an empty collection. A longer
    // list keeps its extra entries, which still count as aircraft in active_with and check_tags.
    fleet.resize(std::max(fleet.size(), kAircraftCount), nullptr);
    // The landing and checkpoint checks share one ceiling, aircraft 0's `transform_y_val`. The 150
    // is used when that aircraft is absent or has no HeliController, so both checks still run.
    float ceiling = 150.0f;
    if (fleet[0])
        if (const auto* h = fleet[0]->get_component_in_children<game::HeliController>())
            ceiling = static_cast<float>(h->transform_y_val);
    std::vector<td::SceneObject*> targets;
    check_landing(r, scene, targets, ceiling);
    check_checkpoints(r, scene, targets, ceiling);
    check_tags(r, scene, fleet);
    check_aircraft(r, scene, gm, fleet, targets);
    if (gm.isSegull_level) check_seagull(r, scene, gm);
    return problems;
}

// Loads a scene with the check in force for this one load and clears the gate on both ways out, so
// later loads through the same manager are not held to mission rules. A gate set before the call
// is not put back.
void load_checked_mission(td::SceneManager& scenes, int index) {
    scenes.set_gate([](const td::SceneDef& def, int i, const std::vector<td::SceneObject*>& built) {
        const auto problems = check_mission_scene(built, def.file.empty() ? def.name : def.file, i);
        // The gate answers with text: empty when nothing was found, otherwise the first finding
        // only, so a scene with several problems shows them one load at a time.
        return problems.empty() ? std::string() : problems.front();
    });
    try {
        scenes.load_now(index);
    } catch (...) {
        // Without this, an exception out of the load would leave the check installed. It is
        // rethrown unchanged for the caller to handle.
        scenes.set_gate({});
        throw;
    }
    scenes.set_gate({});
}

}  // namespace touchdown
