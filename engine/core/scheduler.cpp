// Delayed calls kept in one sorted vector (no allocation once its capacity is reached) and
// routines kept in a flat list that is swept after each walk.
#include "engine/core/scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/time/time.h"

namespace td {

void DelayedCalls::insert(const Entry& e) {
    queue_.insert(std::upper_bound(queue_.begin(), queue_.end(), e, Later{}), e);
}

void DelayedCalls::schedule(ComponentHandle owner, const OpInfo& op, double due, float period) {
    const Entry e{due, next_sequence_++, owner, &op, period, false};
    if (running_)
        incoming_.push_back(e);
    else
        insert(e);
}

void DelayedCalls::cancel_all(ComponentHandle owner) {
    for (auto* list : {&queue_, &incoming_})
        for (auto& e : *list)
            if (e.owner == owner && !e.cancelled) {
                e.cancelled = true;
                has_dead_ = true;
            }
}

void DelayedCalls::clear() {
    if (running_) {
        // The run in progress still walks queue_: leave it in place, dead.
        for (auto& e : queue_) e.cancelled = true;
        cleared_in_run_ = true;
    } else {
        queue_.clear();
    }
    incoming_.clear();
}

bool DelayedCalls::has_any(ComponentHandle owner) const {
    auto live = [&](const Entry& e) { return e.owner == owner && !e.cancelled; };
    return std::any_of(queue_.begin(), queue_.end(), live) ||
           std::any_of(incoming_.begin(), incoming_.end(), live);
}

std::size_t DelayedCalls::pending() const {
    auto live = [](const Entry& e) { return !e.cancelled; };
    // The calls of a run in progress that have not run yet are no longer pending.
    const auto skip_from = static_cast<std::ptrdiff_t>(running_ ? run_begin_ : queue_.size());
    const auto skip_to = static_cast<std::ptrdiff_t>(running_ ? run_next_ : queue_.size());
    return static_cast<std::size_t>(std::count_if(queue_.begin(), queue_.begin() + skip_from, live) +
                                    std::count_if(queue_.begin() + skip_to, queue_.end(), live) +
                                    std::count_if(incoming_.begin(), incoming_.end(), live));
}

void DelayedCalls::run_due_now(World& world, double now) {
    run_begin_ = static_cast<std::size_t>(
        std::partition_point(queue_.begin(), queue_.end(), [now](const Entry& e) { return e.due > now; }) -
        queue_.begin());
    running_ = true;
    run_unsorted_ = false;
    const Arg none = Arg::none();
    double last_due = -std::numeric_limits<double>::infinity();
    // Earliest first, from the back. queue_ keeps its size until the run ends, so `e` stays put.
    // The index lives in a local (run_next_ is only written, for pending()), so that no frame's
    // loop waits on its own stores.
    const std::size_t begin = run_begin_;
    for (std::size_t i = queue_.size(); i > begin;) {
        run_next_ = --i;
        Entry& e = queue_[i];
        if (e.cancelled) {
            has_dead_ = true;
            continue;
        }
        GameComponent* target = world.resolve(e.owner);
        if (!target || target->destroyed()) {
            e.cancelled = true;
            has_dead_ = true;
            continue;
        }
        // A repeat is re-armed before it runs, so that a call that cancels its own component's
        // calls also cancels its next repeat.
        if (e.period >= 0.0f) {
            e.due += std::max(e.period, 1e-4f);
            e.sequence = next_sequence_++;
            // The re-armed get rising sequence numbers, so the tail stays in order exactly while
            // their new due times do not fall.
            if (e.due < last_due) run_unsorted_ = true;
            last_due = e.due;
        } else {
            e.cancelled = true;
            has_dead_ = true;
        }
        e.op->invoke(*target, none);
    }
    run_next_ = begin;
    running_ = false;
    settle_after_run();
}

void DelayedCalls::settle_after_run() {
    if (cleared_in_run_) {
        cleared_in_run_ = false;
        queue_.clear();
    }
    const auto tail = static_cast<std::ptrdiff_t>(std::min(run_begin_, queue_.size()));
    // Only the tail is swept: a call cancelled further up is dropped when it comes due.
    if (has_dead_) {
        queue_.erase(
            std::remove_if(queue_.begin() + tail, queue_.end(), [](const Entry& e) { return e.cancelled; }),
            queue_.end());
        has_dead_ = false;
    }
    const auto begin = queue_.begin() + tail;
    if (run_unsorted_) std::sort(begin, queue_.end(), Later{});
    // Merged only when some re-armed call now comes due after the earliest of the others.
    if (begin != queue_.begin() && begin != queue_.end() && Later{}(*begin, *(begin - 1))) {
        merged_.resize(queue_.size());
        std::merge(queue_.begin(), begin, begin, queue_.end(), merged_.begin(), Later{});
        queue_.swap(merged_);
    }
    for (const Entry& e : incoming_) insert(e);
    incoming_.clear();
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

void RoutineRunner::run_now(World& world, const Time& time) {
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
