// The delayed-call queue runs each frame's due calls in place. This pins it against a plain list
// that sorts and copies everything: seeded random calls that schedule, repeat and cancel calls
// (with many ties in due time) must run in the same order, frame after frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scheduler.h"
#include "engine/math/random.h"
#include "engine/runtime/engine.h"

namespace td::test {
namespace {

// Runs one seeded script twice, once on PlainCalls and once on DelayedCalls, and compares the two
// logs. run_script is a template over the queue, so both must offer schedule, cancel_all, has_any,
// run_due and pending. A due call invokes an op on a SchedulerActor, which goes through the global
// script pointer to Script::act, and that calls back into the queue while it is still running. The
// random draws are made in call order, so one call out of place changes what follows it.
constexpr int kActors = 6;

// The plain form: every call in one list; a run snapshots the due ones in (due, sequence) order
// and re-arms a repeat as a new entry.
class PlainCalls {
  public:
    void schedule(ComponentHandle owner, const OpInfo& op, double due, float period) {
        // The sequence number breaks ties: of two calls due at the same time, the one scheduled
        // first runs first.
        entries_.push_back({{due, next_sequence_++}, owner, &op, period, true});
    }
    void cancel_all(ComponentHandle owner) {
        // Entries are only marked dead, not erased, because run_due may be going through indices
        // into this list when an op cancels.
        for (auto& e : entries_)
            if (e.owner == owner) e.live = false;
    }
    bool has_any(ComponentHandle owner) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.live && e.owner == owner; });
    }
    std::size_t pending() const {
        return static_cast<std::size_t>(
            std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live; }));
    }
    void run_due(World& world, double now) {
        std::vector<std::size_t> due;
        // The due calls are picked before any runs. A call scheduled by an op during this run is
        // not among them, so even with a delay of 0 it waits for the next frame.
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live && entries_[i].when.first <= now) due.push_back(i);
        std::sort(due.begin(), due.end(),
                  [&](std::size_t a, std::size_t b) { return entries_[a].when < entries_[b].when; });
        for (const std::size_t i : due) {
            // An earlier call in this same run may have cancelled this one.
            if (!entries_[i].live) continue;
            // Cleared before the op runs, so has_any called from inside a one-shot does not count
            // the call being run.
            entries_[i].live = false;
            // A copy, because the push_back below and any schedule made by the op can reallocate
            // the list.
            const Entry e = entries_[i];
            GameComponent* target = world.resolve(e.owner);
            // A call whose owner no longer resolves is dropped, and its repeat ends with it.
            if (!target) continue;
            // A negative period means a one-shot. A repeat is re-armed before its op runs, so the
            // op can see or cancel it. The next due time counts from the old due time, not from
            // now: a call due at 0 with period 0.05f runs in frame 1 and is next due just above
            // 0.05, which is frame 4. The floor of 1e-4 moves a zero period forward too.
            if (e.period >= 0.0f)
                entries_.push_back({{e.when.first + std::max(e.period, 1e-4f), next_sequence_++},
                                    e.owner,
                                    e.op,
                                    e.period,
                                    true});
            e.op->invoke(*target, Arg::none());
        }
    }

  private:
    struct Entry {
        std::pair<double, std::uint64_t> when;  // due time, then scheduling order
        ComponentHandle owner;
        const OpInfo* op;
        float period;
        bool live;
    };
    std::vector<Entry> entries_;
    std::uint64_t next_sequence_ = 0;
};

class SchedulerActor;

// What the calls do, against whichever queue is under test.
struct Script {
    Random random{0};
    std::vector<std::string> log;
    std::vector<SchedulerActor*> actors;
    double now = 0.0;
    int scheduled = 0;
    // The queue under test, reached through these.
    std::function<void(ComponentHandle, const OpInfo&, double, float)> schedule;
    std::function<void(ComponentHandle)> cancel_all;
    std::function<bool(ComponentHandle)> has_any;

    void act(int who);
};
// Set only while run_script is running; the ops take no argument, so they find the script here.
Script* script = nullptr;

