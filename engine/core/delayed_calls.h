// The DelayedCall queue: component operations run by name after a delay, once or repeating. It holds
// component handles, never pointers, and counts game time, so it stands still at time scale 0.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/handle.h"

namespace td {

struct OpInfo;
class World;

// One queue sorted by due time, ties in scheduling order, latest first, so the calls due this frame
// are its tail. A frame takes that tail off at once and runs it, earliest first. A repeat is
// re-armed with a new sequence number just before it runs, so that a call that cancels its own
// component's calls also cancels its next repeat. Calls scheduled or re-armed during the run wait
// beside the queue and are merged in, in one pass, when it ends: each call runs at most once a
// frame. Cancelled calls stay queued, marked, and are dropped when they come due, as are calls
// whose component is gone. Steady frames allocate nothing once the vectors have grown.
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
    // Calls still to come; during a run, the due calls it has not reached yet no longer count.
    std::size_t pending() const;
    void clear();
    void reserve(std::size_t n);

  private:
    struct Call {
        double due;
        std::uint64_t sequence;
        ComponentHandle owner;
        const OpInfo* op;
        float period;  // < 0: once
        bool cancelled;
    };
    // Latest first: the earliest call is at the back.
    struct Later {
        bool operator()(const Call& a, const Call& b) const {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };
    void run_due_now(World& world, double now);

    std::vector<Call> queue_;     // sorted by Later
    std::vector<Call> due_;       // the run in progress, earliest first
    std::size_t next_due_ = 0;    // the next of them to run
    std::vector<Call> incoming_;  // scheduled or re-armed during the run
    std::vector<Call> merged_;    // scratch for the merge
    bool running_ = false;
    std::uint64_t next_sequence_ = 0;
};

}  // namespace td
