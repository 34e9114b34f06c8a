// The fixed step, queries, membership and event delivery of the physics world.
//
// Event delivery runs game code, which may disable, deactivate or destroy any collider or body on
// the spot. So the step first finds every event without running any hook, then delivers them
// from a queue; leaving the world marks that side's queued events dead (no pointer to it is
// followed again) and delivers its exits at once, while its object still exists.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/engine.h"

namespace td {

namespace {

Vec3 velocity_of(const Rigidbody* body) {
    return body ? body->velocity : Vec3::zero();
}

bool is_dynamic(const Rigidbody* body) {
    return body && !body->is_kinematic;
}

// The body's object when it is not the collider's own (the object that also hears the events).
SceneObject* separate_body_object(const Collider& c, const Rigidbody* body) {
    if (!body || &body->object() == &c.object()) return nullptr;
    return &body->object();
}

bool is_self_or_ancestor(const SceneObject& maybe_ancestor, const SceneObject& of) {
    for (const SceneObject* o = &of; o; o = o->parent())
        if (o == &maybe_ancestor) return true;
    return false;
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
    colliders_.reserve(64);
    movers_.reserve(64);
    bodies_.reserve(16);
    contacts_.reserve(64);
    cache_.reserve(64);
    events_.reserve(64);
}

void PhysicsWorld::fixed_step(Engine&, float dt) {
    step(dt);
}

void PhysicsWorld::step(float dt) {
    // A step asked for from inside an event hook would walk lists the hook may be changing.
    if (delivering_ > 0) return;
    ++step_count_;
    refresh_layout();
    integrate(dt);
    detect();
    deliver(0);
}

// ---- membership ----

std::uint64_t PhysicsWorld::pair_key(const Collider& a, const Collider& b) {
    const std::uint64_t lo = std::min(a.serial_, b.serial_);
    const std::uint64_t hi = std::max(a.serial_, b.serial_);
    return (lo << 32) | hi;
}

Rigidbody* PhysicsWorld::find_body(const Collider& c) const {
    for (const SceneObject* o = &c.object(); o; o = o->parent())
        for (Rigidbody* b : bodies_)
            if (&b->object() == o) return b;
    return nullptr;
}

void PhysicsWorld::refresh_bodies() {
    // Parents may change at any time, so the attachment is looked up again each step.
    for (Collider* c : colliders_) c->body_ = find_body(*c);
}

bool PhysicsWorld::pair_qualifies(const Collider& a, const Collider& b) const {
    if (a.body_ == b.body_) return false;  // two static colliders, or parts of one body
    if (a.is_trigger || b.is_trigger) return true;
    return is_dynamic(a.body_) || is_dynamic(b.body_);
}

void PhysicsWorld::add_collider(Collider& c) {
    if (c.physics_) return;
    c.physics_ = this;
    c.serial_ = next_serial_++;
    c.body_ = find_body(c);
    colliders_.push_back(&c);
    layout_dirty_ = true;
}

void PhysicsWorld::remove_collider(Collider& c) {
    if (c.physics_ != this) return;
    std::erase(colliders_, &c);
    layout_dirty_ = true;
    scrub_events(&c, nullptr);
    const std::size_t exits = events_.size();
    for (auto it = contacts_.begin(); it != contacts_.end();) {
        if (it->a == &c || it->b == &c) {
            if (it->trigger)
                push_exit(*it, separate_body_object(*it->a, it->a->body_),
                          separate_body_object(*it->b, it->b->body_));
            it = contacts_.erase(it);
        } else {
            ++it;
        }
    }
    c.physics_ = nullptr;
    c.body_ = nullptr;
    deliver(exits);
}

void PhysicsWorld::add_body(Rigidbody& b) {
    if (b.physics_) return;
    b.physics_ = this;
    bodies_.push_back(&b);
    layout_dirty_ = true;
    refresh_bodies();
}

void PhysicsWorld::remove_body(Rigidbody& b) {
    if (b.physics_ != this) return;
    std::erase(bodies_, &b);
    layout_dirty_ = true;
    b.physics_ = nullptr;
    SceneObject& body_object = b.object();
    scrub_events(nullptr, &body_object);
    const std::size_t exits = events_.size();
    refresh_bodies();
    // Pairs that needed this body end now; their colliders heard it through the body's object.
    auto lost_object = [&](const Collider& c) -> SceneObject* {
        if (c.body_) return separate_body_object(c, c.body_);
        return &body_object != &c.object() && is_self_or_ancestor(body_object, c.object()) ? &body_object
                                                                                           : nullptr;
    };
    for (auto it = contacts_.begin(); it != contacts_.end();) {
        if (!pair_qualifies(*it->a, *it->b)) {
            if (it->trigger) push_exit(*it, lost_object(*it->a), lost_object(*it->b));
            it = contacts_.erase(it);
        } else {
            ++it;
        }
    }
    deliver(exits);
}

// ---- contacts ----

PhysicsWorld::Contact* PhysicsWorld::find_contact(std::uint64_t key) {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                               [](const Contact& c, std::uint64_t k) { return c.key < k; });
    return it != contacts_.end() && it->key == key ? &*it : nullptr;
}

const PhysicsWorld::Contact* PhysicsWorld::find_contact(std::uint64_t key) const {
    return const_cast<PhysicsWorld*>(this)->find_contact(key);
}

PhysicsWorld::Contact& PhysicsWorld::insert_contact(Collider& a, Collider& b, bool trigger) {
    const std::uint64_t key = pair_key(a, b);
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                               [](const Contact& c, std::uint64_t k) { return c.key < k; });
    Contact c;
    c.key = key;
    c.a = a.serial_ < b.serial_ ? &a : &b;
    c.b = a.serial_ < b.serial_ ? &b : &a;
    c.last_step = step_count_;
    c.trigger = trigger;
    return *contacts_.insert(it, c);
}

