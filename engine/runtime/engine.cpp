// The frame loop. The order of the steps is the contract written at the top of engine.h.
#include "engine/runtime/engine.h"

#include <cmath>

#include "engine/core/delayed_calls.h"
#include "engine/core/routine_runner.h"

namespace td {

Engine::Engine()
    : delayed_(std::make_unique<DelayedCalls>()),
      routines_(std::make_unique<RoutineRunner>()),
      world_(std::make_unique<World>(this)),
      scenes_(*this) {
    delayed_->reserve(256);
}

Engine::~Engine() {
    routines_->clear();
    world_.reset();
    store_.flush_if_dirty();
}

void Engine::frame(float real_dt) {
    time_.advance(real_dt);

    for (EngineSystem* s : begin_frame_systems_) s->begin_frame(*this);  // 1
    scenes_.advance();                                                   // 2
    world_->join_and_start();                                            // 3

    // 4. Physics owes fixed steps for the scaled time that passed, capped so a long frame
    // cannot snowball.
    physics_owed_ += std::min(time_.delta_time, time_.maximum_delta_time);
    if (time_.time_scale > 0.0f) {
        const float frame_dt = time_.delta_time;
        const float step = time_.fixed_delta_time;
        // A tiny tolerance keeps 0.02 s steps from drifting out of whole frames at 50 fps.
        while (physics_owed_ + 1e-7 >= step) {
            physics_owed_ -= step;
            time_.in_physics_step = true;
            time_.delta_time = step;
            world_->run_physics_hooks();
            for (EngineSystem* s : fixed_step_systems_) s->fixed_step(*this, step);
            time_.in_physics_step = false;
            time_.delta_time = frame_dt;
        }
    }

    world_->run_update();                    // 5
    delayed_->run_due(*world_, time_.time);  // 6
    routines_->run(*world_, time_);          // 7
    world_->run_late_update();               // 8
    for (EngineSystem* s : after_late_update_systems_) s->after_late_update(*this);
    for (EngineSystem* s : before_gui_systems_) s->before_gui(*this);  // 9
    world_->run_gui();
    world_->sweep_destroyed();  // 10
    for (EngineSystem* s : end_frame_systems_) s->end_frame(*this);
}

void Engine::run_frames(int count, float real_dt) {
    for (int i = 0; i < count && !quit_requested_; ++i) frame(real_dt);
}

void Engine::run_seconds(double seconds, float real_dt) {
    const double end = time_.unscaled_time + seconds - real_dt * 0.5;
    while (time_.unscaled_time < end && !quit_requested_) frame(real_dt);
}

void Engine::quit() {
    quit_requested_ = true;
    store_.flush_if_dirty();
}

void Engine::scene_unloading() {
    for (auto& s : systems_) s->scene_unloading(*this);
    store_.flush_if_dirty();
}

}  // namespace td
