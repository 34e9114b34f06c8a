// Test fixtures for the object model: a component that writes every hook it receives into a log.
#pragma once

#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/runtime/engine.h"

namespace td::test {

// Collects one string per call so that a test can read back which hooks ran, for which probe and
// in what order. Each hook and op on a probe ends in note, which joins the probe's label and the
// event, so a ping on label "a" becomes "a.ping". The probes share one static log pointer, so
// their entries interleave in call order.
struct HookLog {
    std::vector<std::string> entries;
    void add(const std::string& who, const std::string& what) { entries.push_back(who + "." + what); }
    void clear() { entries.clear(); }
};

class Probe : public GameComponent {
  public:
    static HookLog* log;
    std::string label = "probe";
    int pings = 0;
    int last_int = 0;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("label", &Probe::label);
        c.field("pings", &Probe::pings);
        c.template op<&Probe::ping>("ping");
        c.template op<&Probe::take>("take");
        c.template op<&Probe::tick>("tick");
        c.template op<&Probe::blink>("blink");
    }

    void ping() {
        ++pings;
        note("ping");
    }
    void take(int v) {
        last_int = v;
        note("take");
    }
    void tick() { note("tick"); }
    Routine blink();

    void on_load() override { note("load"); }
    void on_enable() override { note("enable"); }
    void on_start() override { note("start"); }
    void update() override { note("update"); }
    void late_update() override { note("late"); }
    void physics_step() override { note("physics"); }
    void on_gui() override { note("gui"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }

    void note(const std::string& what) {
        // Without a log the event is dropped, but pings and last_int still change.
        if (log) log->add(label, what);
    }
};

inline Routine Probe::blink() {
    // Each note marks one resume point, so the entries show how far the routine got.
    note("blink0");
    co_await next_frame();
    note("blink1");
    co_await seconds(0.5f);
    note("blink2");
}

inline void register_probe() {
    ClassRegistry::global().add<Probe>("Probe");
}

}  // namespace td::test
