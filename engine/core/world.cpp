// World: object ownership, component slots and the lifecycle rules (load, enable, start, disable,
// destroy) in one place.
#include "engine/core/world.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/delayed_calls.h"
#include "engine/core/reflection.h"
#include "engine/core/routine_runner.h"
#include "engine/runtime/engine.h"

namespace td {

World::World(Engine* engine) : engine_(engine) {
    for (auto* list : {&physics_order_, &update_order_, &late_order_, &gui_order_}) list->reserve(256);
    start_queue_.reserve(64);
    // Room for the objects a flight destroys (passed checkpoints, finished one-shot sounds), so a
    // destroy allocates nothing until a scene has taken out hundreds.
    for (auto* list : {&destroy_objects_, &sweep_objects_, &removing_}) list->reserve(64);
    for (auto* list : {&destroy_components_, &sweep_components_}) list->reserve(64);
    graveyard_.reserve(256);
    graveyard_components_.reserve(256);
    free_slots_.reserve(256);
}

World::~World() {
    // Teardown: no hooks run; components simply go with their objects.
    for (auto& o : objects_)
        for (auto& c : o->components_) c->destroyed_ = true;
    // Emptied here, while the other members still exist, because each object was constructed with
    // a reference to this world.
    objects_.clear();
}

// Throws for a world built without an engine, so code in this class that must work either way
// tests engine_ itself.
Engine& World::engine() const {
    if (!engine_) throw std::logic_error("this world runs without an engine");
    return *engine_;
}

SceneObject& World::create_object(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    ++objects_created_;
    // The object is owned through a pointer, so this reference survives later growth of objects_.
    SceneObject& o = *objects_.back();
    o.parent_ = parent;
    if (parent)
        parent->children_.push_back(&o);
    else
        roots_.push_back(&o);
    if (building()) {
        built_.push_back(&o);
    } else {
        // The new object has no components yet, so its active state can be set directly without
        // running hooks.
        o.attached_ = true;
        o.active_in_hierarchy_ = o.active_self_ && (!parent || parent->active_in_hierarchy_);
    }
    return o;
}

void World::begin_build() {
    ++build_depth_;
}

void World::end_build() {
    if (build_depth_ == 0) throw std::logic_error("end_build without begin_build");
    if (--build_depth_ > 0) return;
    std::vector<SceneObject*> built;
    built.swap(built_);
    for (auto* o : built) o->attached_ = true;
    // Activate from the top of each newly built tree, in creation order.
    std::vector<SceneObject*> sorted = built;
    std::sort(sorted.begin(), sorted.end(), std::less<>());
    for (auto* o : built) {
        if (o->parent_ && std::binary_search(sorted.begin(), sorted.end(), o->parent_, std::less<>()))
            continue;
        propagate(*o, o->parent_ ? o->parent_->active_in_hierarchy_ : true);
    }
}

// Runs over objects still under construction, before end_build gives them their first hooks.
void World::validate_build() {
    for (auto* o : built_)
        for (std::size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->validate_scene_data();
}

// Drops every nesting level at once. The objects were never attached, so remove_now releases their
// components without on_disable or on_destroy.
void World::abort_build() {
    std::vector<SceneObject*> built;
    built.swap(built_);
    build_depth_ = 0;
    // Only the tops of the built trees are removed, since remove_now takes the whole subtree. The
    // check against objects_ skips what is already gone.
    for (auto* o : built)
        if (std::any_of(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o; }) &&
            (!o->parent_ || std::find(built.begin(), built.end(), o->parent_) == built.end()))
            remove_now(*o);
    compact_orders();
}

void World::attach_component(SceneObject& owner, std::unique_ptr<GameComponent> component,
                             const ClassInfo& info) {
    GameComponent& c = *component;
    ++components_attached_;
    c.object_ = &owner;
    c.transform_ = &owner.transform_;
    c.class_info_ = &info;
    std::uint32_t index;
    if (!free_slots_.empty()) {
        index = free_slots_.back();
        free_slots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.component = &c;
    // The generation goes up on release and again on reuse: a slot released at 5 holds 6 while
    // free and gives its next component 7, so old handles no longer match. A wrap to 0 becomes 1,
    // so no handle is issued with generation 0.
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    c.handle_ = {index, slot.generation};
    owner.components_.push_back(std::move(component));
    // Queued even when inactive: the walk lists hold dormant components too, and the walks skip
    // them.
    joining_.push_back(&c);
    // During a build the owner is not attached yet, so the hooks wait for end_build.
    if (owner.attached_ && owner.active_in_hierarchy_) make_live(c);
}

void World::make_live(GameComponent& c) {
    if (!c.loaded_) {
        // Set before the hook, so a call that comes back here from on_load does not load twice.
        c.loaded_ = true;
        c.on_load();
    }
    // Checked after on_load, which may have disabled or destroyed the component or deactivated its
    // object.
    if (c.enabled_ && !c.live_ && !c.destroyed_ && c.object_->active_in_hierarchy_) {
        c.live_ = true;
        // A component that started earlier returns to the walks at once; a new one waits for
        // join_and_start_now.
        c.walks_ = c.started_;
        c.on_enable();
        queue_start(c);
    }
}

// Calls on_disable only if on_enable ran before, so the two stay paired however often this is
// called.
void World::make_dormant(GameComponent& c) {
    if (c.live_) {
        c.live_ = false;
        c.walks_ = false;
        c.on_disable();
    }
}

// Queues a handle and not a pointer, because the component may be gone by the time the queue is
// run. start_queued_ keeps it from being queued twice.
void World::queue_start(GameComponent& c) {
    if (c.started_ || c.start_queued_) return;
    c.start_queued_ = true;
    start_queue_.push_back(c.handle_);
}

void World::propagate(SceneObject& o, bool parent_active) {
    // Active needs the whole chain: with an inactive parent, an object whose own flag is set still
    // ends up inactive.
    bool now = parent_active && o.active_self_;
    if (now == o.active_in_hierarchy_ && o.attached_) {
        // This object's state is unchanged, so is its subtree's; but a newly attached subtree
        // still needs its hooks, which `loaded_` tracks per component.
        bool fresh = false;
        for (auto& c : o.components_) fresh = fresh || (now && !c->loaded_);
        if (!fresh) return;
    }
    // Stored before the hooks run, since make_live tests it and hooks may read it.
    o.active_in_hierarchy_ = now;
    // Hooks may add components or children; walk by index over what is there now.
    if (now) {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            make_live(*o.components_[i]);
            // The nested call has already put this subtree to sleep; going on would wake
            // components of an inactive object.
            if (!o.active_in_hierarchy_) return;  // a hook deactivated us again
        }
    } else {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            GameComponent& c = *o.components_[i];
            make_dormant(c);
            // Deactivating an object stops the routines of all its components, while disabling a
            // single component leaves its routines running. Delayed calls are cancelled only on
            // release.
            if (engine_) engine_->routines().stop_all(c.handle_);
        }
    }
    // Passes on the flag as it is now, not the argument, because a hook may have changed it. The
    // size is read again each round, so children added by hooks are visited too.
    for (std::size_t i = 0; i < o.children_.size(); ++i) propagate(*o.children_[i], o.active_in_hierarchy_);
}

