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

// Calls are kept in one vector sorted latest first, so the calls due this frame are its tail. A
// frame runs that tail in place, earliest first: a repeat gets its next due time and sequence
// number where it stands, a call that is done is marked dead. Afterwards the dead are dropped (if
// the run saw any), the tail is sorted (only if the run saw a new due time fall) and merged back
// (only if its new times reach past the rest). Many repeats due together thus cost one pass and no
// copies. tests/engine/core/scheduler_test.cpp pins this against a plain sorted list.
class DelayedCalls {
  public:
    void schedule(ComponentHandle owner, const OpInfo& op, double due, float period);
    void cancel_all(ComponentHandle owner);
    bool has_any(ComponentHandle owner) const;
    // Runs every call due by `now`, in due order (ties in scheduling order). Calls scheduled
    // while this runs wait for the next frame. Inline up to the one compare most frames end at.
    void run_due(World& world, double now) {
        if (!running_ && !queue_.empty() && queue_.back().due <= now) run_due_now(world, now);
    }
    std::size_t pending() const;
    void clear();
    void reserve(std::size_t n) {
        queue_.reserve(n);
        incoming_.reserve(n);
        merged_.reserve(n);
    }

  private:
    struct Entry {
        double due;
        std::uint64_t sequence;
        ComponentHandle owner;
        const OpInfo* op;
        float period;    // < 0: once
        bool cancelled;  // also: done, or its component is gone
    };
    // Orders latest first: the earliest call is at the back.
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    void insert(const Entry& e);
    void run_due_now(World& world, double now);
    // Puts the tail run since run_begin_ back in order and takes in what was scheduled meanwhile.
    void settle_after_run();

    std::vector<Entry> queue_;  // sorted by Later, except for the tail while it runs
    // While a run is going: its calls are queue_[run_begin_, end); those below run_next_ have not
    // run yet. New calls wait in incoming_ so that queue_ does not move under the run.
    bool running_ = false;
    bool cleared_in_run_ = false;
    bool has_dead_ = false;      // the run's tail may hold cancelled or finished calls
    bool run_unsorted_ = false;  // the run's re-armed calls are not in order
    std::size_t run_begin_ = 0;
    std::size_t run_next_ = 0;
    std::vector<Entry> incoming_;
    std::vector<Entry> merged_;  // scratch for the merge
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
