// The scenario steps and checks that reach the engine's services: buttons, sliders, touches, the
// back key, the device clock, the ad settings, and checks on texts, the audio and ad logs and the
// opened addresses.
//
//   {"press": "Canvas/Pause/Resume"}        also "down" and "up" (pointer down / up)
//   {"slider": {"Canvas/GamePlay/Throttle": 0.8}}
//   {"touch": {"tap": [x, y]}}               or {"begin": [x, y], "finger": 1}, {"move": [x, y], "finger":
//   1},
//                                            {"end": true, "finger": 1}, {"hold": [x, y], "finger": 1},
//                                            {"drag": {"from": [x, y], "to": [x, y], "frames": n}, "finger":
//                                            1}
//   {"back": true}                           the back key goes down in the next frame
//   {"store": {"key": int or string}}        writes keys (a value null deletes nothing: not allowed)
//   {"clock": "2026-12-23T10:00:00"}         or {"clock": {"advance": seconds}}
//   {"ads": {"rewarded_ready": bool, "interstitial_loads": bool, "banner_loads": bool}}
// Checks:
//   "text": {"object name": "text"}          the Text on that object
//   "audio": ["clip", ...]                    each clip played since the previous audio check
//   "no_audio": ["clip", ...]                 none of these played since the previous audio check
//   "ads": ["call", ...]                      each ad call made since the previous ad check
//   "opened": ["https://...", ...]            each address opened so far
#include "harness/scenario_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/services/date_time.h"
#include "engine/services/device.h"
#include "engine/services/local_ads.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "harness/scenario.h"

