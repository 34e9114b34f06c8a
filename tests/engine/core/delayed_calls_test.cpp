// The delayed-call queue against a plain list that sorts and copies everything: seeded random calls
// that schedule, repeat and cancel calls (with many ties in due time, and repeats that re-arm onto
// the times of calls scheduled meanwhile), destroy their targets and clear the queue must run in
// the same order, frame after frame. The same scripts run on the engine's own queue, where
// releasing a component cancels its calls, with more actors started together.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/delayed_calls.h"
#include "engine/core/reflection.h"
#include "engine/math/random.h"
#include "engine/runtime/engine.h"

namespace td::test {
namespace {

constexpr int kActors = 6;

// The plain form: every call in one list; a run snapshots the due ones in (due, sequence) order
// and re-arms a repeat as a new entry.
class PlainCalls {
  public:
    void schedule(ComponentHandle owner, const OpInfo& op, double due, float period) {
        entries_.push_back({{due, next_sequence_++}, owner, &op, period, true});
    }
    void cancel_all(ComponentHandle owner) {
        for (auto& e : entries_)
            if (e.owner == owner) e.live = false;
    }
    void clear() {
        for (auto& e : entries_) e.live = false;
    }
    bool has_any(ComponentHandle owner) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.live && e.owner == owner; });
    }
    // The calls of a run in progress that have not run yet are no longer pending.
    std::size_t pending() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live &&
                std::find(due_.begin() + static_cast<std::ptrdiff_t>(next_due_), due_.end(), i) == due_.end())
                ++n;
        return n;
    }
    void run_due(World& world, double now) {
        due_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live && entries_[i].when.first <= now) due_.push_back(i);
        std::sort(due_.begin(), due_.end(),
                  [&](std::size_t a, std::size_t b) { return entries_[a].when < entries_[b].when; });
        const std::vector<std::size_t> due = due_;
        for (next_due_ = 0; next_due_ < due.size();) {
            const std::size_t i = due[next_due_++];
            if (!entries_[i].live) continue;
            entries_[i].live = false;
            const Entry e = entries_[i];
            GameComponent* target = world.resolve(e.owner);
            if (!target) continue;
            if (e.period >= 0.0f)
                entries_.push_back({{e.when.first + std::max(e.period, 1e-4f), next_sequence_++},
                                    e.owner,
                                    e.op,
                                    e.period,
                                    true});
            e.op->invoke(*target, Arg::none());
        }
        due_.clear();
        next_due_ = 0;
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
    std::vector<std::size_t> due_;  // the run in progress, by index; those from next_due_ on wait
    std::size_t next_due_ = 0;
    std::uint64_t next_sequence_ = 0;
};

class SchedulerActor;

// What the calls do, against whichever queue is under test.
struct Script {
    Random random{0};
    std::vector<std::string> log;
    std::vector<SchedulerActor*> actors;
    double now = 0.0;
    int dyadic = 0;            // 1: time runs in steps of 1/64 s
    bool with_arg_op = false;  // also schedules an operation that takes an argument
    int scheduled = 0;
    // The queue under test, reached through these.
    std::function<void(ComponentHandle, const OpInfo&, double, float)> schedule;
    std::function<void(ComponentHandle)> cancel_all;
    std::function<bool(ComponentHandle)> has_any;
    std::function<void()> clear;
    std::function<std::size_t()> pending;
    std::function<void(SchedulerActor&)> destroy;
    int destroyed = 0;
    // Things a call did to actors after itself, which come due after it in the same run.
    int later_destroys = 0, later_cancels = 0, clears = 0;

    void act(int who);
};
Script* script = nullptr;

class SchedulerActor : public GameComponent {
  public:
    int id = 0;
    static void describe(ClassBuilder<SchedulerActor>& c) {
        c.op<&SchedulerActor::act>("act");
        c.op<&SchedulerActor::other>("other");
        c.op<&SchedulerActor::count>("count");
    }
    void act() { script->act(id); }
    void other() { script->log.push_back("other " + std::to_string(id)); }
    void count(int n) { script->log.push_back("count " + std::to_string(id) + " " + std::to_string(n)); }
};