class SchedulerActor : public GameComponent {
  public:
    int id = 0;
    static void describe(ClassBuilder<SchedulerActor>& c) {
        c.op("act", &SchedulerActor::act);
        c.op("other", &SchedulerActor::other);
    }
    void act() { script->act(id); }
    void other() { script->log.push_back("other " + std::to_string(id)); }
};

const OpInfo& op_named(const char* name) {
    // Both lookups are dereferenced unchecked, so the class must be registered and the name must
    // be one that describe adds.
    return *ClassRegistry::global().find<SchedulerActor>()->find_op(NameId::find(name));
}

void Script::act(int who) {
    log.push_back("act " + std::to_string(who));
    // The five draws are made on every call, whichever branch follows, so each act uses up the
    // same amount of the random stream.
    const int roll = static_cast<int>(random.next_u32() % 100);
    SchedulerActor& target = *actors[random.next_u32() % actors.size()];
    static constexpr float kDelays[] = {0.0f, 0.05f, 0.1f};
    const float delay = kDelays[random.next_u32() % 3];
    const float period = kDelays[random.next_u32() % 3];
    const OpInfo& op = op_named(random.next_u32() % 4 == 0 ? "other" : "act");
    // Once 400 calls are scheduled, rolls below 62 fall through to the cancel branch, so about two
    // thirds of the acts then cancel.
    if (roll < 50 && scheduled < 400) {
        schedule(target.handle(), op, now + delay, -1.0f);
        ++scheduled;
    } else if (roll < 62 && scheduled < 400) {
        schedule(target.handle(), op, now + delay, period);
        ++scheduled;
    } else if (roll < 66) {
        cancel_all(target.handle());
        log.push_back("cancel " + std::to_string(target.id));
    } else {
        log.push_back(has_any(target.handle()) ? "has" : "none");
    }
}

template <class Queue>
std::vector<std::string> run_script(World& world, const std::vector<SchedulerActor*>& actors,
                                    std::uint64_t seed) {
    Queue queue;
    Script s;
    s.random = Random(seed);
    s.actors = actors;
    s.schedule = [&](ComponentHandle h, const OpInfo& op, double due, float period) {
        queue.schedule(h, op, due, period);
    };
    s.cancel_all = [&](ComponentHandle h) { queue.cancel_all(h); };
    s.has_any = [&](ComponentHandle h) { return queue.has_any(h); };
    script = &s;
    // A few repeats that tie exactly, as components started together schedule them.
    for (SchedulerActor* a : actors) queue.schedule(a->handle(), op_named("act"), 0.0, 0.05f);
    // Due at 0 like the repeats above but scheduled last, so it must run after all six of them.
    queue.schedule(actors[0]->handle(), op_named("other"), 0.0, 0.05f);
    for (int frame = 1; frame <= 240; ++frame) {
        s.now = frame / 60.0;
        queue.run_due(world, s.now);
        // The count is logged too, so a queue that runs calls in the right order but keeps a wrong
        // total still fails.
        s.log.push_back("pending " + std::to_string(queue.pending()));
    }
    // The script and the queue are locals, so the pointer must not outlive this call.
    script = nullptr;
    return s.log;
}

TEST(DelayedCallQueue, RunsInTheSameOrderAsAPlainSortedList) {
    ClassRegistry::global().add<SchedulerActor>("SchedulerActor");
    Engine engine;
    std::vector<SchedulerActor*> actors;
    for (int i = 0; i < kActors; ++i) {
        auto& a = engine.world().create_object("actor" + std::to_string(i)).add_component<SchedulerActor>();
        a.id = i;
        actors.push_back(&a);
    }
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const auto plain = run_script<PlainCalls>(engine.world(), actors, seed);
        const auto queued = run_script<DelayedCalls>(engine.world(), actors, seed);
        // 240 of the lines are the pending counts; the rest must come from calls that really ran.
        ASSERT_GT(plain.size(), 1000u) << "seed " << seed;
        ASSERT_EQ(queued, plain) << "seed " << seed;
    }
}

}  // namespace
}  // namespace td::test
