// PhysicsWorld: the engine system that runs the fixed step (integrate bodies, push them out of
// solid colliders, then deliver trigger and collision events) and answers ray casts and overlap
// queries. Colliders and bodies join it by themselves while enabled on active objects, so it must
// be added to the engine before the scene is built.
//
// Event rules: a pair needs a Rigidbody on at least one side and the two sides on different
// bodies. With a trigger on either side the pair reports on_trigger_enter on the first step they
// overlap, on_trigger_stay at every later step, and on_trigger_exit on the step they part, or at
// once when either side leaves the world or the pair loses its only body. A solid pair reports
// on_collision once when contact begins, if one side has a body that is not kinematic. Events go
// to every component of the collider's object and of its body's object when that is another one
// (disabled components too).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/scalar.h"
#include "engine/math/vec.h"
#include "engine/physics/collider.h"
#include "engine/runtime/system.h"

namespace td {

class Rigidbody;

inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr std::uint32_t layer_bit(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

struct RaycastHit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;  // the collider's object
    Vec3 point;
    Vec3 normal;
    float distance = 0.0f;
};

class PhysicsWorld : public EngineSystem {
  public:
    // Solid shapes closer than this count as touching, so a resting contact does not flicker.
    static constexpr float kContactOffset = 0.005f;

    PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity{0.0f, -9.81f, 0.0f};

    void fixed_step(Engine& engine, float dt) override;
    // One step without the engine around it.
    void step(float dt);

    // The nearest collider the ray (any non-zero direction) enters within max_distance, among
    // enabled colliders on active objects whose layer is in the mask. Colliders the ray starts
    // inside are skipped. Of two equally near, the one registered first wins.
    //
    // Both queries look only at the statics whose grid cells the ray or sphere reaches, the wide
    // statics and the movers, while the grid is current (nothing has changed since the last step
    // built it); otherwise, or with the broadphase off, they walk every collider. Either way the
    // same tests run on the colliders looked at, in registration order, so the grid changes the
    // cost, not the answer. Like a step, they rely on shape_changed() after a direct shape write.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance = kInfinity,
                                      std::uint32_t layer_mask = kAllLayers,
                                      bool include_triggers = false) const;
    // Fills `out` (cleared first) with the colliders touching the sphere, in registration order.
    void overlap_sphere(Vec3 center, float radius, std::vector<Collider*>& out,
                        std::uint32_t layer_mask = kAllLayers, bool include_triggers = true) const;
    std::vector<Collider*> overlap_sphere(Vec3 center, float radius, std::uint32_t layer_mask = kAllLayers,
                                          bool include_triggers = true) const;

    // Whether the pair is in a trigger overlap or a solid contact as of the last step.
    bool in_contact(const Collider& a, const Collider& b) const;
    // Steps run so far.
    std::uint64_t step_count() const { return step_count_; }
    std::size_t collider_count() const { return colliders_.size(); }
    std::size_t body_count() const { return bodies_.size(); }
    std::size_t contact_count() const { return contacts_.size(); }
    // How many colliders the last ray cast or overlap query looked at (all of them without the grid).
    std::size_t colliders_looked_at() const { return query_looked_at_; }

    // Called by colliders and bodies from their enable and disable hooks.
    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    void add_body(Rigidbody& b);
    void remove_body(Rigidbody& b);
    // Code that changes a shape field (size, centre, radius …) of a collider in the world directly,
    // not through reflection, calls this so the next step sees the new shape.
    void shape_changed() { layout_dirty_ = true; }
    // Off: every step looks at every pair and re-reads every shape, and every query walks every
    // collider, as without the grid. Kept so tests can pin the grid against the plain way.
    void set_broadphase(bool on) { broadphase_ = on; }

  private:
    enum class EventKind : std::uint8_t { TriggerEnter, TriggerStay, TriggerExit, Collision };

    struct Contact {
        std::uint64_t key = 0;  // (lower serial << 32) | higher serial
        Collider* a = nullptr;  // the lower serial
        Collider* b = nullptr;
        std::uint64_t last_step = 0;
        bool trigger = false;
    };

    struct Event {
        EventKind kind = EventKind::TriggerEnter;
        bool pending = true;  // not yet taken up for delivery
        bool live = true;     // cleared when a side leaves the world; stops a delivery midway
        Collider* a = nullptr;
        Collider* b = nullptr;
        // The objects of the bodies each side moved with when the event arose, when not the
        // collider's own object.
        SceneObject* a_body_object = nullptr;
        SceneObject* b_body_object = nullptr;
        Vec3 normal;  // from b towards a
        Vec3 point;
        Vec3 relative_velocity;  // a's velocity minus b's
    };

    struct Cached {
        WorldShape shape;
        Bounds bounds;
    };

    static std::uint64_t pair_key(const Collider& a, const Collider& b);
    Rigidbody* find_body(const Collider& c) const;
    void refresh_bodies();
    bool pair_qualifies(const Collider& a, const Collider& b) const;
    Contact* find_contact(std::uint64_t key);
    const Contact* find_contact(std::uint64_t key) const;
    Contact& insert_contact(Collider& a, Collider& b, bool trigger);