bool PhysicsWorld::in_contact(const Collider& a, const Collider& b) const {
    if (a.physics_ != this || b.physics_ != this) return false;
    return find_contact(pair_key(a, b)) != nullptr;
}

// ---- the step ----

void PhysicsWorld::integrate(float dt) {
    for (Rigidbody* b : bodies_) {
        const Vec3 accel = b->pending_acceleration_;
        b->pending_acceleration_ = Vec3::zero();
        if (b->is_kinematic) continue;
        Vec3 v = b->velocity;
        if (b->use_gravity) v += gravity * dt;
        v += accel * dt;
        if (b->drag > 0.0f) v *= std::fmax(0.0f, 1.0f - b->drag * dt);
        v = scale(v, b->free_position_axes());
        b->velocity = v;
        Transform& t = b->transform();
        if (v != Vec3::zero()) t.set_position(t.position() + v * dt);
        const Vec3 w = scale(b->angular_velocity, b->free_rotation_axes());
        b->angular_velocity = w;
        const float rate = length(w);
        if (rate > 0.0f) t.set_rotation(Quat::angle_axis(rate * dt, w) * t.rotation());
    }
}

// ---- the broadphase ----

namespace {

bool finite(const Bounds& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
           std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

// The grid cell holding coordinate v along one axis, clamped into the grid. Monotonic in v, so
// two overlapping intervals always share a cell.
int cell_of(float v, float origin, float cell, int count) {
    const float f = (v - origin) / cell;
    if (!(f >= 0.0f)) return 0;
    if (f >= static_cast<float>(count)) return count - 1;
    return std::min(static_cast<int>(f), count - 1);
}

constexpr int kMaxCellsPerSide = 256;
constexpr int kMaxCellsPerCollider = 64;

}  // namespace

bool PhysicsWorld::layout_current() const {
    return broadphase_ && !layout_dirty_ && SceneObject::hierarchy_changes() == seen_hierarchy_ &&
           Transform::watched_changes() == seen_watched_ && reflected_writes() == seen_writes_;
}

void PhysicsWorld::refresh_layout() {
    if (layout_current()) return;
    const std::uint64_t hierarchy = SceneObject::hierarchy_changes();
    // Parents may have changed, so the attachments are looked up again.
    refresh_bodies();
    movers_.clear();
    for (std::size_t i = 0; i < colliders_.size(); ++i)
        if (colliders_[i]->body_) movers_.push_back(i);
    build_static_grid();
    layout_dirty_ = false;
    seen_hierarchy_ = hierarchy;
    seen_watched_ = Transform::watched_changes();
    seen_writes_ = reflected_writes();
}

void PhysicsWorld::build_static_grid() {
    const std::size_t n = colliders_.size();
    cache_.resize(n);
    seen_in_query_.resize(n);
    candidates_.reserve(n);  // a query never takes more, so steps allocate nothing
    query_seen_.resize(n);
    query_candidates_.reserve(n);
    StaticGrid& g = grid_;
    g.all.clear();
    g.wide.clear();
    g.items.clear();
    g.cell_start.clear();
    g.nx = g.nz = 0;
    g.extent = {};
    // Extents of the finite statics, for the cell size: twice the median keeps most in a cell or four.
    candidates_.clear();
    std::vector<float>& extents = extents_;
    extents.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const Collider& c = *colliders_[i];
        if (c.body_) continue;
        cache_[i].shape = c.cached_shape();
        cache_[i].bounds = c.last_cached_bounds();
        for (const Transform* t = &c.transform(); t; t = t->parent()) t->watch();
        g.all.push_back(static_cast<std::uint32_t>(i));
        const Bounds& b = cache_[i].bounds;
        if (finite(b)) extents.push_back(std::fmax(b.max.x - b.min.x, b.max.z - b.min.z));
    }
    if (extents.empty()) {
        g.wide = g.all;
        return;
    }
    std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2),
                     extents.end());
    float cell = std::fmax(2.0f * extents[extents.size() / 2], 0.5f);
    // Statics wider than this, or without finite bounds, are always tested and do not size the
    // grid; every other static lies inside it, so none is clamped into an edge cell it overhangs.
    const float wide_extent = 16.0f * cell;
    auto fits = [&](const Bounds& b) {
        return finite(b) && std::fmax(b.max.x - b.min.x, b.max.z - b.min.z) <= wide_extent;
    };
    float min_x = kInfinity, min_z = kInfinity, max_x = -kInfinity, max_z = -kInfinity;
    for (const std::uint32_t i : g.all) {
        const Bounds& b = cache_[i].bounds;
        if (!fits(b)) continue;
        min_x = std::fmin(min_x, b.min.x);
        min_z = std::fmin(min_z, b.min.z);
        max_x = std::fmax(max_x, b.max.x);
        max_z = std::fmax(max_z, b.max.z);
    }
    const float max_side = static_cast<float>(kMaxCellsPerSide);
    cell = std::fmax(cell, std::fmax((max_x - min_x) / max_side, (max_z - min_z) / max_side));
    // Nothing fits, or the span is beyond what a float cell count can hold.
    if (!(min_x <= max_x) || !std::isfinite(cell)) {
        g.wide = g.all;
        return;
    }
    g.min_x = min_x;
    g.min_z = min_z;
    g.cell = cell;
    g.nx = std::clamp(static_cast<int>(std::ceil((max_x - min_x) / cell)), 1, kMaxCellsPerSide);
    g.nz = std::clamp(static_cast<int>(std::ceil((max_z - min_z) / cell)), 1, kMaxCellsPerSide);
    // Two passes: count per cell, then fill; items stay ascending within each cell.
    g.cell_start.assign(static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.nz) + 1, 0);
    auto cover = [&](const Bounds& b, int& x0, int& x1, int& z0, int& z1) {
        if (!fits(b)) return false;
        x0 = cell_of(b.min.x, g.min_x, g.cell, g.nx);
        x1 = cell_of(b.max.x, g.min_x, g.cell, g.nx);
        z0 = cell_of(b.min.z, g.min_z, g.cell, g.nz);
        z1 = cell_of(b.max.z, g.min_z, g.cell, g.nz);
        return (x1 - x0 + 1) * (z1 - z0 + 1) <= kMaxCellsPerCollider;
    };
    int x0, x1, z0, z1;
    // A ray is clipped to the extent, so it spans exactly what the cells hold, y included.
    Bounds extent{{kInfinity, kInfinity, kInfinity}, {-kInfinity, -kInfinity, -kInfinity}};
    for (const std::uint32_t i : g.all) {
        const Bounds& b = cache_[i].bounds;
        if (!cover(b, x0, x1, z0, z1)) {
            g.wide.push_back(i);
            continue;
        }
        extent.enclose(b);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) ++g.cell_start[static_cast<std::size_t>(z * g.nx + x) + 1];
    }
    if (g.wide.size() == g.all.size()) {
        g.nx = g.nz = 0;
        g.cell_start.clear();
        return;
    }
    g.extent = extent;
    for (std::size_t k = 1; k < g.cell_start.size(); ++k) g.cell_start[k] += g.cell_start[k - 1];
    g.items.resize(g.cell_start.back());
    std::vector<std::uint32_t>& fill = fill_;
    fill.assign(g.cell_start.begin(), g.cell_start.end() - 1);
    for (const std::uint32_t i : g.all) {
        if (!cover(cache_[i].bounds, x0, x1, z0, z1)) continue;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) g.items[fill[static_cast<std::size_t>(z * g.nx + x)]++] = i;
    }
}

