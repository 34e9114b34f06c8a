// Engine: owns the world, the clocks, the delayed-call queue and routine runner, the scene list, the settings
// store and the services, and runs one frame in this order:
//
//   1. take this frame's input (systems' begin_frame)
//   2. advance a pending scene load; when it completes, swap scenes here
//   3. newly created components join the walks; due on_start hooks run
//   4. for each fixed step the scaled time owes: physics_step hooks, then the physics system
//      (integration, then trigger and collision events)
//   5. update
//   6. due delayed calls, in due order
//   7. routines whose wait is over
//   8. late_update
//   9. on_gui (the draw list is cleared first)
//  10. deferred destroys
//
// tests/engine/runtime/frame_order_test.cpp pins this order.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/runtime/system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/settings_store.h"
#include "engine/time/time.h"

namespace td {

class DelayedCalls;
class RoutineRunner;

class Engine {
  public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    World& world() { return *world_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    DelayedCalls& delayed_calls() { return *delayed_; }
    RoutineRunner& routines() { return *routines_; }
    SceneManager& scenes() { return scenes_; }
    SettingsStore& store() { return store_; }
    void set_store(SettingsStore store) { store_ = std::move(store); }
    Random& random() { return random_; }
    void seed(std::uint64_t s) { random_ = Random(s); }

    // Runs one frame of `real_dt` seconds (scaled by the time scale for game time).
    void frame(float real_dt);
    // Runs frames at a fixed frame time.
    void run_frames(int count, float real_dt);
    // Runs frames until `seconds` of frame time (unscaled) have passed.
    void run_seconds(double seconds, float real_dt);

    // Ends the run: the store is flushed now and the driver stops at the end of the frame.
    void quit();
    bool quit_requested() const { return quit_requested_; }

    // Called by the scene manager around a swap.
    void scene_unloading();

    template <class T, class... Args>
    T& add_system(Args&&... args) {
        auto id = detail::system_type_id<T>();
        if (typed_systems_.size() <= id) typed_systems_.resize(id + 1, nullptr);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        typed_systems_[id] = owned.get();
        // Each frame step calls only the systems whose class has that hook of its own: the
        // others' are the empty defaults, and most systems have one or two hooks of five.
        auto takes = [&](auto own, auto base, std::vector<EngineSystem*>& list) {
            if (!std::is_same_v<decltype(own), decltype(base)>) list.push_back(owned.get());
        };
        takes(&T::begin_frame, &EngineSystem::begin_frame, begin_frame_systems_);
        takes(&T::fixed_step, &EngineSystem::fixed_step, fixed_step_systems_);
        takes(&T::after_late_update, &EngineSystem::after_late_update, after_late_update_systems_);
        takes(&T::before_gui, &EngineSystem::before_gui, before_gui_systems_);
        takes(&T::end_frame, &EngineSystem::end_frame, end_frame_systems_);
        systems_.push_back(std::move(owned));
        return ref;
    }
    template <class T>
    T* system() const {
        auto id = detail::system_type_id<T>();
        return id < typed_systems_.size() ? static_cast<T*>(typed_systems_[id]) : nullptr;
    }
    template <class T>
    T& require_system() const {
        if (T* s = system<T>()) return *s;
        throw std::logic_error("engine system missing: " + std::string(typeid(T).name()));
    }

  private:
    Time time_;
    // Held apart so that only the files that schedule include their headers.
    std::unique_ptr<DelayedCalls> delayed_;
    std::unique_ptr<RoutineRunner> routines_;
    SettingsStore store_;
    Random random_{0};
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<EngineSystem*> typed_systems_;
    std::vector<EngineSystem*> begin_frame_systems_, fixed_step_systems_, after_late_update_systems_,
        before_gui_systems_, end_frame_systems_;
    std::unique_ptr<World> world_;
    SceneManager scenes_;
    double physics_owed_ = 0.0;
    bool quit_requested_ = false;
};

}  // namespace td
