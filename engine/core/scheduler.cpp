// Delayed calls kept in groups in one sorted vector (no allocation once its capacity is reached)
// and routines kept in a flat list that is swept after each walk.
#include "engine/core/scheduler.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/time/time.h"

namespace td {

void DelayedCalls::reserve(std::size_t n) {
    groups_.reserve(n);
    incoming_.reserve(n);
    merged_.reserve(n);
    cuts_.reserve(n);
    targets_.reserve(n);
    spare_.reserve(n);
    // Storage for the first groups a scene makes, so that its first frames allocate nothing either.
    while (spare_.size() < n / 8) {
        spare_.emplace_back();
        spare_.back().reserve(8);
    }
}

DelayedCalls::Group DelayedCalls::new_group(double due, std::uint64_t sequence, float period) {
    Group g{due, sequence, sequence, period, {}};
    if (!spare_.empty()) {
        g.calls.swap(spare_.back());
        spare_.pop_back();
    }
    return g;
}

void DelayedCalls::recycle(Group& g) {
    g.calls.clear();
    if (g.calls.capacity() > 0 && spare_.size() < spare_.capacity()) spare_.push_back(std::move(g.calls));
}

bool DelayedCalls::Group::ends_at(double d, float p, std::uint64_t s) const {
    return due == d && period == p && sequence_end == s;
}

void DelayedCalls::insert(Group&& g) {
    auto at = std::upper_bound(groups_.begin(), groups_.end(), g, Later{});
    // `at` is the group just earlier than `g`: if it ends where `g` begins, nothing lies between.
    if (at != groups_.end() && at->ends_at(g.due, g.period, g.sequence)) {
        at->calls.insert(at->calls.end(), g.calls.begin(), g.calls.end());
        at->sequence_end = g.sequence_end;
        recycle(g);
        return;
    }
    groups_.insert(at, std::move(g));
}

void DelayedCalls::schedule(ComponentHandle owner, const OpInfo& op, double due, float period) {
    const std::uint64_t sequence = next_sequence_++;
    ++changes_;
    // While a run is going, calls scheduled one after another for the same time and period join
    // one group in incoming_; insert() joins them to their neighbour when they are put in place.
    if (running_ && !incoming_.empty() && incoming_.back().ends_at(due, period, sequence)) {
        incoming_.back().calls.push_back({owner, &op, false});
        incoming_.back().sequence_end = sequence + 1;
        return;
    }
    Group g = new_group(due, sequence, period);
    g.calls.push_back({owner, &op, false});
    g.sequence_end = sequence + 1;
    if (running_)
        incoming_.push_back(std::move(g));
    else
        insert(std::move(g));
}

void DelayedCalls::cancel_all(ComponentHandle owner) {
    ++changes_;
    for (auto* list : {&groups_, &incoming_})
        for (auto& g : *list)
            for (auto& c : g.calls)
                if (c.owner == owner && !c.cancelled) {
                    c.cancelled = true;
                    has_dead_ = true;
                }
}

void DelayedCalls::clear() {
    ++changes_;
    if (running_) {
        // The run in progress still walks groups_: leave them in place, dead.
        for (auto& g : groups_)
            for (auto& c : g.calls) c.cancelled = true;
        cleared_in_run_ = true;
        has_dead_ = true;
    } else {
        for (auto& g : groups_) recycle(g);
        groups_.clear();
    }
    for (auto& g : incoming_) recycle(g);
    incoming_.clear();
}

bool DelayedCalls::has_any(ComponentHandle owner) const {
    for (const auto* list : {&groups_, &incoming_})
        for (const auto& g : *list)
            for (const auto& c : g.calls)
                if (c.owner == owner && !c.cancelled) return true;
    return false;
}

std::size_t DelayedCalls::pending() const {
    std::size_t n = 0;
    for (const auto* list : {&groups_, &incoming_})
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Group& g = (*list)[i];
            std::size_t count = g.calls.size();
            // The calls of a run in progress that have not run yet are no longer pending.
            if (running_ && list == &groups_ && i >= run_begin_ && i <= run_group_)
                count = i < run_group_ ? 0 : std::min(run_call_ + 1, count);
            for (std::size_t j = 0; j < count; ++j) n += g.calls[j].cancelled ? 0 : 1;
        }
    return n;
}