void PhysicsWorld::gather_candidates(std::size_t m, std::size_t from) {
    candidates_.clear();
    ++query_;
    const StaticGrid& g = grid_;
    const Bounds& b = cache_[m].bounds;
    auto take = [&](std::uint32_t i) {
        if (i >= from) candidates_.push_back(i);
    };
    // Pairs whose bounds are apart by more than the widest pair margin are refused by visit_pair
    // before it does anything; leaving them out here saves the visit.
    auto take_near = [&](std::uint32_t i) {
        if (i >= from && cache_[i].bounds.overlaps(b, kContactOffset)) candidates_.push_back(i);
    };
    if (!broadphase_ || !finite(b)) {
        for (const std::uint32_t i : g.all) take(i);
    } else {
        for (const std::uint32_t i : g.wide) take_near(i);
        if (g.nx > 0) {
            // The widest margin a pair test uses, so no pair it would accept is left out.
            const float margin = kContactOffset;
            const int x0 = cell_of(b.min.x - margin, g.min_x, g.cell, g.nx);
            const int x1 = cell_of(b.max.x + margin, g.min_x, g.cell, g.nx);
            const int z0 = cell_of(b.min.z - margin, g.min_z, g.cell, g.nz);
            const int z1 = cell_of(b.max.z + margin, g.min_z, g.cell, g.nz);
            for (int z = z0; z <= z1; ++z) g.take_row(z, x0, x1, seen_in_query_, query_, take_near);
        }
    }
    for (const std::size_t k : movers_)
        if (k > m) take(static_cast<std::uint32_t>(k));
    if (candidates_.size() > 1) std::sort(candidates_.begin(), candidates_.end());
}

