// AnimationPlayer: clip clocks, end handling and event crossing in both directions.
#include "engine/anim/animation_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace td {

// Runs the clocks of named clips and calls operations on the object's components when a clock
// passes an event's time. build_clips turns the parallel scene lists into clips_, while add_clip
// and add_event extend the lists and clips_ together. play, stop, set_speed and set_time only
// change a clip's state; advance, which update calls with the frame's time, moves the clocks and
// passes each span covered to fire_events. Receivers may call back into the player during that
// step, so state is written before events fire and clips are found again by index.
void register_anim_classes() {
    ClassRegistry::global().add<AnimationPlayer>("AnimationPlayer");
}

void AnimationPlayer::on_load() {
    build_clips();
}

// Going through play means a first clip with negative speed starts from its length rather than
// from 0.
void AnimationPlayer::on_start() {
    if (play_automatically && !clips_.empty()) play(0);
}

void AnimationPlayer::update() {
    advance(engine().time().delta_time);
}

// The sign is tested before the cast, since -1 as a size_t would be huge. A failed clip_index
// lookup therefore becomes null here, and the calls that take a name do nothing or return false or
// 0.
AnimationPlayer::Clip* AnimationPlayer::clip(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < clips_.size()
               ? &clips_[static_cast<std::size_t>(index)]
               : nullptr;
}

const AnimationPlayer::Clip* AnimationPlayer::clip(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < clips_.size()
               ? &clips_[static_cast<std::size_t>(index)]
               : nullptr;
}

