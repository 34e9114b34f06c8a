// World: every object of the running process (the loaded scene plus the objects kept across
// scene changes), the component slots that handles point into, and the lifecycle walks the frame
// loop calls. Lists are never changed while walked: newcomers join at the next frame, removals
// are marked and swept after the walk.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/scene_object.h"

namespace td {

class Engine;

class World {
  public:
    explicit World(Engine* engine = nullptr);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    Engine& engine() const;
    bool has_engine() const { return engine_ != nullptr; }

    // A new root object (or child of `parent`). Outside a build it is live at once.
    SceneObject& create_object(std::string name, SceneObject* parent = nullptr);

    // While a build is open, new objects stay detached: no hooks run until end_build, which then
    // activates them the way a scene load does. Builds nest.
    void begin_build();
    void end_build();
    // Runs validate_scene_data on every component created in the open build.
    void validate_build();
    // Drops everything created since the outermost begin_build, without running any hook.
    void abort_build();
    bool building() const { return build_depth_ > 0; }
    // The objects created in the open build, in creation order; still detached.
    const std::vector<SceneObject*>& built_objects() const { return built_; }

    // Marks for removal at the end of the frame (after the frame's walks).
    void destroy(SceneObject& object);
    void destroy(GameComponent& component);
    // Removes now, for the loader and for scene swaps.
    void destroy_immediate(SceneObject& object);
    // Every object not kept across scenes, at once.
    void clear_scene();

    // A copy of `source` and everything below it, with its reflected field values; references
    // inside the copied tree point into the copy.
    SceneObject& spawn(const SceneObject& source, SceneObject* parent = nullptr);
    SceneObject& spawn(const SceneObject& source, const Vec3& position, const Quat& rotation);

    GameComponent* resolve(ComponentHandle h) const {
        if (h.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.component : nullptr;
    }

    // Sends `op` to `root` and each active object below it, depth first; every component there
    // that has the operation runs it. No receiver is required.
    void broadcast(SceneObject& root, NameId op, const Arg& arg = Arg::none());

    // Lookups (none of them are for per-frame use).
    const std::vector<SceneObject*>& roots() const { return roots_; }
    SceneObject* find_path(std::string_view path) const;    // "Canvas/Pause", active or not
    SceneObject* find_active(std::string_view name) const;  // first active object of that name
    SceneObject* find_any(std::string_view name) const;     // first object of that name
    std::vector<SceneObject*> find_with_tag(std::string_view tag) const;
    template <class T>
    T* find_component(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> find_components(bool include_inactive = false) const;
    GameComponent* find_component(const ClassInfo& cls, bool include_inactive = false) const;
    void visit_depth_first(const std::function<void(SceneObject&)>& visit) const;

    // Frame walks, called by the engine's frame loop in its order. Each returns at once, inline,
    // when it has nothing to do: most frames have no newcomers or destroys and some hooks no takers.
    void join_and_start() {
        if (!joining_.empty() || !start_queue_.empty()) join_and_start_now();
    }
    void run_physics_hooks() {
        if (!physics_order_.empty()) walk_physics();
    }
    void run_update() {
        if (!update_order_.empty()) walk_update();
    }
    void run_late_update() {
        if (!late_order_.empty()) walk_late_update();
    }
    void run_gui() {
        if (!gui_order_.empty()) walk_gui();
    }
    void sweep_destroyed() {
        if (has_pending_destroys() || order_dirty_) sweep_destroyed_now();
    }

    // Called by components and objects.
    void attach_component(SceneObject& owner, std::unique_ptr<GameComponent> component,
                          const ClassInfo& info);
    void set_object_active(SceneObject& object, bool active);
    void set_component_enabled(GameComponent& component, bool enabled);

    std::size_t object_count() const { return objects_.size(); }
    // Components attached so far, counting from 1: a cache of "this object has no such component"
    // holds while it stands still.
    std::uint64_t components_attached() const { return components_attached_; }
    // Objects created so far (copies included), for telling frames that create something apart.
    std::uint64_t objects_created() const { return objects_created_; }

  private:
    friend class SceneObject;

    struct Slot {
        GameComponent* component = nullptr;
        std::uint32_t generation = 0;
    };

    void join_and_start_now();
    void walk_physics();
    void walk_update();
    void walk_late_update();
    void walk_gui();
    void sweep_destroyed_now();
    void propagate(SceneObject& object, bool parent_active);
    void make_live(GameComponent& c);
    void make_dormant(GameComponent& c);
    void queue_start(GameComponent& c);
    void mark_destroy(SceneObject& object);
    void remove_now(SceneObject& object);
    void release_component(GameComponent& c);
    void forget_component(GameComponent& c);  // release_component but for the order lists
    void unlist_destroyed();
    void detach_from_parent(SceneObject& object);
    void compact_orders();
    bool has_pending_destroys() const { return !destroy_objects_.empty() || !destroy_components_.empty(); }

    Engine* engine_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_slots_;
    // The walks, each in creation order, holding only components whose class has that hook.
    std::vector<GameComponent*> physics_order_, update_order_, late_order_, gui_order_;
    std::vector<GameComponent*> joining_;  // created since the last frame's join
    std::vector<ComponentHandle> start_queue_;
    std::vector<SceneObject*> destroy_objects_;
    std::vector<GameComponent*> destroy_components_;
    // Scratch kept between frames so that destroys allocate nothing once warmed up.
    std::vector<SceneObject*> sweep_objects_;
    std::vector<GameComponent*> sweep_components_;
    std::vector<SceneObject*> removing_;  // subtrees being removed, innermost on top
    std::vector<SceneObject*> built_;     // created during the open build
    // Destroyed objects and components, freed when the scene is cleared (see remove_now).
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::unique_ptr<GameComponent>> graveyard_components_;
    std::uint64_t objects_created_ = 0;
    std::uint64_t components_attached_ = 1;
    int build_depth_ = 0;
    bool order_dirty_ = false;
};

// ---- templates ----

template <class T>
T& SceneObject::add_component() {
    const ClassInfo& info = registered_class(typeid(T));
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    world_.attach_component(*this, std::move(owned), info);
    return ref;
}

template <class T>
T* SceneObject::get_component_in_children(bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_ && attached_) return nullptr;
    if (auto* c = get_component<T>()) return c;
    for (auto* child : children_)
        if (include_inactive || child->active_self_)
            if (auto* c = child->get_component_in_children<T>(include_inactive)) return c;
    return nullptr;
}

template <class T>
void SceneObject::get_components_in_children(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_self_) return;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    for (auto* child : children_) child->get_components_in_children(out, include_inactive);
}

template <class T>
T* GameComponent::get_component() const {
    return object_->get_component<T>();
}

template <class T>
T* World::find_component(bool include_inactive) const {
    for (auto& o : objects_) {
        if (o->destroy_pending_ || (!include_inactive && !o->active_in_hierarchy_)) continue;
        if (auto* c = o->get_component<T>()) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::find_components(bool include_inactive) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
        if (o->destroy_pending_ || (!include_inactive && !o->active_in_hierarchy_)) continue;
        for (auto& c : o->components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    }
    return out;
}

}  // namespace td
