/*
 * Runs component operations once their due time has come. A new call goes into the sorted queue,
 * or is set aside while a run is under way; the run moves the due tail to a list of its own, works
 * through it and merges what was set aside back in. An operation may itself schedule, cancel or
 * clear, so the run keeps its place in next_due_ and holds no reference into the lists across a
 * call.
 */
#include "engine/core/delayed_calls.h"

#include <algorithm>
#include <iterator>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace td {

void DelayedCalls::reserve(std::size_t n) {
    for (auto* list : {&queue_, &due_, &incoming_, &merged_}) list->reserve(n);
}

void DelayedCalls::schedule(ComponentHandle owner, const OpInfo& op, double due, float period) {
    const Call c{due, next_sequence_++, owner, &op, period, false};
    // The new call has the highest sequence number, so among equal due times it lands in front of
    // the older ones and runs after them.
    if (running_)
        incoming_.push_back(c);
    else
        queue_.insert(std::upper_bound(queue_.begin(), queue_.end(), c, Later{}), c);
}

void DelayedCalls::cancel_all(ComponentHandle owner) {
    // The due list is marked too, so calls that the current run has not reached yet are skipped.
    for (auto* list : {&queue_, &due_, &incoming_})
        for (auto& c : *list)
            if (c.owner == owner) c.cancelled = true;
}

void DelayedCalls::clear() {
    queue_.clear();
    incoming_.clear();
    // The run in progress holds a copy of the call it is making; the rest of it is dropped.
    due_.resize(next_due_);
}

bool DelayedCalls::has_any(ComponentHandle owner) const {
    auto has = [&](const Call& c) { return c.owner == owner && !c.cancelled; };
    return std::any_of(queue_.begin(), queue_.end(), has) ||
           std::any_of(due_.begin() + static_cast<std::ptrdiff_t>(next_due_), due_.end(), has) ||
           std::any_of(incoming_.begin(), incoming_.end(), has);
}

std::size_t DelayedCalls::pending() const {
    auto live = [](const Call& c) { return !c.cancelled; };
    return static_cast<std::size_t>(std::count_if(queue_.begin(), queue_.end(), live) +
                                    std::count_if(incoming_.begin(), incoming_.end(), live));
}

void DelayedCalls::run_due_now(World& world, double now) {
    running_ = true;
    // With due times 9, 5, 3, 1 and now at 4, this points at the 3; the reversed copy below then
    // holds 1, 3.
    const auto first_due =
        std::partition_point(queue_.begin(), queue_.end(), [now](const Call& c) { return c.due > now; });
    due_.assign(std::make_reverse_iterator(queue_.end()), std::make_reverse_iterator(first_due));
    queue_.erase(first_due, queue_.end());
    const Arg none = Arg::none();
    for (next_due_ = 0; next_due_ < due_.size();) {
        // The index moves on before the call is made, so has_any() and clear() already treat this
        // call as begun.
        const Call c = due_[next_due_++];
        if (c.cancelled) continue;
        GameComponent* target = world.resolve(c.owner);
        if (!target || target->destroyed()) continue;
        // The next time counts from the due time, not from now, so lateness does not add up: due
        // 1.0 with period 0.5, run at 1.2, comes due again at 1.5.
        if (c.period >= 0.0f)
            incoming_.push_back(
                {c.due + std::max(c.period, 1e-4f), next_sequence_++, c.owner, c.op, c.period, false});
        c.op->invoke(*target, none);
    }
    due_.clear();
    next_due_ = 0;
    running_ = false;
    if (incoming_.empty()) return;
    // Re-armed in the order they ran, so usually already earliest first.
    auto earlier = [](const Call& a, const Call& b) { return Later{}(b, a); };
    if (!std::is_sorted(incoming_.begin(), incoming_.end(), earlier))
        std::sort(incoming_.begin(), incoming_.end(), earlier);
    // The set-aside calls are earliest first, so they are read backwards to match the queue's
    // latest-first order. The swap keeps both buffers for reuse.
    merged_.clear();
    std::merge(queue_.begin(), queue_.end(), incoming_.rbegin(), incoming_.rend(),
               std::back_inserter(merged_), Later{});
    queue_.swap(merged_);
    incoming_.clear();
}

}  // namespace td
