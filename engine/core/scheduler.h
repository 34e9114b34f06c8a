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

class DelayedCalls {
  public:
    void schedule(ComponentHandle owner, const OpInfo& op, double due, float period);
    void cancel_all(ComponentHandle owner);
    bool has_any(ComponentHandle owner) const;
    // Runs every call due by `now`, in due order (ties in scheduling order). Calls scheduled
    // while this runs wait for the next frame.
    void run_due(World& world, double now);
    std::size_t pending() const;
    void clear() { heap_.clear(); }
    void reserve(std::size_t n) { heap_.reserve(n); }

  private:
    struct Entry {
        double due;
        std::uint64_t sequence;
        ComponentHandle owner;
        const OpInfo* op;
        float period;  // < 0: once
        bool cancelled;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    // Restores the heap after the top entry's due time grew.
    void sift_down_top();
    std::vector<Entry> heap_;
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