const OpInfo& op_named(const char* name) {
    return *ClassRegistry::global().find<SchedulerActor>()->find_op(NameId::find(name));
}

void Script::act(int who) {
    log.push_back("act " + std::to_string(who));
    const int roll = static_cast<int>(random.next_u32() % 100);
    SchedulerActor& target = *actors[random.next_u32() % actors.size()];
    // In steps of 1/64 s every sum is exact, so a call scheduled from a repeat often ties with
    // the repeat's next run and only the sequence orders them; steps of 1/60 s almost never tie.
    static constexpr float kDelays[2][3] = {{0.0f, 0.05f, 0.1f}, {0.0f, 4 / 64.0f, 8 / 64.0f}};
    // Periods that fall out of step with each other, so re-armed repeats change places.
    static constexpr float kPeriods[2][4] = {{0.0f, 0.05f, 0.1f, 1.0f / 30.0f},
                                             {0.0f, 4 / 64.0f, 8 / 64.0f, 3 / 64.0f}};
    const float delay = kDelays[dyadic][random.next_u32() % 3];
    const float period = kPeriods[dyadic][random.next_u32() % 4];
    const std::uint32_t pick = random.next_u32() % 4;
    const OpInfo& op = op_named(pick == 0 ? "other" : pick == 1 && with_arg_op ? "count" : "act");
    if (roll < 50 && scheduled < 400) {
        schedule(target.handle(), op, now + delay, -1.0f);
        ++scheduled;
    } else if (roll < 62 && scheduled < 400) {
        schedule(target.handle(), op, now + delay, period);
        ++scheduled;
    } else if (roll < 66) {
        cancel_all(target.handle());
        log.push_back("cancel " + std::to_string(target.id));
        later_cancels += target.id > who ? 1 : 0;
    } else if (roll < 67 && destroyed < 2 && !target.destroyed()) {
        // Its calls stay queued and must be dropped when they come due.
        destroy(target);
        ++destroyed;
        log.push_back("destroy " + std::to_string(target.id));
        later_destroys += target.id > who ? 1 : 0;
    } else if (roll < 68 && now > 3.0 && random.next_u32() % 4 == 0) {
        // Late, so that the script has run long before it empties the queue.
        clear();
        log.push_back("clear");
        ++clears;
    } else if (roll < 72) {
        log.push_back("pending " + std::to_string(pending()));
    } else {
        log.push_back(has_any(target.handle()) ? "has" : "none");
    }
}

struct ScriptSetup {
    int actors = kActors;
    // Runs DelayedCalls as the engine's own queue, where releasing a component cancels its calls;
    // the plain list then cancels them too.
    bool engine_queue = false;
    bool with_arg_op = false;
};

struct Counts {
    int later_destroys = 0, later_cancels = 0, clears = 0;
};

