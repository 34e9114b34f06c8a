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
    std::push_heap(heap_.begin(), heap_.end(), Later{});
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

void DelayedCalls::sift_down_top() {
    const std::size_t n = heap_.size();
    std::size_t i = 0;
    Entry moving = heap_[0];
    for (;;) {
        std::size_t child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && Later{}(heap_[child], heap_[child + 1])) ++child;
        if (!Later{}(moving, heap_[child])) break;
        heap_[i] = heap_[child];
        i = child;
    }
    heap_[i] = moving;
}

void DelayedCalls::run_due(World& world, double now) {
    const std::uint64_t horizon = next_sequence_;
    while (!heap_.empty()) {
        Entry& top = heap_.front();
        if (top.due > now) break;
        // A call scheduled during this walk (or a repeat re-armed in it) waits for the next frame.
        if (top.sequence >= horizon) break;
        GameComponent* target = top.cancelled ? nullptr : world.resolve(top.owner);
        if (!target || target->destroyed() || top.period < 0.0f) {
            const Entry once = top;
            std::pop_heap(heap_.begin(), heap_.end(), Later{});
            heap_.pop_back();
            if (target && !target->destroyed()) once.op->invoke(*target, Arg::none());
            continue;
        }
        // A repeat is re-armed in place before it runs, so that a call that cancels its own
        // component's calls also cancels its next repeat.
        const OpInfo* op = top.op;
        top.due += std::max(top.period, 1e-4f);
        top.sequence = next_sequence_++;
        sift_down_top();
        op->invoke(*target, Arg::none());
    }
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
