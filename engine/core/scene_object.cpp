// SceneObject: naming, paths and the parent-child links. Lifecycle effects live in World.
#include "engine/core/scene_object.h"

#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace td {

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::set_active(bool active) {
    world_.set_object_active(*this, active);
}

void SceneObject::keep_across_scenes() {
    if (parent_) set_parent(nullptr, true);
    persistent_ = true;
}

void SceneObject::set_parent(SceneObject* parent, bool keep_world_position) {
    if (parent == parent_ || parent == this) return;
    // Read before the links change, because the world pose depends on the parent chain; it is
    // written back below under the new parent.
    Vec3 world_pos = transform_.position();
    Quat world_rot = transform_.rotation();
    if (parent_) {
        std::erase(parent_->children_, this);
    } else {
        std::erase(world_.roots_, this);
    }
    parent_ = parent;
    ++hierarchy_changes_;
    transform_.touch();
    if (parent_) {
        parent_->children_.push_back(this);
    } else {
        world_.roots_.push_back(this);
    }
    if (keep_world_position) {
        transform_.set_position(world_pos);
        transform_.set_rotation(world_rot);
    }
    // A root has no parent to switch it off, so it inherits true. An object that is not attached
    // yet skips this, since its lifecycle hooks must not run.
    if (attached_) world_.propagate(*this, parent_ ? parent_->active_in_hierarchy_ : true);
}

SceneObject* SceneObject::child(std::string_view child_name) const {
    for (auto* c : children_)
        if (c->name_ == child_name && !c->destroy_pending_) return c;
    return nullptr;
}

SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* at = this;
    // For "A/B" this takes child A, then child B of that. A missing step makes `at` null and ends
    // the loop; an empty path gives this object itself.
    while (!path.empty() && at) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        at = at->child(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

// Begins with the root's own name, which find leaves out: on a root R, find takes "A/B" for the
// object whose path is "R/A/B".
std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

GameComponent& SceneObject::add_component(const ClassInfo& info) {
    auto owned = info.create();
    // Taken before the move, which leaves `owned` empty; the component itself keeps its address.
    GameComponent& ref = *owned;
    world_.attach_component(*this, std::move(owned), info);
    return ref;
}

}  // namespace td