    void integrate(float dt);
    // Brings the body attachments, the movers and the static grid up to date, each only when
    // something they are built from has changed.
    void refresh_layout();
    void build_static_grid();
    // Fills candidates_ with the colliders mover m may touch, ascending from index `from`: the
    // statics whose grid cells its bounds reach, the wide statics and the later movers.
    void gather_candidates(std::size_t m, std::size_t from);
    void detect();
    // Whether the grid and the movers still describe the colliders as they stand: nothing joined,
    // left, moved (statics), changed parent or had a field written since the layout was built.
    bool layout_current() const;
    // Fill query_candidates_ with the colliders a query must look at, ascending: the wide statics,
    // the movers, and the statics of the grid cells the box or the ray reaches (each once).
    void begin_query() const;
    void take_cells(int z, int x0, int x1) const;
    void gather_box(const Bounds& b) const;
    void gather_ray(Vec3 origin, Vec3 dir, float reach) const;
    // How far outside a cell a query still looks, so rounding never leaves out a collider the
    // plain walk would find.
    const WorldShape* static_shape(std::size_t i) const;
    float query_margin(Vec3 origin) const;
    // Tests one pair and records what it found; true when it moved a body.
    bool visit_pair(std::size_t m, std::size_t k);
    void resolve(std::size_t i, std::size_t j, const ShapeContact& contact);
    void move_body(Rigidbody& body, Vec3 delta);
    void push_event(EventKind kind, Collider& a, Collider& b, const ShapeContact* contact,
                    Vec3 relative_velocity);
    void push_exit(const Contact& c, SceneObject* a_body_object, SceneObject* b_body_object);
    void scrub_events(const Collider* c, const SceneObject* body_object);
    void deliver(std::size_t from);
    void deliver_event(std::size_t index);
    void deliver_to(std::size_t index, SceneObject& target, Collider& other, const Collision* collision);

    std::vector<Collider*> colliders_;  // registration order
    std::vector<Rigidbody*> bodies_;    // registration order
    std::vector<Contact> contacts_;     // sorted by key
    std::vector<Cached> cache_;         // per collider: movers' refreshed each step, statics' with the grid
    std::vector<std::size_t> movers_;   // indices of colliders with a body

    // The broadphase: static colliders (no body) by the cells of a uniform grid over the ground
    // plane (x, z) that their bounds cover. Rebuilt only when a collider or body joins or leaves,
    // the hierarchy changes, a static collider's transform chain moves (its transforms are
    // watched) or a field is written through reflection. The exact tests that follow are the
    // same as without it, in the same order, so it changes which pairs are looked at, not what
    // they find.
    struct StaticGrid {
        float min_x = 0.0f, min_z = 0.0f, cell = 1.0f;
        int nx = 0, nz = 0;
        std::vector<std::uint32_t> cell_start;  // nx * nz + 1 offsets into items
        std::vector<std::uint32_t> items;       // collider indices, ascending within a cell
        // Statics always tested: too wide to size the grid, over too many cells, or without finite bounds.
        std::vector<std::uint32_t> wide;
        std::vector<std::uint32_t> all;  // every static
        // What the cells' statics span, y included: a ray is clipped to it before the cells are walked.
        Bounds extent;

        // Calls take(i) for each static in cells x0..x1 of row z, in cell then index order, once
        // per `mark`: `seen` remembers per collider the mark that last took it.
        template <class Take>
        void take_row(int z, int x0, int x1, std::vector<std::uint64_t>& seen, std::uint64_t mark,
                      Take&& take) const {
            for (int x = x0; x <= x1; ++x) {
                const auto cell = static_cast<std::size_t>(z * nx + x);
                for (std::uint32_t k = cell_start[cell]; k < cell_start[cell + 1]; ++k) {
                    const std::uint32_t i = items[k];
                    if (seen[i] == mark) continue;
                    seen[i] = mark;
                    take(i);
                }
            }
        }
    };
    bool broadphase_ = true;
    bool layout_dirty_ = true;
    std::uint64_t seen_hierarchy_ = 0;
    std::uint64_t seen_watched_ = 0;
    std::uint64_t seen_writes_ = 0;
    StaticGrid grid_;
    std::vector<std::uint32_t> candidates_;
    std::vector<std::uint64_t> seen_in_query_;  // per collider: the query that last took it
    std::uint64_t query_ = 0;
    // The same for ray casts and overlap queries, which may run at any time between steps.
    mutable std::vector<std::uint32_t> query_candidates_;
    mutable std::vector<std::uint64_t> query_seen_;
    mutable std::uint64_t query_mark_ = 0;
    mutable std::size_t query_looked_at_ = 0;
    std::uint64_t body_moves_ = 0;
    std::vector<float> extents_;       // scratch for the grid build
    std::vector<std::uint32_t> fill_;  // scratch for the grid build
    std::vector<Event> events_;
    std::uint32_t next_serial_ = 1;
    std::uint64_t step_count_ = 0;
    int delivering_ = 0;
};

// Registers Rigidbody, BoxCollider, SphereCollider and CapsuleCollider under those names.
void register_physics_classes();

}  // namespace td
