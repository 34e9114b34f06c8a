// SceneObject: a named object of the scene with a tag, a layer, an own active flag, a parent and
// children, a Transform and its components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace td {

class World;

class SceneObject {
  public:
    SceneObject(World& world, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Runs on_load/on_enable or on_disable of the components below at once.
    void set_active(bool active);

    // Survives scene changes from now on. Only root objects can, so an object below another
    // leaves its parent for the root (keeping its place in the world).
    void keep_across_scenes();
    bool persistent() const { return persistent_; }
    bool destroyed() const { return destroy_pending_; }

    SceneObject* parent() const { return parent_; }
    void set_parent(SceneObject* parent, bool keep_world_position = true);
    // Grows with every change of any object's parent, so a cache of who hangs below whom can tell
    // it is still current.
    static std::uint64_t hierarchy_changes() { return hierarchy_changes_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    SceneObject* child(std::string_view name) const;
    // "A/B/C" below this object.
    SceneObject* find(std::string_view path) const;
    std::string path() const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T>
    T& add_component();
    GameComponent& add_component(const ClassInfo& info);

    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        return nullptr;
    }
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const;
    template <class T>
    void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const;
    const std::vector<std::unique_ptr<GameComponent>>& components() const { return components_; }

    World& world() const { return world_; }

  private:
    friend class World;
    friend class Transform;

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;
    bool persistent_ = false;
    bool destroy_pending_ = false;
    bool attached_ = false;  // lifecycle hooks run (false while a scene is still being built)
    SceneObject* parent_ = nullptr;
    static inline std::uint64_t hierarchy_changes_ = 0;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<GameComponent>> components_;
    Transform transform_;
};

}  // namespace td

// The component templates above are defined with World, which they need complete.
#include "engine/core/world.h"