void World::set_object_active(SceneObject& o, bool active) {
    if (o.active_self_ == active) return;
    o.active_self_ = active;
    // An unattached object just records the flag; end_build reads it when it activates the tree.
    if (!o.attached_) return;
    propagate(o, o.parent_ ? o.parent_->active_in_hierarchy_ : true);
}

void World::set_component_enabled(GameComponent& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    // The flag is kept for later: make_live reads it when the object becomes active.
    if (!c.object_->attached_ || !c.object_->active_in_hierarchy_ || c.destroyed_) return;
    if (enabled)
        make_live(c);
    else
        make_dormant(c);
}

void World::join_and_start_now() {
    if (!joining_.empty()) {
        for (auto* c : joining_) {
            if (c->destroyed_) continue;
            const unsigned hooks = c->class_info_->hooks;
            if (hooks & kHookPhysics) physics_order_.push_back(c);
            if (hooks & kHookUpdate) update_order_.push_back(c);
            if (hooks & kHookLateUpdate) late_order_.push_back(c);
            if (hooks & kHookGui) gui_order_.push_back(c);
        }
        joining_.clear();
    }
    // Starts may queue further starts (a start that activates another object); run them all.
    for (std::size_t i = 0; i < start_queue_.size(); ++i) {
        GameComponent* c = resolve(start_queue_[i]);
        if (!c) continue;
        c->start_queued_ = false;
        if (c->started_ || !c->is_active_and_enabled()) continue;
        c->started_ = true;
        c->walks_ = c->live_;
        c->on_start();
    }
    start_queue_.clear();
}

