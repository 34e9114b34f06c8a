// GameComponent's conveniences: scheduling, routines and reaching the engine through its object.
#include "engine/core/component.h"

#include "engine/core/delayed_calls.h"
#include "engine/core/reflection.h"
#include "engine/core/routine_runner.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"

namespace td {

void GameComponent::set_enabled(bool on) {
    object_->world().set_component_enabled(*this, on);
}

// Asks the object afresh each time and leaves started_ out, so unlike runs_hooks() this can be
// true before the component has started.
bool GameComponent::is_active_and_enabled() const {
    return enabled_ && !destroyed_ && object_->active_in_hierarchy();
}

World& GameComponent::world() const {
    return object_->world();
}
Engine& GameComponent::engine() const {
    return object_->world().engine();
}

bool GameComponent::invoke(std::string_view op, float delay) {
    // A name that was never interned gives an invalid id, which the overload below turns into
    // false.
    return invoke(NameId::find(op), delay);
}

bool GameComponent::invoke(NameId op, float delay) {
    const OpInfo* info = op.valid() ? class_info_->find_op(op) : nullptr;
    if (!info || destroyed_) return false;
    auto& e = engine();
    // The due time is absolute: a delay of 2.5 asked for at time 10 is due at 12.5. The period of
    // -1 marks a single run.
    e.delayed_calls().schedule(handle_, *info, e.time().time + delay, -1.0f);
    return true;
}

bool GameComponent::invoke_repeating(std::string_view op, float delay, float period) {
    return invoke_repeating(NameId::find(op), delay, period);
}

bool GameComponent::invoke_repeating(NameId op, float delay, float period) {
    const OpInfo* info = op.valid() ? class_info_->find_op(op) : nullptr;
    if (!info || destroyed_) return false;
    auto& e = engine();
    // A negative period would mean "once" to the queue, so it is raised to 0; run_due_now() then
    // spaces the repeats by at least 0.0001.
    e.delayed_calls().schedule(handle_, *info, e.time().time + delay, period < 0.0f ? 0.0f : period);
    return true;
}

void GameComponent::cancel_invoke() {
    // A world without an engine has no queue to clear, so there this does nothing.
    if (object_->world().has_engine()) engine().delayed_calls().cancel_all(handle_);
}

bool GameComponent::is_invoking() const {
    return engine().delayed_calls().has_any(handle_);
}

void GameComponent::start_routine(Routine routine) {
    // Like any coroutine start on an inactive object, this is refused.
    if (destroyed_ || !object_->active_in_hierarchy()) return;
    auto& e = engine();
    e.routines().start(handle_, std::move(routine), e.time());
}

void GameComponent::stop_all_routines() {
    if (object_->world().has_engine()) engine().routines().stop_all(handle_);
}

// A free function, so that ClassBuilder::finish in reflection.h can start the routine an operation
// returned with GameComponent only forward-declared there.
void start_routine_on(GameComponent& c, Routine r) {
    c.start_routine(std::move(r));
}

}  // namespace td