int AnimationPlayer::clip_index(std::string_view name) const {
    for (std::size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Checks one event completely before returning it and changes nothing in the player, so callers
// can throw out of it without undoing work. `event_number` serves only the error messages.
AnimationPlayer::Event AnimationPlayer::resolve_event(const Clip& c, std::size_t event_number, float time,
                                                      const std::string& op_name,
                                                      const std::string& arg_text) const {
    const std::string where = object().path() + ": AnimationPlayer event " + std::to_string(event_number) +
                              " of clip '" + c.name + "': ";
    // Written as a negated range test so that a NaN time is refused too.
    if (!(time >= 0.0f && time <= c.length))
        throw SceneError(where + "time " + std::to_string(time) + " lies outside the clip (0 to " +
                         std::to_string(c.length) + " s)");
    if (op_name.empty()) throw SceneError(where + "no operation named");
    Event e;
    e.time = time;
    try {
        e.arg = parse_arg_text(arg_text);
    } catch (const std::invalid_argument& err) {
        throw SceneError(where + err.what());
    }
    const NameId id = NameId::intern(op_name);
    // Every live component with the operation becomes a receiver, in component order. A single one
    // whose operation does not accept the argument fails the whole event, even if others would
    // take it.
    for (auto& comp : object().components()) {
        if (comp->destroyed()) continue;
        const OpInfo* op = comp->class_info().find_op(id);
        if (!op) continue;
        if (!op->accepts(e.arg.view()))
            throw SceneError(where + comp->class_info().name + "." + op_name + " takes " +
                             describe_arg_kind(op->arg) + ", but the event gives " +
                             describe_arg_kind(e.arg.kind));
        // The handle, not a pointer, is kept, so fire_events can tell when the component has since
        // gone.
        e.receivers.push_back({comp->handle(), op});
    }
    if (e.receivers.empty())
        throw SceneError(where + "no component on '" + object().path() + "' has an operation '" + op_name +
                         "'");
    return e;
}

// With events at 0.5 and 1.0, another one at 0.5 goes in at index 1. fire_events relies on this
// ordering by time.
void AnimationPlayer::insert_event(Clip& c, Event e) {
    // After any events at the same time, so equal times fire in the order they were given.
    auto at = std::upper_bound(c.events.begin(), c.events.end(), e.time,
                               [](float t, const Event& x) { return t < x.time; });
    c.events.insert(at, std::move(e));
}

// Everything is built in a local list and moved into clips_ at the end, so a throw leaves the
// current clips as they were. A successful rebuild replaces all clips, which resets their times
// and playing flags.
void AnimationPlayer::build_clips() {
    const std::string where = object().path() + ": AnimationPlayer: ";
    if (clip_lengths.size() != clip_names.size())
        throw SceneError(where + std::to_string(clip_names.size()) + " clip names but " +
                         std::to_string(clip_lengths.size()) + " clip lengths");
    // Fewer speeds than clips is allowed: three names with the single speed 2 give speeds 2, 1 and
    // 1.
    if (clip_speeds.size() > clip_names.size()) throw SceneError(where + "more clip speeds than clips");
    const std::size_t events = clip_event_clips.size();
    if (clip_event_times.size() != events || clip_event_ops.size() != events ||
        clip_event_args.size() > events)
        throw SceneError(where + "the clip event lists differ in length (" + std::to_string(events) +
                         " clips, " + std::to_string(clip_event_times.size()) + " times, " +
                         std::to_string(clip_event_ops.size()) + " operations, " +
                         std::to_string(clip_event_args.size()) + " arguments)");
    std::vector<Clip> built;
    built.reserve(clip_names.size());
    for (std::size_t i = 0; i < clip_names.size(); ++i) {
        Clip c;
        c.name = clip_names[i];
        c.length = clip_lengths[i];
        c.speed = i < clip_speeds.size() ? clip_speeds[i] : 1.0f;
        if (c.name.empty()) throw SceneError(where + "clip " + std::to_string(i) + " has no name");
        // The negated comparison refuses NaN as well as negative lengths; isfinite refuses
        // infinity. Zero is a valid length.
        if (!(c.length >= 0.0f) || !std::isfinite(c.length))
            throw SceneError(where + "clip '" + c.name + "' has a bad length");
        // Names must be unique because clip_index returns the first match, which would leave a
        // second clip out of reach by name.
        for (auto& other : built)
            if (other.name == c.name) throw SceneError(where + "two clips are named '" + c.name + "'");
        built.push_back(std::move(c));
    }
    for (std::size_t i = 0; i < events; ++i) {
        auto it = std::find_if(built.begin(), built.end(),
                               [&](const Clip& c) { return c.name == clip_event_clips[i]; });
        if (it == built.end())
            throw SceneError(where + "event " + std::to_string(i) + " names clip '" + clip_event_clips[i] +
                             "', which does not exist");
        const std::string none;
        insert_event(*it, resolve_event(*it, i, clip_event_times[i], clip_event_ops[i],
                                        i < clip_event_args.size() ? clip_event_args[i] : none));
    }
    clips_ = std::move(built);
}

// Both checks come before the first list is touched, so a refused clip leaves the fields and
// clips_ in step. The new clip goes last, so existing indices stay valid, but pointers and
// references into clips_ may not.
int AnimationPlayer::add_clip(std::string name, float length, float speed) {
    if (has_clip(name))
        throw std::invalid_argument("AnimationPlayer already has a clip named '" + name + "'");
    if (!(length >= 0.0f) || !std::isfinite(length))
        throw std::invalid_argument("clip '" + name + "' needs a finite length of at least 0");
    // Speeds listed so far must line up with their clips before this one is appended.
    clip_speeds.resize(clip_names.size(), 1.0f);
    clip_names.push_back(name);
    clip_lengths.push_back(length);
    clip_speeds.push_back(speed);
    Clip c;
    c.name = std::move(name);
    c.length = length;
    c.speed = speed;
    clips_.push_back(std::move(c));
    return static_cast<int>(clips_.size()) - 1;
}

void AnimationPlayer::add_event(std::string_view clip_name_text, float time, std::string op,
                                std::string arg) {
    Clip* c = clip(clip_index(clip_name_text));
    if (!c)
        throw std::invalid_argument("AnimationPlayer has no clip named '" + std::string(clip_name_text) +
                                    "'");
    // Resolved first because it can throw; the lists are extended only once the event is known to
    // be good. The number passed is the index the event will have in them.
    Event e = resolve_event(*c, clip_event_clips.size(), time, op, arg);
    // Arguments may have been left out for earlier events. Padding the list first puts the new
    // argument at the same index as its event.
    clip_event_args.resize(clip_event_clips.size());
    clip_event_clips.emplace_back(clip_name_text);
    clip_event_times.push_back(time);
    clip_event_ops.push_back(std::move(op));
    clip_event_args.push_back(std::move(arg));
    insert_event(*c, std::move(e));
}

bool AnimationPlayer::play(std::string_view name) {
    return play(clip_index(name), false);
}

bool AnimationPlayer::play(std::string_view name, bool stop_others) {
    return play(clip_index(name), stop_others);
}

// An unknown index returns before anything is stopped, so a wrong name does not silence the other
// clips. A clip in mid-run carries on from its current time.
bool AnimationPlayer::play(int index, bool stop_others) {
    Clip* c = clip(index);
    if (!c) return false;
    if (stop_others)
        for (std::size_t i = 0; i < clips_.size(); ++i)
            if (static_cast<int>(i) != index) stop(static_cast<int>(i));
    // At the end it is heading for: start over from the other end.
    if (c->speed > 0.0f && c->time >= c->length) {
        c->time = 0.0f;
        c->fresh = true;
    } else if (c->speed < 0.0f && c->time <= 0.0f) {
        c->time = c->length;
        c->fresh = true;
    }
    c->playing = true;
    return true;
}

void AnimationPlayer::stop(std::string_view name) {
    stop(clip_index(name));
}

// Rewinds to 0 whatever the direction; for a clip with negative speed, the next play then moves it
// to its length.
void AnimationPlayer::stop(int index) {
    if (Clip* c = clip(index)) {
        c->playing = false;
        c->time = 0.0f;
        c->fresh = true;
    }
}

void AnimationPlayer::stop_all() {
    for (std::size_t i = 0; i < clips_.size(); ++i) stop(static_cast<int>(i));
}

bool AnimationPlayer::is_playing() const {
    return std::any_of(clips_.begin(), clips_.end(), [](const Clip& c) { return c.playing; });
}

bool AnimationPlayer::is_playing(int index) const {
    const Clip* c = clip(index);
    return c && c->playing;
}

// Leaves time, `playing` and `fresh` alone, so changing the sign during a run turns the clip round
// where it stands.
void AnimationPlayer::set_speed(int index, float s) {
    if (Clip* c = clip(index)) c->speed = s;
}

float AnimationPlayer::speed(int index) const {
    const Clip* c = clip(index);
    return c ? c->speed : 0.0f;
}

void AnimationPlayer::set_time(int index, float t) {
    if (Clip* c = clip(index)) {
        // NaN is caught before the clamp and becomes 0, keeping the time within the clip.
        c->time = std::isnan(t) ? 0.0f : clamp(t, 0.0f, c->length);
        c->fresh = true;
    }
}

float AnimationPlayer::time(int index) const {
    const Clip* c = clip(index);
    return c ? c->time : 0.0f;
}

float AnimationPlayer::length(int index) const {
    const Clip* c = clip(index);
    return c ? c->length : 0.0f;
}

void AnimationPlayer::advance(float dt) {
    // The size is read again on each pass because a receiver may add clips. A clip started by an
    // event moves in this same call if its index is higher, otherwise on the next advance.
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        Clip& c = clips_[i];
        if (!c.playing) continue;
        const float step = dt * c.speed;
        // Skipping before `fresh` is cleared keeps events at the starting time pending until the
        // clock really moves. A clip with speed 0 stays marked as playing.
        if (step == 0.0f || std::isnan(step)) continue;
        const float t0 = c.time;
        const float t1 = clamp(t0 + step, 0.0f, c.length);
        c.time = t1;
        // At time 0.95 of a clip of length 1, a step of 0.1 is cut to 1 and ends the run. The flag
        // drops before the events fire, so a receiver that calls play on this clip restarts it and
        // the restart holds.
        if ((step > 0.0f && t1 >= c.length) || (step < 0.0f && t1 <= 0.0f)) c.playing = false;
        // Read and cleared before firing, so that a stop or set_time made by a receiver can set it
        // again for the next move.
        const bool inclusive = c.fresh;
        c.fresh = false;
        // Firing comes last because a receiver may reallocate clips_, leaving `c` dangling, or
        // destroy this player; on false no member may be touched again.
        if (!c.events.empty() && !fire_events(static_cast<int>(i), t0, t1, inclusive)) return;
    }
}

bool AnimationPlayer::fire_events(int index, float t0, float t1, bool inclusive) {
    // The world and the player's own handle are taken up front, as both are needed after calls
    // that may have destroyed the player.
    World& w = world();
    const ComponentHandle self = handle();
    const bool forward = t1 > t0;
    const float lo = forward ? t0 : t1;
    const float hi = forward ? t1 : t0;
    // The starting time counts only on the clip's first move, so a time shared by two frames fires once.
    auto inside = [&](float t) {
        // Moving from 0.5 to 0.6 and then to 0.7 fires an event at 0.6 in the first move only; the
        // second span excludes its start.
        if (forward) return (inclusive ? t >= lo : t > lo) && t <= hi;
        return t >= lo && (inclusive ? t <= hi : t < hi);
    };
    // Re-read the clip and its events by index after every call: a receiver may add clips or events.
    const std::size_t n = clips_[static_cast<std::size_t>(index)].events.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Backward moves walk the list from its end, so later times fire first.
        const std::size_t e_index = forward ? k : n - 1 - k;
        auto& events = clips_[static_cast<std::size_t>(index)].events;
        if (e_index >= events.size()) break;
        if (!inside(events[e_index].time)) continue;
        for (std::size_t r = 0; r < events[e_index].receivers.size(); ++r) {
            const Event& e = clips_[static_cast<std::size_t>(index)].events[e_index];
            const Receiver rec = e.receivers[r];
            const Arg arg = e.arg.view();
            // Looked up again for each call, since an earlier receiver may have destroyed this
            // one; those gone are skipped.
            if (GameComponent* target = w.resolve(rec.component); target && !target->destroyed())
                rec.op->invoke(*target, arg);
            if (w.resolve(self) == nullptr) return false;
        }
    }
    return true;
}

}  // namespace td
