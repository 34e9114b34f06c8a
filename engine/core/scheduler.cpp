// Delayed calls kept in a binary heap (no allocation once its capacity is reached) and routines
// kept in a flat list that is swept after each walk.
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/time/time.h"

namespace td {

void DelayedCalls::insert(const Entry& e) {
    queue_.insert(std::upper_bound(queue_.begin(), queue_.end(), e, Later{}), e);
}

void DelayedCalls::schedule(ComponentHandle owner, const OpInfo& op, double due, float period) {
    insert(Entry{due, next_sequence_++, owner, &op, period, false});
}

void DelayedCalls::cancel_all(ComponentHandle owner) {
    for (auto* list : {&queue_, &batch_, &rearmed_})
        for (auto& e : *list)
            if (e.owner == owner) e.cancelled = true;
}

bool DelayedCalls::has_any(ComponentHandle owner) const {
    auto live = [&](const Entry& e) { return e.owner == owner && !e.cancelled; };
    return std::any_of(queue_.begin(), queue_.end(), live) ||
           std::any_of(batch_.begin() + static_cast<std::ptrdiff_t>(std::min(batch_next_, batch_.size())),
                       batch_.end(), live) ||
           std::any_of(rearmed_.begin(), rearmed_.end(), live);
}

std::size_t DelayedCalls::pending() const {
    auto live = [](const Entry& e) { return !e.cancelled; };
    return static_cast<std::size_t>(std::count_if(queue_.begin(), queue_.end(), live) +
                                    std::count_if(rearmed_.begin(), rearmed_.end(), live));
}

void DelayedCalls::run_due(World& world, double now) {
    if (queue_.empty() || queue_.back().due > now) return;
    // Everything due now leaves the queue first, so calls scheduled while these run (and repeats
    // whose next time has already come) wait for the next frame.
    batch_.clear();
    while (!queue_.empty() && queue_.back().due <= now) {
        batch_.push_back(queue_.back());
        queue_.pop_back();
    }
    rearmed_.clear();
    for (batch_next_ = 0; batch_next_ < batch_.size();) {
        Entry& e = batch_[batch_next_++];
        if (e.cancelled) continue;
        GameComponent* target = world.resolve(e.owner);
        if (!target || target->destroyed()) continue;
        // A repeat is re-armed before it runs, so that a call that cancels its own component's
        // calls also cancels its next repeat.
        if (e.period >= 0.0f)
            rearmed_.push_back(
                Entry{e.due + std::max(e.period, 1e-4f), next_sequence_++, e.owner, e.op, e.period, false});
        e.op->invoke(*target, Arg::none());
    }
    batch_.clear();
    batch_next_ = 0;
    if (rearmed_.empty()) return;
    // Re-armed in due order, so usually already ordered earliest first: reversing suffices.
    if (std::is_sorted(rearmed_.rbegin(), rearmed_.rend(), Later{}))
        std::reverse(rearmed_.begin(), rearmed_.end());
    else
        std::sort(rearmed_.begin(), rearmed_.end(), Later{});
    merged_.clear();
    merged_.resize(queue_.size() + rearmed_.size());
    std::merge(queue_.begin(), queue_.end(), rearmed_.begin(), rearmed_.end(), merged_.begin(), Later{});
    queue_.swap(merged_);
    rearmed_.clear();
}

// ---- routines ----

bool RoutineRunner::arm(Entry& e, const Time& time) {
    if (e.handle.done()) return false;
    auto& p = e.handle.promise();
    e.wait = p.wait;
    e.frame = time.frame_count;
    switch (p.wait) {
        case WaitKind::GameSeconds:
            e.until = time.time + p.seconds;
            break;
        case WaitKind::RealSeconds:
            e.until = time.unscaled_time + p.seconds;
            break;
        default:
            e.until = 0.0;
            break;
    }
    return true;
}

void RoutineRunner::start(ComponentHandle owner, Routine routine, const Time& time) {
    if (!routine.valid()) return;
    Routine::Handle h = routine.release();
    entries_.push_back(Entry{owner, h, WaitKind::None, 0.0, time.frame_count});
    const std::size_t index = entries_.size() - 1;
    const bool was_running = running_;
    running_ = true;
    h.resume();
    running_ = was_running;
    Entry& e = entries_[index];
    if (!e.owner.valid() || !arm(e, time)) {
        if (!running_) {
            e.handle.destroy();
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            e.owner = {};  // swept by the walk in progress
        }
    }
}

void RoutineRunner::stop_all(ComponentHandle owner) {
    if (!owner.valid()) return;
    for (auto& e : entries_)
        if (e.owner == owner) e.owner = {};
    if (!running_) {
        // Nothing is executing, so the frames can go now.
        std::erase_if(entries_, [](Entry& e) {
            if (e.owner.valid()) return false;
            e.handle.destroy();
            return true;
        });
    }
}

void RoutineRunner::run(World& world, const Time& time) {
    running_ = true;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (!e.owner.valid()) continue;
        bool due = false;
        switch (e.wait) {
            case WaitKind::None:
            case WaitKind::NextFrame:
                due = time.frame_count > e.frame;
                break;
            case WaitKind::GameSeconds:
                due = time.time >= e.until && time.frame_count > e.frame;
                break;
            case WaitKind::RealSeconds:
                due = time.unscaled_time >= e.until && time.frame_count > e.frame;
                break;
        }
        if (!due) continue;
        GameComponent* c = world.resolve(e.owner);
        if (!c || c->destroyed()) {
            e.owner = {};
            continue;
        }
        Routine::Handle h = e.handle;
        h.resume();
        Entry& after = entries_[i];  // the list may have grown
        if (after.owner.valid() && !arm(after, time)) after.owner = {};
    }
    running_ = false;
    std::erase_if(entries_, [](Entry& e) {
        if (e.owner.valid()) return false;
        e.handle.destroy();
        return true;
    });
}

std::size_t RoutineRunner::running() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.owner.valid(); }));
}

std::size_t RoutineRunner::running(ComponentHandle owner) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.owner.valid() && e.owner == owner;
    }));
}

void RoutineRunner::clear() {
    for (auto& e : entries_) e.handle.destroy();
    entries_.clear();
}

}  // namespace td
