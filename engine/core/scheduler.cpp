// Delayed calls kept in a binary heap (no allocation once its capacity is reached) and routines
// kept in a flat list that is swept after each walk.
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/time/time.h"

namespace td {

void DelayedCalls::schedule(ComponentHandle owner, const OpInfo& op, double due, float period) {
    heap_.push_back(Entry{due, next_sequence_++, owner, &op, period, false});
    std::push_heap(heap_.begin(), heap_.end(), later);
}

void DelayedCalls::cancel_all(ComponentHandle owner) {
    for (auto& e : heap_)
        if (e.owner == owner) e.cancelled = true;
}

bool DelayedCalls::has_any(ComponentHandle owner) const {
    return std::any_of(heap_.begin(), heap_.end(),
                       [&](const Entry& e) { return e.owner == owner && !e.cancelled; });
}

std::size_t DelayedCalls::pending() const {
    return static_cast<std::size_t>(
        std::count_if(heap_.begin(), heap_.end(), [](const Entry& e) { return !e.cancelled; }));
}

void DelayedCalls::run_due(World& world, double now) {
    const std::uint64_t horizon = next_sequence_;
    while (!heap_.empty()) {
        Entry top = heap_.front();
        if (top.due > now) break;
        // A call scheduled during this walk (or a repeat re-armed in it) waits for the next frame.
        if (top.sequence >= horizon) break;
        std::pop_heap(heap_.begin(), heap_.end(), later);
        heap_.pop_back();
        if (top.cancelled) continue;
        GameComponent* target = world.resolve(top.owner);
        if (!target || target->destroyed()) continue;
        if (top.period >= 0.0f) {
            // Re-arm before running, so that a call that cancels its own component's calls
            // also cancels its next repeat.
            double next = top.due + std::max(top.period, 1e-4f);
            heap_.push_back(Entry{next, next_sequence_++, top.owner, top.op, top.period, false});
            std::push_heap(heap_.begin(), heap_.end(), later);
        }
        top.op->invoke(*target, Arg::none());
    }
    // A repeat whose next time is already past still runs at most once a frame; the loop above
    // stops at the horizon, so it is picked up next frame.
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
