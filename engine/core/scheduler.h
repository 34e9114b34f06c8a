// DelayedCall scheduler and routine runner. Both hold component handles, never pointers, and
// count game time, so they stand still while the time scale is 0.
#pragma once

#include <coroutine>
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace td {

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
};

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