void PhysicsWorld::detect() {
    for (const std::size_t m : movers_) {
        cache_[m].shape = colliders_[m]->cached_shape();
        cache_[m].bounds = colliders_[m]->last_cached_bounds();
    }
    // Every pair needs a body on one side, so only pairs with a collider that has one are
    // visited: each such collider against the others its bounds may reach, in registration order,
    // and a pair of two such colliders once (from the earlier one).
    for (const std::size_t m : movers_) {
        gather_candidates(m, 0);
        for (std::size_t c = 0; c < candidates_.size(); ++c) {
            const std::size_t k = candidates_[c];
            // A push moves the body's bounds: look again for what the rest of the pass may reach.
            if (visit_pair(m, k)) {
                gather_candidates(m, k + 1);
                c = static_cast<std::size_t>(-1);
            }
        }
    }
    for (const Contact& c : contacts_)
        if (c.last_step != step_count_ && c.trigger)
            push_exit(c, separate_body_object(*c.a, c.a->body_), separate_body_object(*c.b, c.b->body_));
    std::erase_if(contacts_, [&](const Contact& c) { return c.last_step != step_count_; });
}

bool PhysicsWorld::visit_pair(std::size_t m, std::size_t k) {
    const std::size_t i = std::min(m, k);
    const std::size_t j = std::max(m, k);
    Collider& ci = *colliders_[i];
    Collider& cj = *colliders_[j];
    if (!pair_qualifies(ci, cj)) return false;
    const bool trigger = ci.is_trigger || cj.is_trigger;
    const float margin = trigger ? 0.0f : kContactOffset;
    if (!cache_[i].bounds.overlaps(cache_[j].bounds, margin)) return false;
    ShapeContact contact;
    if (!shape_contact(cache_[i].shape, cache_[j].shape, margin, contact)) return false;
    const std::uint64_t moves_before = body_moves_;
    const std::uint64_t key = pair_key(ci, cj);
    Contact* existing = find_contact(key);
    if (existing && existing->trigger != trigger) {
        // The pair changed kind (a trigger flag flipped): the old overlap ends here.
        if (existing->trigger)
            push_exit(*existing, separate_body_object(ci, ci.body_), separate_body_object(cj, cj.body_));
        contacts_.erase(contacts_.begin() + (existing - contacts_.data()));
        existing = nullptr;
    }
    const Vec3 relative_velocity = velocity_of(ci.body_) - velocity_of(cj.body_);
    if (!trigger) resolve(i, j, contact);
    if (existing) {
        existing->last_step = step_count_;
        if (trigger) push_event(EventKind::TriggerStay, ci, cj, nullptr, relative_velocity);
    } else {
        insert_contact(ci, cj, trigger);
        push_event(trigger ? EventKind::TriggerEnter : EventKind::Collision, ci, cj, &contact,
                   relative_velocity);
    }
    return body_moves_ != moves_before;
}