template <class Queue>
std::vector<std::string> run_script(std::uint64_t seed, const ScriptSetup& setup = {},
                                    Counts* counts = nullptr) {
    // A world of its own, since scripts destroy actors.
    Engine engine;
    std::vector<SchedulerActor*> actors;
    for (int i = 0; i < setup.actors; ++i) {
        auto& a = engine.world().create_object("actor" + std::to_string(i)).add_component<SchedulerActor>();
        a.id = i;
        actors.push_back(&a);
    }
    World& world = engine.world();
    Queue own;
    Queue& queue = [&]() -> Queue& {
        if constexpr (std::is_same_v<Queue, DelayedCalls>)
            if (setup.engine_queue) return engine.delayed_calls();
        return own;
    }();
    Script s;
    s.random = Random(seed);
    s.dyadic = static_cast<int>(seed % 2);
    s.with_arg_op = setup.with_arg_op;
    s.actors = actors;
    s.schedule = [&](ComponentHandle h, const OpInfo& op, double due, float period) {
        queue.schedule(h, op, due, period);
    };
    s.cancel_all = [&](ComponentHandle h) { queue.cancel_all(h); };
    s.has_any = [&](ComponentHandle h) { return queue.has_any(h); };
    s.clear = [&] { queue.clear(); };
    s.pending = [&] { return queue.pending(); };
    s.destroy = [&](SchedulerActor& a) {
        if constexpr (std::is_same_v<Queue, PlainCalls>)
            if (setup.engine_queue) queue.cancel_all(a.handle());
        world.destroy_immediate(a.object());
    };
    script = &s;
    // Repeats that tie exactly, as components started together schedule them.
    for (const float period :
         {s.dyadic ? 4 / 64.0f : 0.05f, s.dyadic ? 8 / 64.0f : 0.1f, s.dyadic ? 3 / 64.0f : 1.0f / 30.0f})
        for (SchedulerActor* a : actors) queue.schedule(a->handle(), op_named("act"), 0.0, period);
    queue.schedule(actors[0]->handle(), op_named("other"), 0.0, 0.05f);
    for (int frame = 1; frame <= 240; ++frame) {
        s.now = s.dyadic ? frame / 64.0 : frame / 60.0;
        queue.run_due(world, s.now);
        s.log.push_back("pending " + std::to_string(queue.pending()));
    }
    script = nullptr;
    if (counts) *counts = {s.later_destroys, s.later_cancels, s.clears};
    return s.log;
}

TEST(DelayedCallQueue, RunsInTheSameOrderAsAPlainSortedList) {
    ClassRegistry::global().add<SchedulerActor>("SchedulerActor");
    int clears = 0, destroys = 0;
    std::size_t total = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        const auto plain = run_script<PlainCalls>(seed);
        const auto queued = run_script<DelayedCalls>(seed);
        ASSERT_GT(plain.size(), 300u) << "seed " << seed;
        total += plain.size();
        ASSERT_EQ(queued, plain) << "seed " << seed;
        clears += static_cast<int>(std::count(plain.begin(), plain.end(), "clear"));
        destroys += static_cast<int>(std::count_if(
            plain.begin(), plain.end(), [](const std::string& l) { return l.starts_with("destroy"); }));
    }
    // The scripts run long and reach the rare paths.
    EXPECT_GT(total, 40u * 1000u);
    EXPECT_GT(clears, 0);
    EXPECT_GT(destroys, 5);
}

// The engine's own queue: twelve actors started together make runs of twelve calls of one
// operation due at once; their calls schedule, cancel, destroy actors later in the same run and
// clear the queue. The order must stay that of the plain list.
TEST(DelayedCallQueue, EngineQueueRunsInTheSameOrderAsAPlainSortedList) {
    ClassRegistry::global().add<SchedulerActor>("SchedulerActor");
    Counts total;
    int counted = 0;
    for (const bool with_arg_op : {false, true}) {
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            const ScriptSetup setup{12, true, with_arg_op};
            Counts counts;
            const auto plain = run_script<PlainCalls>(seed, setup);
            const auto queued = run_script<DelayedCalls>(seed, setup, &counts);
            ASSERT_GT(plain.size(), 300u) << "seed " << seed;
            ASSERT_EQ(queued, plain) << "seed " << seed << (with_arg_op ? " with the argument op" : "");
            total.later_destroys += counts.later_destroys;
            total.later_cancels += counts.later_cancels;
            total.clears += counts.clears;
            // A delayed call passes the operation no argument.
            for (const std::string& line : queued)
                if (line.starts_with("count ")) {
                    EXPECT_TRUE(line.ends_with(" 0")) << line;
                    ++counted;
                }
        }
    }
    EXPECT_GT(total.later_destroys, 5);
    EXPECT_GT(total.later_cancels, 50);
    EXPECT_GT(total.clears, 0);
    EXPECT_GT(counted, 100);
}

}  // namespace
}  // namespace td::test