namespace touchdown {

using nlohmann::json;

namespace {

// Handles the steps that act on the engine's input, buttons, sliders, clock, store and ad
// services, and compiles the checks on texts, opened addresses and the audio and ad logs. A
// handler validates its JSON, finds its service or component and acts at once; those that feed
// scripted input also run the frames in which it takes effect. Malformed JSON and absent services
// throw ScenarioError, while a button that is missing or cannot be pressed is a failed check.
// Checks are closures over copied names that read the engine again at each evaluation, and the log
// checks use cursors held by the run.
std::string shown(const json& v) {
    return v.dump();
}

// A number a float holds: larger ones would turn into infinities on the way in.
bool fits_float(const json& v) {
    return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

td::Vec2 point(const json& v, const char* what) {
    if (!v.is_array() || v.size() != 2 || !fits_float(v[0]) || !fits_float(v[1]))
        throw ScenarioError(std::string(what) + ": expected a screen point [x, y], got " + shown(v));
    return {v[0].get<float>(), v[1].get<float>()};
}

// Throws instead of returning null, so the callers can use the reference directly; an engine whose
// Input reads from another kind of source is refused here too.
td::ScriptedInput& scripted(const ScenarioRun& run) {
    auto* input = run.engine().system<td::Input>();
    auto* source = input ? input->source_as<td::ScriptedInput>() : nullptr;
    if (!source) throw ScenarioError("this engine has no scripted input");
    return *source;
}

// For steps that cannot go on without their object: a missing one throws and makes the scenario a
// bad one, unlike press_kind, which reports it as a failed check.
td::SceneObject& object_named(ScenarioRun& run, const json& v) {
    if (!v.is_string()) throw ScenarioError("expected an object name, got " + shown(v));
    auto name = ObjectName::parse(run, v.get<std::string>());
    td::SceneObject* o = name.find(run);
    if (!o) throw ScenarioError("no object \"" + name.text() + "\"");
    return *o;
}

// Button presses: a press of a button that is not active in the hierarchy is a failed check, not
// a bad scenario, since the scene decides what is shown.
void press_kind(ScenarioRun& run, const json& v, td::ButtonEvent event) {
    if (!v.is_string()) throw ScenarioError("expected an object name, got " + shown(v));
    auto name = ObjectName::parse(run, v.get<std::string>());
    // Counted once the name has parsed and before the lookup, so a missing object, a missing
    // Button and a refused press each count as one check with one failure.
    run.count_check();
    td::SceneObject* o = name.find(run);
    td::Button* b = o ? o->get_component<td::Button>() : nullptr;
    if (!b) {
        run.fail("a button at \"" + name.text() + "\"", o ? "an object without a Button" : "no such object");
        return;
    }
    bool ran = false;
    switch (event) {
        case td::ButtonEvent::Click:
            ran = b->press();
            break;
        case td::ButtonEvent::PointerDown:
            ran = b->pointer_down();
            break;
        case td::ButtonEvent::PointerUp:
            ran = b->pointer_up();
            break;
    }
    if (!ran) run.fail("button \"" + name.text() + "\" pressable", "inactive, disabled or not interactable");
}

void step_slider(ScenarioRun& run, const json& v, const json&) {
    if (!v.is_object()) throw ScenarioError("expected {\"object name\": value}");
    // nlohmann::json iterates an object in key order, not in the order of the script, so several
    // sliders are set alphabetically. Those already set keep their new value when a later entry
    // throws. No frame runs here.
    for (auto& [name, value] : v.items()) {
        if (!fits_float(value)) throw ScenarioError("slider \"" + name + "\": expected a number");
        auto* s = object_named(run, json(name)).get_component<td::Slider>();
        if (!s) throw ScenarioError("object \"" + name + "\" has no Slider");
        s->set_value(value.get<float>());
    }
}

void step_touch(ScenarioRun& run, const json& v, const json& step) {
    auto& in = scripted(run);
    int finger = 0;
    if (auto it = step.find("finger"); it != step.end()) {
        // Checked as 64 bits before the narrowing to int below, so an id too large for an int is
        // refused instead of wrapping to a valid one.
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0 ||
            it->get<std::int64_t>() > td::InputState::kMaxFingerId)
            throw ScenarioError("\"finger\" must be a finger id from 0 to " +
                                std::to_string(td::InputState::kMaxFingerId) + ", got " + shown(*it));
        finger = it->get<int>();
    }
    // One action per step: the members of a JSON object carry no order, so two actions would leave
    // it open which comes first.
    if (!v.is_object() || v.size() != 1)
        throw ScenarioError("expected one of tap, begin, move, end, hold, drag");
    // Copied out: the items() range is a temporary, and so is what its iterator yields.
    const std::string kind = v.begin().key();
    const json& arg = v.begin().value();
    try {
        if (kind == "tap") {
            // The action is handed over first and the frames run after, here and in the branches
            // below; without a frame the game would not get to see it. A tap is not given the
            // finger id and runs two frames, where begin, move, end and hold run one.
            in.tap(point(arg, "tap"));
            run.run_frames(2);
        } else if (kind == "begin") {
            in.touch_begin(finger, point(arg, "begin"));
            run.run_frames(1);
        } else if (kind == "move") {
            in.touch_move(finger, point(arg, "move"));
            run.run_frames(1);
        } else if (kind == "end") {
            in.touch_end(finger);
            run.run_frames(1);
        } else if (kind == "hold") {
            in.hold(finger, point(arg, "hold"));
            run.run_frames(1);
        } else if (kind == "drag") {
            if (!arg.is_object() || !arg.contains("from") || !arg.contains("to"))
                throw ScenarioError("drag: expected {from, to, frames}, got " + shown(arg));
            const td::Vec2 from = point(arg["from"], "drag from"), to = point(arg["to"], "drag to");
            const json count = arg.value("frames", json(10));
            if (!count.is_number_integer() || count.get<std::int64_t>() < 1 ||
                count.get<std::int64_t>() > std::numeric_limits<int>::max())
                throw ScenarioError("drag: frames must be a whole number from 1 to " +
                                    std::to_string(std::numeric_limits<int>::max()) + ", got " +
                                    shown(count));
            const int frames = count.get<int>();
            in.touch_begin(finger, from);
            run.run_frames(1);
            // Starts at 1 because the touch already began at from, and ends with t exactly 1. With
            // frames 4, a drag from [0, 0] to [100, 0] moves to x = 25, 50, 75 and 100; with the
            // begin and end frames it takes 6 frames in all.
            for (int i = 1; i <= frames; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(frames);
                in.touch_move(finger, from + (to - from) * t);
                run.run_frames(1);
            }
            in.touch_end(finger);
            run.run_frames(1);
        } else {
            throw ScenarioError("unknown touch \"" + kind + "\" (known: tap, begin, move, end, hold, drag)");
        }
    } catch (const std::logic_error& e) {
        if (dynamic_cast<const ScenarioError*>(&e)) throw;
        // A std::logic_error raised while feeding the input is passed on as a ScenarioError, so it
        // is reported as a fault of the script.
        throw ScenarioError(std::string("touch: ") + e.what());
    }
}

void step_back(ScenarioRun& run, const json& v, const json&) {
    if (v != json(true)) throw ScenarioError("expected {\"back\": true}");
    scripted(run).press_back();
    run.run_frames(1);
}

td::Device& device(const ScenarioRun& run) {
    auto* d = run.engine().system<td::Device>();
    if (!d) throw ScenarioError("this engine has no device");
    return *d;
}

void step_store(ScenarioRun& run, const json& v, const json&) {
    if (!v.is_object()) throw ScenarioError("store: expected {key: int or string}");
    auto& store = run.engine().store();
    for (auto& [key, value] : v.items()) {
        // Integers are range-checked as 64 bits first, so 3000000000 is refused instead of
        // wrapping. A number written 2.0 is a float to the parser and is refused too. Keys written
        // before a bad entry stay written.
        if (value.is_string())
            store.set_string(key, value.get<std::string>());
        else if (value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                 value.get<std::int64_t>() <= std::numeric_limits<int>::max())
            store.set_int(key, value.get<int>());
        else
            throw ScenarioError("store \"" + key + "\": expected an int or a string, got " + shown(value));
    }
}

void step_clock(ScenarioRun& run, const json& v, const json&) {
    apply_clock(run.engine(), v);
}

void step_ads(ScenarioRun& run, const json& v, const json&) {
    apply_ads(run.engine(), v);
}

std::vector<std::string> string_list(const json& v, const char* what) {
    if (!v.is_array()) throw ScenarioError(std::string(what) + ": expected a list of names");
    std::vector<std::string> out;
    for (auto& e : v) {
        if (!e.is_string()) throw ScenarioError(std::string(what) + ": expected names, got " + shown(e));
        out.push_back(e.get<std::string>());
    }
    return out;
}

void cond_text(const ScenarioRun& run, const json& v, std::vector<Condition>& out) {
    if (!v.is_object()) throw ScenarioError("text: expected {\"object name\": \"text\"}");
    for (auto& [name, want] : v.items()) {
        if (!want.is_string()) throw ScenarioError("text \"" + name + "\": expected a string");
        auto obj = ObjectName::parse(run, name);
        Condition c;
        c.expected = "text of \"" + name + "\" is " + shown(want);
        // obj and the wanted text are captured by value because the closure outlives this loop.
        // The object is looked up again at each evaluation, so one that appears or goes away
        // between frames is noticed.
        c.holds = [obj, expected = want.get<std::string>()](const ScenarioRun& r, std::string& found) {
            td::SceneObject* o = obj.find(r);
            auto* t = o ? o->get_component<td::Text>() : nullptr;
            if (!t) {
                found = o ? "no Text there" : "no such object";
                return false;
            }
            found = json(t->text).dump();
            return t->text == expected;
        };
        out.push_back(std::move(c));
    }
}

std::string played_since(const td::AudioLog& log, std::size_t from) {
    std::string s;
    // from must not lie before log.first(), the oldest event still kept; cond_audio raises its
    // cursor before calling.
    for (std::size_t i = from; i < log.size(); ++i)
        if (!log[i].clip.empty() && log[i].kind != td::AudioEventKind::Pause &&
            log[i].kind != td::AudioEventKind::Stop)
            s += (s.empty() ? "" : ", ") + log[i].clip;
    return s.empty() ? "nothing" : s;
}

void cond_audio(const ScenarioRun& run, const json& v, std::vector<Condition>& out, bool wanted) {
    auto names = string_list(v, wanted ? "audio" : "no_audio");
    if (!run.engine().system<td::AudioSystem>()) throw ScenarioError("this engine has no audio");
    Condition c;
    c.expected =
        (wanted ? "played since the last audio check: " : "not played since the last audio check: ") +
        shown(v);
    c.holds = [names, wanted](const ScenarioRun& r, std::string& found) {
        const auto& log = r.engine().system<td::AudioSystem>()->log();
        auto& cur = r.log_cursors();
        // A cursor beyond the end means the log is shorter than when it was last read, so reading
        // starts over at 0; the next line then moves it up to the oldest event kept.
        if (cur.audio > log.size()) cur.audio = 0;
        cur.audio = std::max(cur.audio, log.first());  // older events are no longer kept
        // With wanted true each name must turn up, with false none may; the first name that breaks
        // the rule ends the check. Order and repetition are not compared: one event satisfies a
        // clip listed twice.
        for (auto& n : names) {
            bool seen = false;
            for (std::size_t i = cur.audio; i < log.size() && !seen; ++i)
                seen = log[i].clip == n && log[i].kind != td::AudioEventKind::Pause &&
                       log[i].kind != td::AudioEventKind::Stop && log[i].kind != td::AudioEventKind::Unpause;
            if (seen != wanted) {
                found = "played: " + played_since(log, cur.audio);
                return false;
            }
        }
        // Moves only when the check held: with the cursor at 3 and 7 events, indices 3 to 6 are
        // searched and the next check starts at 7. A failed check leaves it, so a wait_until keeps
        // searching the same events together with new ones. audio and no_audio share this cursor,
        // so events covered by one that held are not seen by the other after it.
        cur.audio = log.size();
        return true;
    };
    out.push_back(std::move(c));
}

void cond_ads(const ScenarioRun& run, const json& v, std::vector<Condition>& out) {
    auto calls = string_list(v, "ads");
    if (!run.engine().system<td::LocalAds>()) throw ScenarioError("this engine has no ad services");
    Condition c;
    c.expected = "ad calls since the last ad check include " + shown(v);
    // Works much as the audio check does, but with its own cursor, so audio and ad checks do not
    // use up each other's events.
    c.holds = [calls](const ScenarioRun& r, std::string& found) {
        const auto& log = r.engine().system<td::LocalAds>()->log();
        auto& cur = r.log_cursors();
        if (cur.ads > log.size()) cur.ads = 0;
        for (auto& want : calls) {
            bool seen = false;
            for (std::size_t i = cur.ads; i < log.size() && !seen; ++i) seen = log[i].what == want;
            if (!seen) {
                // Cleared first because the names are appended below, and the string may still
                // hold text from an earlier evaluation.
                found.clear();
                for (std::size_t i = cur.ads; i < log.size(); ++i)
                    found += (found.empty() ? "" : ", ") + log[i].what;
                if (found.empty()) found = "no calls";
                return false;
            }
        }
        cur.ads = log.size();
        return true;
    };
    out.push_back(std::move(c));
}

void cond_opened(const ScenarioRun& run, const json& v, std::vector<Condition>& out) {
    auto urls = string_list(v, "opened");
    // Called for its exception alone: it makes sure a device exists, which the closures below rely
    // on when they dereference it.
    device(run);
    for (auto& url : urls) {
        Condition c;
        c.expected = "opened " + url;
        c.holds = [url](const ScenarioRun& r, std::string& found) {
            // No cursor here: the whole list is searched, so an address opened in an early step
            // still satisfies a much later check.
            const auto& opened = r.engine().system<td::Device>()->opened_urls();
            for (auto& o : opened)
                if (o == url) return true;
            found = opened.empty() ? "nothing opened" : "opened: " + json(opened).dump();
            return false;
        };
        out.push_back(std::move(c));
    }
}

}  // namespace

void apply_clock(td::Engine& engine, const json& v) {
    auto* d = engine.system<td::Device>();
    if (!d) throw ScenarioError("this engine has no device");
    if (v.is_string()) {
        td::LocalDateTime t;
        const std::string s = v.get<std::string>();
        char tail = 0;
        // The seventh conversion catches trailing text: "2026-12-23T10:00:00" yields 6, the same
        // text followed by "Z" yields 7 and a date without a time 3, so only a complete match
        // passes. is_valid then judges the numbers, which sscanf limits only in width.
        if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                        &t.second, &tail) != 6 ||
            !td::is_valid(t))
            throw ScenarioError("clock: expected \"YYYY-MM-DDTHH:MM:SS\", got " + shown(v));
        try {
            d->set_clock(t);
        } catch (const std::out_of_range& e) {
            throw ScenarioError(std::string("clock: ") + e.what());
        }
    } else if (v.is_object() && v.size() == 1 && v.contains("advance") && v["advance"].is_number()) {
        try {
            d->advance_clock(v["advance"].get<double>());
        } catch (const std::out_of_range& e) {
            throw ScenarioError(std::string("clock: ") + e.what() + ", got " + shown(v));
        }
    } else {
        throw ScenarioError("clock: expected a date-time text or {\"advance\": seconds}, got " + shown(v));
    }
}

