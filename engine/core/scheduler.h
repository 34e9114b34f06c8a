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

// Calls are kept sorted, latest first, so the calls due this frame come off the back in order.
// A frame takes all its due calls off at once, runs them, and merges the re-armed repeats back in
// one pass: many repeats due together cost a merge, not a heap operation each.
class DelayedCalls {
  public:
    void schedule(ComponentHandle owner, const OpInfo& op, double due, float period);
    void cancel_all(ComponentHandle owner);
    bool has_any(ComponentHandle owner) const;
    // Runs every call due by `now`, in due order (ties in scheduling order). Calls scheduled
    // while this runs wait for the next frame.
    void run_due(World& world, double now);
    std::size_t pending() const;
    void clear() {
        queue_.clear();
        batch_.clear();
        rearmed_.clear();
    }
    void reserve(std::size_t n) {
        queue_.reserve(n);
        batch_.reserve(n);
        rearmed_.reserve(n);
        merged_.reserve(n);
    }

  private:
    struct Entry {
        double due;
        std::uint64_t sequence;
        ComponentHandle owner;
        const OpInfo* op;
        float period;  // < 0: once
        bool cancelled;
    };
    // Orders latest first: the earliest call is at the back.
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    void insert(const Entry& e);

    std::vector<Entry> queue_;    // sorted by Later
    std::vector<Entry> batch_;    // this frame's due calls, earliest first
    std::size_t batch_next_ = 0;  // the next of them to run
    std::vector<Entry> rearmed_;  // repeats re-armed during this frame's run
    std::vector<Entry> merged_;   // scratch for the merge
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
    void run(World& world, const Time& time);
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

    std::vector<Entry> entries_;
    bool running_ = false;
};

}  // namespace td