void PhysicsWorld::resolve(std::size_t i, std::size_t j, const ShapeContact& contact) {
    if (contact.depth <= 0.0f) return;  // touching within the contact offset: nothing to undo
    Rigidbody* bi = colliders_[i]->body_;
    Rigidbody* bj = colliders_[j]->body_;
    const float wi = is_dynamic(bi) ? bi->inverse_mass() : 0.0f;
    const float wj = is_dynamic(bj) ? bj->inverse_mass() : 0.0f;
    const float total = wi + wj;
    if (total <= 0.0f) return;
    const Vec3 n = contact.normal;
    // Undo the approach along the normal; nothing bounces.
    const float approach = dot(velocity_of(bi) - velocity_of(bj), n);
    if (approach < 0.0f) {
        const float impulse = -approach / total;
        if (wi > 0.0f) bi->velocity = scale(bi->velocity + n * (impulse * wi), bi->free_position_axes());
        if (wj > 0.0f) bj->velocity = scale(bj->velocity - n * (impulse * wj), bj->free_position_axes());
    }
    if (wi > 0.0f) move_body(*bi, n * (contact.depth * wi / total));
    if (wj > 0.0f) move_body(*bj, n * (-contact.depth * wj / total));
}

void PhysicsWorld::move_body(Rigidbody& body, Vec3 delta) {
    delta = scale(delta, body.free_position_axes());
    if (delta == Vec3::zero()) return;
    Transform& t = body.transform();
    t.set_position(t.position() + delta);
    ++body_moves_;
    // Later pairs this step see the body where it now stands.
    // Only movers have a body, so only they can move with this one.
    for (const std::size_t k : movers_) {
        if (colliders_[k]->body_ != &body) continue;
        cache_[k].shape.translate(delta);
        cache_[k].bounds.min += delta;
        cache_[k].bounds.max += delta;
    }
}

// ---- events ----