void DelayedCalls::run_due_now(World& world, double now) {
    run_begin_ = static_cast<std::size_t>(
        std::partition_point(groups_.begin(), groups_.end(), [now](const Group& g) { return g.due > now; }) -
        groups_.begin());
    running_ = true;
    run_unsorted_ = false;
    batching_ = world.has_engine() && &world.engine().delayed_calls() == this;
    double last_due = -std::numeric_limits<double>::infinity();
    // Earliest first, from the back. groups_ keeps its size until the run ends, so `g` stays put.
    for (std::size_t i = groups_.size(); i > run_begin_;) {
        run_group_ = --i;
        Group& g = groups_[i];
        // A repeat is re-armed before it runs, so that a call that cancels its own component's
        // calls also cancels its next repeat.
        if (g.period >= 0.0f) {
            g.due += std::max(g.period, 1e-4f);
            // Re-armed groups take rising sequence numbers, so the tail stays in order exactly
            // while their new due times do not fall.
            if (g.due < last_due) run_unsorted_ = true;
            last_due = g.due;
        }
        run_group(world, g);
    }
    run_group_ = run_begin_;
    running_ = false;
    settle_after_run();
}

void DelayedCalls::run_group(World& world, Group& g) {
    const bool repeats = g.period >= 0.0f;
    const Arg none = Arg::none();
    cuts_.clear();
    g.sequence = next_sequence_;
    g.sequence_end = next_sequence_;
    std::uint64_t end = next_sequence_;
    for (std::size_t j = 0, n = g.calls.size(); j < n; ++j) {
        run_call_ = j;
        Call& c = g.calls[j];
        // Most due calls come in runs of one operation (components of one class that started
        // together): its batch thunk takes the run with the member call inlined, one indirect
        // call per run instead of one per call. The other branch is the plain form of the same.
        if (batching_ && c.op->run_batch && j + 1 < n && g.calls[j + 1].op == c.op) {
            if (targets_.size() < n) targets_.resize(n);
            GameComponent** targets = targets_.data();
            const Call* calls = g.calls.data();
            std::size_t k = j;
            do {
                targets[k - j] = world.resolve(calls[k].owner);
            } while (++k < n && calls[k].op == c.op);
            batch_size_ = k - j;
            batch_group_ = &g;
            batch_end_ = end;
            c.op->run_batch(*this);
            j = run_call_;
            end = batch_end_;
        } else {
            GameComponent* target = world.resolve(c.owner);
            if (!take(c, target, repeats, end)) continue;
            c.op->invoke(*target, none);
        }
        // The call scheduled something: what follows in this group now comes after that.
        if (repeats && next_sequence_ != end) {
            cuts_.push_back({j + 1, end, next_sequence_});
            end = next_sequence_;
        }
    }
    if (!repeats) return;
    if (cuts_.empty()) {
        g.sequence_end = end;
        return;
    }
    // Split from the back, so each part's calls are the tail of g.calls when they move out.
    g.sequence_end = cuts_.front().end_before;
    for (std::size_t k = cuts_.size(); k-- > 0;) {
        const Cut& cut = cuts_[k];
        const std::uint64_t part_end = k + 1 < cuts_.size() ? cuts_[k + 1].end_before : end;
        const auto from = g.calls.begin() + static_cast<std::ptrdiff_t>(cut.index);
        if (from != g.calls.end()) {
            Group part = new_group(g.due, cut.sequence, g.period);
            part.sequence_end = part_end;
            part.calls.insert(part.calls.end(), from, g.calls.end());
            incoming_.push_back(std::move(part));
        }
        g.calls.erase(from, g.calls.end());
    }
}

void DelayedCalls::settle_after_run() {
    auto dead = [](const Call& c) { return c.cancelled; };
    if (cleared_in_run_) {
        cleared_in_run_ = false;
        for (auto& g : groups_) recycle(g);
        groups_.clear();
    }
    const auto tail = static_cast<std::ptrdiff_t>(std::min(run_begin_, groups_.size()));
    // Only the tail is swept: a call cancelled further up is dropped when it comes due.
    if (has_dead_) {
        for (auto it = groups_.begin() + tail; it != groups_.end(); ++it) std::erase_if(it->calls, dead);
        for (auto& g : incoming_) std::erase_if(g.calls, dead);
        for (auto it = groups_.begin() + tail; it != groups_.end(); ++it)
            if (it->calls.empty()) recycle(*it);
        groups_.erase(std::remove_if(groups_.begin() + tail, groups_.end(),
                                     [](const Group& g) { return g.calls.empty(); }),
                      groups_.end());
        has_dead_ = false;
    }
    const auto begin = groups_.begin() + tail;
    if (run_unsorted_) std::sort(begin, groups_.end(), Later{});
    // Merged only when some re-armed group now comes due after the earliest of the others.
    if (begin != groups_.begin() && begin != groups_.end() && Later{}(*begin, *(begin - 1))) {
        merged_.clear();
        std::merge(std::make_move_iterator(groups_.begin()), std::make_move_iterator(begin),
                   std::make_move_iterator(begin), std::make_move_iterator(groups_.end()),
                   std::back_inserter(merged_), Later{});
        groups_.swap(merged_);
        merged_.clear();  // moved from: nothing left to free
    }
    for (auto& g : incoming_) {
        if (g.calls.empty())
            recycle(g);
        else
            insert(std::move(g));
    }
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