// The walks skip components that have not started: they join the walks at the next frame. A
// destroy blanks its entry; the list is compacted after the walk.
namespace {
template <void (GameComponent::*Hook)()>
void walk(const std::vector<GameComponent*>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        GameComponent* c = list[i];
        if (c && c->runs_hooks()) (c->*Hook)();
    }
}
}  // namespace

void World::walk_physics() {
    walk<&GameComponent::physics_step>(physics_order_);
}
void World::walk_update() {
    walk<&GameComponent::update>(update_order_);
}
void World::walk_late_update() {
    walk<&GameComponent::late_update>(late_order_);
}
void World::walk_gui() {
    walk<&GameComponent::on_gui>(gui_order_);
}

void World::compact_orders() {
    for (auto* list : {&physics_order_, &update_order_, &late_order_, &gui_order_})
        std::erase(*list, nullptr);
    order_dirty_ = false;
}

// Only queues: the object goes on running until the sweep. The pending flag keeps it from being
// queued twice and hides it from the lookups by name and tag.
void World::destroy(SceneObject& object) {
    if (object.destroy_pending_) return;
    object.destroy_pending_ = true;
    destroy_objects_.push_back(&object);
}

void World::destroy(GameComponent& component) {
    if (component.destroyed_) return;
    // The same component can be queued twice, since destroyed_ is set only on release; the sweep
    // skips the second entry.
    destroy_components_.push_back(&component);
}

void World::sweep_destroyed_now() {
    // Hooks run below may queue further destroys; the loop repeats until none are left.
    while (has_pending_destroys()) {
        // Swapped with kept scratch lists (not fresh ones) so no capacity is lost between frames.
        std::vector<GameComponent*>& comps = sweep_components_;
        comps.clear();
        comps.swap(destroy_components_);
        for (auto* c : comps) {
            if (c->destroyed_) continue;
            SceneObject& owner = *c->object_;
            make_dormant(*c);
            c->on_destroy();
            // Released after its hooks, so on_disable and on_destroy still run with valid handles.
            release_component(*c);
            auto& list = owner.components_;
            auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                // Ownership moves to the graveyard, so pointers to the component stay readable
                // until clear_scene.
                graveyard_components_.push_back(std::move(*it));
                list.erase(it);
            }
        }
        comps.clear();
        std::vector<SceneObject*>& objs = sweep_objects_;
        objs.clear();
        objs.swap(destroy_objects_);
        for (auto* o : objs) {
            // Skip objects already removed with an ancestor.
            bool alive = std::any_of(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o; });
            if (alive) remove_now(*o);
        }
        objs.clear();
    }
    // Once at the end, so many destroys in a frame cost a single compaction.
    if (order_dirty_) compact_orders();
}

void World::release_component(GameComponent& c) {
    forget_component(c);
    for (auto* list : {&physics_order_, &update_order_, &late_order_, &gui_order_}) {
        auto it = std::find(list->begin(), list->end(), &c);
        if (it != list->end()) {
            *it = nullptr;
            order_dirty_ = true;
        }
    }
    std::erase(joining_, &c);
}

void World::forget_component(GameComponent& c) {
    c.destroyed_ = true;
    if (engine_) {
        engine_->delayed_calls().cancel_all(c.handle_);
        engine_->routines().stop_all(c.handle_);
    }
    Slot& slot = slots_[c.handle_.index];
    slot.component = nullptr;
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    free_slots_.push_back(c.handle_.index);
}

void World::unlist_destroyed() {
    // Only released components are marked destroyed, so this takes out exactly those.
    for (auto* list : {&physics_order_, &update_order_, &late_order_, &gui_order_})
        for (auto& c : *list)
            if (c && c->destroyed_) {
                c = nullptr;
                order_dirty_ = true;
            }
    std::erase_if(joining_, [](const GameComponent* c) { return c->destroyed_; });
}

void World::detach_from_parent(SceneObject& o) {
    if (o.parent_)
        std::erase(o.parent_->children_, &o);
    else
        std::erase(roots_, &o);
    o.parent_ = nullptr;
    ++SceneObject::hierarchy_changes_;
    // Without this the clock would not move, and a cache checked just before would keep world
    // values derived from the former parent.
    o.transform_.touch();
}

namespace {
// Parents come before their children, which gives the top-down order of the destroy hooks.
void collect_subtree(SceneObject& x, std::vector<SceneObject*>& out) {
    out.push_back(&x);
    for (auto* child : x.children()) collect_subtree(*child, out);
}
}  // namespace