void PhysicsWorld::push_event(EventKind kind, Collider& a, Collider& b, const ShapeContact* contact,
                              Vec3 relative_velocity) {
    Event e;
    e.kind = kind;
    e.a = &a;
    e.b = &b;
    e.a_body_object = separate_body_object(a, a.body_);
    e.b_body_object = separate_body_object(b, b.body_);
    if (contact) {
        e.normal = contact->normal;
        e.point = contact->point;
    }
    e.relative_velocity = relative_velocity;
    events_.push_back(e);
}

void PhysicsWorld::push_exit(const Contact& c, SceneObject* a_body_object, SceneObject* b_body_object) {
    Event e;
    e.kind = EventKind::TriggerExit;
    e.a = c.a;
    e.b = c.b;
    e.a_body_object = a_body_object;
    e.b_body_object = b_body_object;
    events_.push_back(e);
}

void PhysicsWorld::scrub_events(const Collider* c, const SceneObject* body_object) {
    for (Event& e : events_) {
        if (e.a == c || e.b == c) e.live = false;
        if (body_object && (e.a_body_object == body_object || e.b_body_object == body_object)) e.live = false;
    }
}

void PhysicsWorld::deliver(std::size_t from) {
    ++delivering_;
    // By index: hooks may queue exits of colliders they take out; those are delivered at once by
    // the nested call (which starts at its own events), so this walk skips them.
    for (std::size_t i = from; i < events_.size(); ++i) {
        if (!events_[i].pending || !events_[i].live) continue;
        events_[i].pending = false;
        deliver_event(i);
    }
    if (--delivering_ == 0) events_.clear();
}

void PhysicsWorld::deliver_event(std::size_t index) {
    const Event e = events_[index];
    Collision to_a;
    Collision to_b;
    const Collision* for_a = nullptr;
    const Collision* for_b = nullptr;
    if (e.kind == EventKind::Collision) {
        to_a = {e.b, &e.b->object(), e.normal, e.point, e.relative_velocity};
        to_b = {e.a, &e.a->object(), -e.normal, e.point, -e.relative_velocity};
        for_a = &to_a;
        for_b = &to_b;
    }
    SceneObject* targets[4] = {&e.a->object(), e.a_body_object, &e.b->object(), e.b_body_object};
    for (int t = 0; t < 4; ++t) {
        if (!targets[t]) continue;
        const bool side_a = t < 2;
        deliver_to(index, *targets[t], side_a ? *e.b : *e.a, side_a ? for_a : for_b);
        if (!events_[index].live) return;
    }
}

void PhysicsWorld::deliver_to(std::size_t index, SceneObject& target, Collider& other,
                              const Collision* collision) {
    const EventKind kind = events_[index].kind;
    for (std::size_t k = 0;; ++k) {
        // Re-read each time: a hook may add components or take a side out of the world.
        if (!events_[index].live) return;
        const auto& components = target.components();
        if (k >= components.size()) return;
        GameComponent& c = *components[k];
        if (c.destroyed()) continue;
        switch (kind) {
            case EventKind::TriggerEnter:
                c.on_trigger_enter(other);
                break;
            case EventKind::TriggerStay:
                c.on_trigger_stay(other);
                break;
            case EventKind::TriggerExit:
                c.on_trigger_exit(other);
                break;
            case EventKind::Collision:
                c.on_collision(*collision);
                break;
        }
    }
}

// ---- queries ----

