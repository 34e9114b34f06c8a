// AnimationPlayer: named clips with their own clocks. Each clip has a length in seconds, a speed
// (negative plays backwards), a time and a playing flag; playing clips advance with game time in
// update and stop at either end, their time clamped to [0, length]. So a clip played forwards stops at
// its length, and one set to speed -1 and time = length and played runs down to 0 and stops. Playing
// a clip that stands at the end it is heading for starts it over from the other end.
//
// Clip events call an operation by name on every component of the player's object that has it, once
// each time the clip's clock crosses the event's time, in either direction. A run's starting time
// counts as crossed only after a restart, stop or set_time: so a forward play from 0 fires an event at
// 0, but reversing a clip that finished (set_speed(-1), play) does not fire the end's events again,
// whereas set_time(length) before playing backwards does. The operations are
// resolved when the clip is set up (at load, or in add_event), never when an event fires; an event
// whose operation no component has is a td::SceneError.
//
// Scene data: clip_names and clip_lengths (parallel; clip_speeds optional, default 1), and events
// as parallel lists clip_event_clips (clip name), clip_event_times (seconds), clip_event_ops and
// optionally clip_event_args (argument text as in engine/ui/binding.h: "int:3", "string:x", ...).
// With play_automatically the first clip plays from the start.
//
// Names are looked up only in the name-taking calls; per-frame code resolves clip_index(name) once
// and uses the index overloads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/binding.h"

namespace td {

class AnimationPlayer : public GameComponent {
  public:
    std::vector<std::string> clip_names;
    std::vector<float> clip_lengths;
    std::vector<float> clip_speeds;
    std::vector<std::string> clip_event_clips;
    std::vector<float> clip_event_times;
    std::vector<std::string> clip_event_ops;
    std::vector<std::string> clip_event_args;
    bool play_automatically = true;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("clip_names", &AnimationPlayer::clip_names);
        c.field("clip_lengths", &AnimationPlayer::clip_lengths);
        c.field("clip_speeds", &AnimationPlayer::clip_speeds);
        c.field("clip_event_clips", &AnimationPlayer::clip_event_clips);
        c.field("clip_event_times", &AnimationPlayer::clip_event_times);
        c.field("clip_event_ops", &AnimationPlayer::clip_event_ops);
        c.field("clip_event_args", &AnimationPlayer::clip_event_args);
        c.field("play_automatically", &AnimationPlayer::play_automatically);
        using Play = bool (AnimationPlayer::*)(std::string_view);
        c.template op<static_cast<Play>(&AnimationPlayer::play)>("play");
        c.template op<static_cast<Play>(&AnimationPlayer::play_exclusive)>("play_exclusive");
        c.template op<static_cast<void (AnimationPlayer::*)(std::string_view)>(&AnimationPlayer::stop)>(
            "stop");
        c.template op<&AnimationPlayer::stop_all>("stop_all");
    }

    void on_load() override;

    void validate_scene_data() override { build_clips(); }
    void on_start() override;
    void update() override;

    // Rebuilds the clips and events from the fields (throws td::SceneError); loading does this.
    void build_clips();
    // Adds a clip (to the fields too, so copies of the object have it). Returns its index.
    int add_clip(std::string name, float length, float speed = 1.0f);
    // Adds an event to a clip and resolves it against the components on the object now.
    void add_event(std::string_view clip, float time, std::string op, std::string arg = "");

    // -1 when there is no clip of that name.
    int clip_index(std::string_view name) const;
    bool has_clip(std::string_view name) const { return clip_index(name) >= 0; }
    int clip_count() const { return static_cast<int>(clips_.size()); }
    const std::string& clip_name(int index) const { return clips_.at(static_cast<std::size_t>(index)).name; }

    // Plays the clip, leaving the others as they are; with stop_others, stops them first.
    // Returns false for an unknown clip.
    bool play(std::string_view name);
    bool play(std::string_view name, bool stop_others);
    bool play(int index, bool stop_others = false);
    bool play_exclusive(std::string_view name) { return play(name, true); }
    bool play_exclusive(int index) { return play(index, true); }
    // Stops the clip and rewinds it to 0.
    void stop(std::string_view name);
    void stop(int index);
    void stop_all();

    bool is_playing() const;
    bool is_playing(std::string_view name) const { return is_playing(clip_index(name)); }
    bool is_playing(int index) const;
    void set_speed(std::string_view name, float speed) { set_speed(clip_index(name), speed); }
    void set_speed(int index, float speed);
    float speed(std::string_view name) const { return speed(clip_index(name)); }
    float speed(int index) const;
    // Clamped to [0, length]. Events at exactly the new time fire when the clip next moves.
    void set_time(std::string_view name, float t) { set_time(clip_index(name), t); }
    void set_time(int index, float t);
    float time(std::string_view name) const { return time(clip_index(name)); }
    float time(int index) const;
    float length(std::string_view name) const { return length(clip_index(name)); }
    float length(int index) const;

    // Moves every playing clip by `dt` seconds of game time (update passes the frame's).
    void advance(float dt);

  private:
    struct Receiver {
        ComponentHandle component;
        const OpInfo* op;
    };
    struct Event {
        float time = 0.0f;
        BoundArg arg;
        std::vector<Receiver> receivers;
    };
    struct Clip {
        std::string name;
        float length = 0.0f;
        float speed = 1.0f;
        float time = 0.0f;
        bool playing = false;
        bool fresh = true;          // restarted, stopped or set since it last moved: its time still fires
        std::vector<Event> events;  // by time
    };

    Clip* clip(int index);
    const Clip* clip(int index) const;
    Event resolve_event(const Clip& c, std::size_t event_number, float time, const std::string& op,
                        const std::string& arg) const;
    static void insert_event(Clip& c, Event e);
    // Fires the clip's events between t0 and t1 in the order the clock passes them; false when an
    // event destroyed this player.
    bool fire_events(int index, float t0, float t1, bool inclusive);

    std::vector<Clip> clips_;
};

void register_anim_classes();

}  // namespace td
