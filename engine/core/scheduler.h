// DelayedCall scheduler and routine runner. Both hold component handles, never pointers, and
// count game time, so they stand still while the time scale is 0.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace td {

class GameComponent;
struct OpInfo;
class World;
struct Time;

// Calls that come due together are kept together: a group holds calls with one due time and one
// period whose sequence numbers follow one another with no other call's in between, so they run
// one after another and re-arm as one (components that start in one frame with the same repeat
// make one group). Groups are kept in one vector sorted latest first, so the groups due this frame
// are its tail. A frame runs that tail in place, earliest first: a repeating group takes its next
// due time where it stands, calls that are done are marked dead. A call that schedules another
// splits its group after itself, since the newcomer's sequence number falls between the two
// halves. Afterwards the dead are dropped (if the run saw any), the tail is sorted (only if some
// new due time fell) and merged back (only if its new times reach past the rest), and the split
// halves and the calls scheduled meanwhile are put in place. Emptied groups keep their storage
// for later ones, so steady frames allocate nothing. tests/engine/core/scheduler_test.cpp pins
// this against a plain sorted list.
class DelayedCalls {
  public:
    void schedule(ComponentHandle owner, const OpInfo& op, double due, float period);
    void cancel_all(ComponentHandle owner);
    bool has_any(ComponentHandle owner) const;
    // Runs every call due by `now`, in due order (ties in scheduling order). Calls scheduled
    // while this runs wait for the next frame. Inline up to the one compare most frames end at.
    void run_due(World& world, double now) {
        if (!running_ && !groups_.empty() && groups_.back().due <= now) run_due_now(world, now);
    }
    std::size_t pending() const;
    void clear();
    void reserve(std::size_t n);

    // For an operation's batch thunk only (OpInfo::run_batch): runs the calls of the group in
    // progress from run_call_ on, one per target in targets_, through `Invoke`, which calls the
    // operation's member function inline. Each call is checked and counted as in run_group's
    // plain loop. It stops right after a call that scheduled, cancelled or cleared (changes_
    // moved), and leaves run_call_ at the last call it took, so that the plain loop carries on
    // from there as if it had run every call itself.
    template <auto Invoke, class C = GameComponent>
    void run_batch();

  private:
    struct Call {
        ComponentHandle owner;
        const OpInfo* op;
        bool cancelled;  // also: done, or its component is gone
    };
    struct Group {
        double due;
        std::uint64_t sequence;      // its first call's
        std::uint64_t sequence_end;  // one past its last call's
        float period;                // < 0: once
        std::vector<Call> calls;     // in sequence order
        // Whether a call for `due` and `period` with sequence number `sequence` can join the end.
        bool ends_at(double due, float period, std::uint64_t sequence) const;
    };
    // Orders latest first: the earliest group is at the back. Groups never share sequence numbers,
    // so ordering them by their first orders all their calls.
    struct Later {
        bool operator()(const Group& a, const Group& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    // Where a group was split during a run: calls from `index` on start over at `sequence`.
    struct Cut {
        std::size_t index;
        std::uint64_t end_before;  // sequence_end of the part before the cut
        std::uint64_t sequence;
    };
    Group new_group(double due, std::uint64_t sequence, float period);
    void recycle(Group& g);
    // Puts `g` in place, joining it to the group it directly follows when it can.
    void insert(Group&& g);
    void run_due_now(World& world, double now);
    void run_group(World& world, Group& g);
    // Whether the due call `c` on `target` (its component, or null) runs; counts it as run if so
    // and drops it if it is cancelled, its component gone, or it runs once.
    template <class C>
    bool take(Call& c, C* target, bool repeats, std::uint64_t& end);
    // Puts the tail run since run_begin_ back in order and takes in what was scheduled meanwhile.
    void settle_after_run();

    std::vector<Group> groups_;  // sorted by Later, except for the tail while it runs
    // While a run is going: its groups are groups_[run_begin_, end); groups below run_group_ have
    // not run yet, nor the calls after run_call_ of the group at run_group_. New calls and split
    // halves wait in incoming_ so that groups_ does not move under the run.
    bool running_ = false;
    bool cleared_in_run_ = false;
    bool has_dead_ = false;      // the run's tail or incoming_ may hold cancelled or finished calls
    bool run_unsorted_ = false;  // the run's re-armed groups are not in order
    std::size_t run_begin_ = 0;
    std::size_t run_group_ = 0;
    std::size_t run_call_ = 0;
    std::vector<Group> incoming_;
    std::vector<Group> merged_;             // scratch for the merge
    std::vector<Cut> cuts_;                 // scratch for one group's run
    std::vector<std::vector<Call>> spare_;  // emptied groups' storage
    std::uint64_t next_sequence_ = 0;
    std::uint64_t changes_ = 0;  // moved by every schedule, cancel_all and clear
    // Only the engine's own queue runs calls in batches: releasing a component cancels its calls
    // there, so a batch stops before it reaches a target that a call released (or freed).
    bool batching_ = false;
    // The batch: its group, its targets resolved before it starts (null: gone) and its sequence end.
    Group* batch_group_ = nullptr;
    std::vector<GameComponent*> targets_;
    std::size_t batch_size_ = 0;  // of targets_
    std::uint64_t batch_end_ = 0;
};

template <class C>
bool DelayedCalls::take(Call& c, C* target, bool repeats, std::uint64_t& end) {
    if (c.cancelled) {
        has_dead_ = true;
        return false;
    }
    if (!target || target->destroyed()) {
        c.cancelled = true;
        has_dead_ = true;
        return false;
    }
    if (repeats) {
        // Counted in `end` and only stored to next_sequence_, so that no call waits on the last
        // one's store; next_sequence_ moves past `end` only if the call schedules.
        next_sequence_ = ++end;
    } else {
        c.cancelled = true;
        has_dead_ = true;
    }
    return true;
}

template <auto Invoke, class C>
void DelayedCalls::run_batch() {
    Group& g = *batch_group_;
    const bool repeats = g.period >= 0.0f;
    const std::uint64_t changes = changes_;
    std::uint64_t end = batch_end_;
    const std::size_t begin = run_call_;
    for (std::size_t i = 0, n = batch_size_; i < n; ++i) {
        run_call_ = begin + i;
        Call& c = g.calls[begin + i];
        C* target = targets_[i];
        if (!take(c, target, repeats, end)) continue;
        Invoke(*target);
        if (changes_ != changes) break;
    }
    batch_end_ = end;
}

class RoutineRunner {
  public:
    RoutineRunner() = default;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner() { clear(); }

    // Runs `routine` at once up to its first wait, then keeps it if it is not finished.
    void start(ComponentHandle owner, Routine routine, const Time& time);
    void stop_all(ComponentHandle owner);
    // Resumes every routine whose wait is over; routines started meanwhile wait for later frames.
    void run(World& world, const Time& time) {
        if (!entries_.empty()) run_now(world, time);
    }
    std::size_t running() const;
    std::size_t running(ComponentHandle owner) const;
    void clear();

  private:
    struct Entry {
        ComponentHandle owner;
        Routine::Handle handle;
        WaitKind wait;
        double until;
        std::uint64_t frame;
    };
    // Reads the wait the routine just suspended on; returns false if it finished.
    static bool arm(Entry& e, const Time& time);
    void run_now(World& world, const Time& time);

    std::vector<Entry> entries_;
    bool running_ = false;
};

}  // namespace td