void apply_ads(td::Engine& engine, const json& v) {
    auto* ads = engine.system<td::LocalAds>();
    if (!ads) throw ScenarioError("this engine has no ad services");
    if (!v.is_object())
        throw ScenarioError("ads: expected {rewarded_ready, interstitial_loads, banner_loads}");
    // Only the settings named are changed, one at a time; those already applied stay when a later
    // entry throws.
    for (auto& [key, value] : v.items()) {
        if (!value.is_boolean()) throw ScenarioError("ads \"" + key + "\": expected true or false");
        const bool on = value.get<bool>();
        if (key == "rewarded_ready")
            ads->set_rewarded_ready(on);
        else if (key == "interstitial_loads")
            ads->set_interstitial_loads(on);
        else if (key == "banner_loads")
            ads->set_banner_loads(on);
        else
            throw ScenarioError("ads: unknown setting \"" + key +
                                "\" (known: rewarded_ready, interstitial_loads, banner_loads)");
    }
}

// Must run before a scenario uses these names. Steps and checks are registered in separate tables,
// so "ads" can be both.
void register_service_steps() {
    register_step_kind("press", [](ScenarioRun& r, const json& v, const json&) {
        press_kind(r, v, td::ButtonEvent::Click);
    });
    register_step_kind("down", [](ScenarioRun& r, const json& v, const json&) {
        press_kind(r, v, td::ButtonEvent::PointerDown);
    });
    register_step_kind("up", [](ScenarioRun& r, const json& v, const json&) {
        press_kind(r, v, td::ButtonEvent::PointerUp);
    });
    register_step_kind("slider", step_slider);
    // The option list lets a touch step carry "finger" beside its action; the other steps here
    // accept only "note".
    register_step_kind("touch", step_touch, {"finger"});
    register_step_kind("back", step_back);
    register_step_kind("clock", step_clock);
    register_step_kind("store", step_store);
    register_step_kind("ads", step_ads);
    register_condition_kind("text", cond_text);
    register_condition_kind("audio", [](const ScenarioRun& r, const json& v, std::vector<Condition>& out) {
        cond_audio(r, v, out, true);
    });
    register_condition_kind("no_audio", [](const ScenarioRun& r, const json& v, std::vector<Condition>& out) {
        cond_audio(r, v, out, false);
    });
    register_condition_kind("ads", cond_ads);
    register_condition_kind("opened", cond_opened);
}

}  // namespace touchdown