void World::remove_now(SceneObject& o) {
    // Children first leave the walks; hooks run top-down like a deactivation.
    if (o.attached_ && o.active_in_hierarchy_) {
        o.active_self_ = false;
        propagate(o, o.parent_ ? o.parent_->active_in_hierarchy_ : true);
    }
    // The subtree, depth first, on a kept stack: a hook below may remove another tree meanwhile,
    // which stacks its own above this one and takes it off again.
    const std::size_t first = removing_.size();
    collect_subtree(o, removing_);
    const std::size_t last = removing_.size();
    // The order lists are swept once for the whole subtree: one search per component made
    // clearing a scene quadratic in its size.
    for (std::size_t k = first; k < last; ++k) {
        SceneObject* x = removing_[k];
        for (auto& c : x->components_)
            if (!c->destroyed_) {
                if (x->attached_) c->on_destroy();
                forget_component(*c);
            }
    }
    unlist_destroyed();
    detach_from_parent(o);
    // Sorted, the subtree is searched by halves below; its order is not needed after the hooks.
    const auto begin = removing_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = removing_.begin() + static_cast<std::ptrdiff_t>(last);
    std::sort(begin, end, std::less<>());
    const auto in_subtree = [&](const SceneObject* x) {
        return std::binary_search(begin, end, x, std::less<>());
    };
    for (auto it = begin; it != end; ++it) {
        (*it)->destroy_pending_ = true;
        (*it)->attached_ = false;  // no hook runs for it again
    }
    std::erase_if(built_, in_subtree);
    std::erase_if(destroy_objects_, in_subtree);
    // Removed objects stay in memory, marked destroyed, until the scene is cleared: a component
    // still holding a reference to one reads a dead, inactive object instead of freed memory.
    for (auto& p : objects_)
        if (in_subtree(p.get())) graveyard_.push_back(std::move(p));
    std::erase(objects_, nullptr);
    removing_.resize(first);
}

void World::destroy_immediate(SceneObject& object) {
    // The update order is compacted at the frame's end: this may run inside a walk.
    remove_now(object);
}

// Removes attached trees whose root is not persistent. Objects of a build in progress are
// unattached and survive, so a new scene can be built beside the old one.
void World::clear_scene() {
    // Collected first, because remove_now erases from roots_.
    std::vector<SceneObject*> doomed;
    for (auto* r : roots_)
        if (!r->persistent_ && r->attached_) doomed.push_back(r);
    for (auto* r : doomed) remove_now(*r);
    destroy_objects_.clear();
    destroy_components_.clear();
    compact_orders();
    // Freed last, after the walk lists have dropped their entries. From here on, pointers to
    // removed objects and components are invalid.
    graveyard_components_.clear();
    graveyard_.clear();
}

// ---- spawning ----

namespace {

// Maps each source object and component to its copy, so references between them can be redirected.
struct CopyMaps {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const GameComponent*, GameComponent*> components;
};

// References into the copied tree point into the copy; other values are copied as they are.
void copy_element(const FieldInfo& f, void* dst, const void* src, const CopyMaps& maps) {
    FieldValue v = f.load(src);
    if (auto* o = std::get_if<SceneObject*>(&v)) {
        if (auto it = maps.objects.find(*o); it != maps.objects.end()) *o = it->second;
    } else if (auto* c = std::get_if<GameComponent*>(&v)) {
        if (auto it = maps.components.find(*c); it != maps.components.end()) *c = it->second;
    }
    f.store(dst, v);
}

}  // namespace

