// GameComponent: the base of every component. The engine calls its hooks in the frame order
// written in engine/runtime/engine.h; all hooks do nothing unless a class overrides them.
#pragma once

#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/name.h"
#include "engine/core/reflection_fwd.h"
#include "engine/core/routine.h"

namespace td {

class SceneObject;
class Transform;
class World;
class Engine;
class Collider;
struct Collision;

class GameComponent {
  public:
    GameComponent() = default;
    GameComponent(const GameComponent&) = delete;
    GameComponent& operator=(const GameComponent&) = delete;
    virtual ~GameComponent() = default;

    // Lifecycle hooks.
    virtual void on_load() {}
    virtual void on_enable() {}
    virtual void on_start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void physics_step() {}
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_stay(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}
    virtual void on_collision(const Collision&) {}
    virtual void on_gui() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    // Checks scene data that can only be checked once the whole scene exists (bindings, clip
    // events), throwing SceneError. Runs before a newly built scene replaces the current one, so a
    // bad scene is refused while the old one still stands.
    virtual void validate_scene_data() {}

    // Reflection hook: components without fields or operations of their own inherit this.
    template <class T>
    static void describe(ClassBuilder<T>&) {}

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool is_active_and_enabled() const;

    SceneObject& object() const { return *object_; }
    // Inline through a pointer kept at attach: update bodies call this every frame.
    Transform& transform() const { return *transform_; }
    World& world() const;
    Engine& engine() const;
    const ClassInfo& class_info() const { return *class_info_; }
    ComponentHandle handle() const { return handle_; }
    bool destroyed() const { return destroyed_; }
    bool started() const { return started_; }
    // Whether the frame walks call its hooks: enabled, on an active object, not destroyed and
    // started. Read from one flag, walks_ = live_ && started_, where live_ stands for the first
    // three wherever a walk can look (it is set before on_enable and cleared before on_disable, and
    // on_destroy follows on_disable): the check is one load and no visit to the object, which
    // measurably shortens a mission frame. tests/engine/core/world_walk_test.cpp checks it against
    // the four conditions at every hook the walks call.
    bool runs_hooks() const { return walks_; }

    template <class T>
    T* get_component() const;

    // Delayed calls by operation name, resolved now; a name the class lacks schedules nothing.
    // Delays count game time.
    bool invoke(std::string_view op, float delay);
    bool invoke(NameId op, float delay);
    bool invoke_repeating(std::string_view op, float delay, float period);
    bool invoke_repeating(NameId op, float delay, float period);
    void cancel_invoke();
    bool is_invoking() const;

    void start_routine(Routine routine);
    void stop_all_routines();

  private:
    friend class World;
    friend class SceneObject;

    SceneObject* object_ = nullptr;
    // The object's, kept at attach so that the per-frame transform() stays inline here; it lives
    // as long as the object.
    Transform* transform_ = nullptr;
    const ClassInfo* class_info_ = nullptr;
    ComponentHandle handle_;
    bool enabled_ = true;
    bool loaded_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool live_ = false;   // on_enable has run without a matching on_disable
    bool walks_ = false;  // live_ && started_, set wherever either changes
    bool destroyed_ = false;
};

}  // namespace td