namespace {

// One collider's turn in a ray cast; the plain walk and the grid's walk run exactly this.
// `shape` is the collider's world shape, or null to take its cached one.
void ray_visit(Collider* c, const WorldShape* shape, Vec3 origin, Vec3 dir, std::uint32_t layer_mask,
               bool include_triggers, std::optional<RaycastHit>& best, float& reach) {
    if (c->is_trigger && !include_triggers) return;
    if ((layer_mask & layer_bit(c->object().layer())) == 0) return;
    if (!c->is_active_and_enabled()) return;
    ShapeRayHit h;
    if (!ray_shape(shape ? *shape : c->cached_shape(), origin, dir, reach, h)) return;
    // Strictly nearer only, so of two equally near colliders the earlier one wins.
    if (best && h.distance >= best->distance) return;
    best = RaycastHit{c, &c->object(), h.point, h.normal, h.distance};
    reach = h.distance;
}

// One collider's turn in a sphere overlap, likewise shared.
void overlap_visit(Collider* c, const WorldShape& probe, const Bounds& probe_bounds, std::uint32_t layer_mask,
                   bool include_triggers, std::vector<Collider*>& out) {
    if (c->is_trigger && !include_triggers) return;
    if ((layer_mask & layer_bit(c->object().layer())) == 0) return;
    if (!c->is_active_and_enabled()) return;
    // The cached shape is the world shape, rebuilt whenever the transform chain or a field moved.
    const WorldShape& shape = c->cached_shape();
    if (!c->last_cached_bounds().overlaps(probe_bounds)) return;
    ShapeContact contact;
    if (shape_contact(probe, shape, 0.0f, contact)) out.push_back(c);
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float max_abs(Vec3 v) {
    return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
}

}  // namespace

const WorldShape* PhysicsWorld::static_shape(std::size_t i) const {
    // While the layout is current no static moved or had a field written since the grid took its
    // shape, so that shape is the one its cache would give, without walking its transform chain.
    return colliders_[i]->body_ ? nullptr : &cache_[i].shape;
}

float PhysicsWorld::query_margin(Vec3 origin) const {
    // Shapes, their bounds, hit points and cell numbers are all rounded to about 1e-7 of the
    // coordinates and cells involved; a hundred times that is still a sliver of any cell.
    const float size =
        std::fmax(max_abs(origin), std::fmax(max_abs(grid_.extent.min), max_abs(grid_.extent.max)));
    return 1e-3f + 1e-5f * size + 1e-4f * grid_.cell;
}

void PhysicsWorld::begin_query() const {
    query_candidates_.clear();
    ++query_mark_;
    // Neither the wide statics nor the movers are in any cell.
    for (const std::uint32_t i : grid_.wide) query_candidates_.push_back(i);
    for (const std::size_t k : movers_) query_candidates_.push_back(static_cast<std::uint32_t>(k));
}

void PhysicsWorld::take_cells(int z, int x0, int x1) const {
    grid_.take_row(z, x0, x1, query_seen_, query_mark_,
                   [this](std::uint32_t i) { query_candidates_.push_back(i); });
}

void PhysicsWorld::gather_box(const Bounds& b) const {
    begin_query();
    const StaticGrid& g = grid_;
    if (g.nx > 0) {
        // Bounds that overlap share a cell (cell_of is monotonic); the margin only adds slack.
        const float m = query_margin(b.center());
        const int x0 = cell_of(b.min.x - m, g.min_x, g.cell, g.nx);
        const int x1 = cell_of(b.max.x + m, g.min_x, g.cell, g.nx);
        const int z0 = cell_of(b.min.z - m, g.min_z, g.cell, g.nz);
        const int z1 = cell_of(b.max.z + m, g.min_z, g.cell, g.nz);
        for (int z = z0; z <= z1; ++z) take_cells(z, x0, x1);
    }
    std::sort(query_candidates_.begin(), query_candidates_.end());
}

void PhysicsWorld::gather_ray(Vec3 origin, Vec3 dir, float reach) const {
    begin_query();
    const StaticGrid& g = grid_;
    if (g.nx > 0) {
        const float m = query_margin(origin);
        // The stretch [t0, t1] of the ray inside what the cells' statics span (a little more).
        float t0 = 0.0f;
        float t1 = reach;
        const float o[3] = {origin.x, origin.y, origin.z};
        const float d[3] = {dir.x, dir.y, dir.z};
        const float lo[3] = {g.extent.min.x - m, g.extent.min.y - m, g.extent.min.z - m};
        const float hi[3] = {g.extent.max.x + m, g.extent.max.y + m, g.extent.max.z + m};
        for (int k = 0; k < 3 && t0 <= t1; ++k) {
            if (d[k] == 0.0f) {
                if (o[k] < lo[k] || o[k] > hi[k]) t1 = -1.0f;
                continue;
            }
            float ta = (lo[k] - o[k]) / d[k];
            float tb = (hi[k] - o[k]) / d[k];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::fmax(t0, ta);
            t1 = std::fmin(t1, tb);
        }
        // A unit direction leaves the extent along some axis, so t1 is finite here.
        if (t0 <= t1) {
            // Row by row of cells along z: the stretch of the ray over the row, then its cells along x.
            const float za = origin.z + dir.z * t0;
            const float zb = origin.z + dir.z * t1;
            const int r0 = cell_of(std::fmin(za, zb) - m, g.min_z, g.cell, g.nz);
            const int r1 = cell_of(std::fmax(za, zb) + m, g.min_z, g.cell, g.nz);
            for (int r = r0; r <= r1; ++r) {
                float s0 = t0;
                float s1 = t1;
                if (dir.z != 0.0f) {
                    // The end rows also hold what cell_of clamps into them.
                    const float row_lo = r == 0 ? -kInfinity : g.min_z + static_cast<float>(r) * g.cell - m;
                    const float row_hi =
                        r == g.nz - 1 ? kInfinity : g.min_z + static_cast<float>(r + 1) * g.cell + m;
                    float ta = (row_lo - origin.z) / dir.z;
                    float tb = (row_hi - origin.z) / dir.z;
                    if (ta > tb) std::swap(ta, tb);
                    s0 = std::fmax(s0, ta);
                    s1 = std::fmin(s1, tb);
                    if (!(s0 <= s1)) continue;
                }
                const float xa = origin.x + dir.x * s0;
                const float xb = origin.x + dir.x * s1;
                take_cells(r, cell_of(std::fmin(xa, xb) - m, g.min_x, g.cell, g.nx),
                           cell_of(std::fmax(xa, xb) + m, g.min_x, g.cell, g.nx));
            }
        }
    }
    std::sort(query_candidates_.begin(), query_candidates_.end());
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                std::uint32_t layer_mask, bool include_triggers) const {
    const Vec3 dir = normalized(direction);
    if (dir == Vec3::zero() || !(max_distance >= 0.0f)) return std::nullopt;
    std::optional<RaycastHit> best;
    float reach = max_distance;
    if (layout_current() && finite(origin) && finite(dir)) {
        gather_ray(origin, dir, max_distance);
        query_looked_at_ = query_candidates_.size();
        for (const std::uint32_t i : query_candidates_)
            ray_visit(colliders_[i], static_shape(i), origin, dir, layer_mask, include_triggers, best, reach);
    } else {
        query_looked_at_ = colliders_.size();
        for (Collider* c : colliders_)
            ray_visit(c, nullptr, origin, dir, layer_mask, include_triggers, best, reach);
    }
    return best;
}

void PhysicsWorld::overlap_sphere(Vec3 center, float radius, std::vector<Collider*>& out,
                                  std::uint32_t layer_mask, bool include_triggers) const {
    out.clear();
    const WorldShape probe = WorldShape::sphere(center, radius);
    const Bounds probe_bounds = probe.bounds();
    if (layout_current() && finite(probe_bounds)) {
        gather_box(probe_bounds);
        query_looked_at_ = query_candidates_.size();
        for (const std::uint32_t i : query_candidates_)
            overlap_visit(colliders_[i], probe, probe_bounds, layer_mask, include_triggers, out);
    } else {
        query_looked_at_ = colliders_.size();
        for (Collider* c : colliders_)
            overlap_visit(c, probe, probe_bounds, layer_mask, include_triggers, out);
    }
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3 center, float radius, std::uint32_t layer_mask,
                                                    bool include_triggers) const {
    std::vector<Collider*> out;
    overlap_sphere(center, radius, out, layer_mask, include_triggers);
    return out;
}

// ---- registration ----

void register_physics_classes() {
    auto& registry = ClassRegistry::global();
    registry.add<Rigidbody>("Rigidbody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
}

}  // namespace td