SceneObject& World::spawn(const SceneObject& source, SceneObject* parent) {
    begin_build();
    CopyMaps maps;
    std::vector<std::pair<const GameComponent*, GameComponent*>> pairs;
    std::function<SceneObject&(const SceneObject&, SceneObject*)> clone =
        [&](const SceneObject& s, SceneObject* p) -> SceneObject& {
        SceneObject& o = create_object(s.name_, p);
        o.tag_ = s.tag_;
        o.layer_ = s.layer_;
        o.active_self_ = s.active_self_;
        o.transform_.set_local_position(s.transform_.local_position());
        o.transform_.set_local_rotation(s.transform_.local_rotation());
        o.transform_.set_local_scale(s.transform_.local_scale());
        maps.objects[&s] = &o;
        for (auto& c : s.components_) {
            if (c->destroyed_) continue;
            GameComponent& copy = o.add_component(*c->class_info_);
            copy.enabled_ = c->enabled_;
            maps.components[c.get()] = &copy;
            pairs.emplace_back(c.get(), &copy);
        }
        for (auto* ch : s.children_)
            if (!ch->destroy_pending_) clone(*ch, &o);
        return o;
    };
    SceneObject& root = clone(source, parent);
    // The copy stands where the source stands, in world space, unless the caller moves it.
    if (parent != source.parent_) {
        root.transform_.set_position(source.transform_.position());
        root.transform_.set_rotation(source.transform_.rotation());
    }
    for (auto& [src, dst] : pairs) {
        auto* s = const_cast<GameComponent*>(src);
        for (const FieldInfo& f : src->class_info_->fields) {
            if (f.is_static) continue;
            if (f.is_array) {
                std::size_t n = f.size(s);
                f.resize(dst, n);
                for (std::size_t i = 0; i < n; ++i) copy_element(f, f.element(dst, i), f.element(s, i), maps);
            } else {
                copy_element(f, f.address(dst), f.address(s), maps);
            }
        }
    }
    end_build();
    return root;
}

SceneObject& World::spawn(const SceneObject& source, const Vec3& position, const Quat& rotation) {
    // The outer build raises the depth to 2 inside the nested spawn, whose end_build returns at 1.
    // The hooks therefore run only below, with the final position and rotation set.
    begin_build();
    SceneObject& o = spawn(source, nullptr);
    o.transform_.set_position(position);
    o.transform_.set_rotation(rotation);
    end_build();
    return o;
}

// ---- messages and lookups ----

void World::broadcast(SceneObject& root, NameId op, const Arg& arg) {
    // An inactive or pending object cuts off its whole subtree.
    if (!op.valid() || !root.active_in_hierarchy_ || root.destroy_pending_) return;
    for (std::size_t i = 0; i < root.components_.size(); ++i) {
        GameComponent& c = *root.components_[i];
        if (c.destroyed_) continue;
        // Disabled components still receive the message; only destroyed ones, or classes without a
        // matching operation, are passed over.
        if (const OpInfo* info = c.class_info_->find_op(op); info && info->accepts(arg)) info->invoke(c, arg);
    }
    for (std::size_t i = 0; i < root.children_.size(); ++i) broadcast(*root.children_[i], op, arg);
}

SceneObject* World::find_path(std::string_view path) const {
    if (path.empty()) return nullptr;
    auto slash = path.find('/');
    auto head = path.substr(0, slash);
    // While a scene is being built beside the current one, its own objects answer first.
    for (int pass = building() ? 0 : 1; pass < 2; ++pass) {
        for (auto* r : roots_) {
            // For a/b/c the root must be named a, and b/c is looked up below it. The first pass
            // takes only unattached roots, the second takes all.
            if (r->name_ != head || r->destroy_pending_ || (pass == 0 && r->attached_)) continue;
            if (slash == std::string_view::npos) return r;
            // A miss here does not end the search, since another root may share the name.
            if (auto* found = r->find(path.substr(slash + 1))) return found;
        }
    }
    return nullptr;
}

SceneObject* World::find_active(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name_ == name && o->active_in_hierarchy_ && !o->destroy_pending_) return o.get();
    return nullptr;
}

// Unlike find_active, this also finds inactive objects; the earliest created match wins.
SceneObject* World::find_any(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name_ == name && !o->destroy_pending_) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::find_with_tag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->tag_ == tag && o->active_in_hierarchy_ && !o->destroy_pending_) out.push_back(o.get());
    return out;
}

// Matches the exact class, not classes derived from it. Disabled components count, even when
// inactive objects are left out.
GameComponent* World::find_component(const ClassInfo& cls, bool include_inactive) const {
    for (auto& o : objects_) {
        if (o->destroy_pending_ || (!include_inactive && !o->active_in_hierarchy_)) continue;
        for (auto& c : o->components_)
            if (c->class_info_ == &cls && !c->destroyed_) return c.get();
    }
    return nullptr;
}

// Visits parents before children. A visitor may add children to the object it is given, and they
// are visited too, but it must not change roots_ or the child list of an ancestor, which are being
// iterated.
void World::visit_depth_first(const std::function<void(SceneObject&)>& visit) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        visit(o);
        for (auto* c : o.children_) walk(*c);
    };
    for (auto* r : roots_) walk(*r);
}

}  // namespace td
