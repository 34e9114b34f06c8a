// AudioSource: a component that plays one clip at a time (optionally looping) plus any number of
// one-shots over it, with its time kept by the AudioSystem. A source on a disabled component or an
// inactive object cannot start playing, and stops when it is disabled.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace td {

class AudioSystem;
class World;
class SceneObject;

class AudioSource : public GameComponent {
  public:
    // A non-looping sound counts as finished when it is this close to its end, so that a clip of
    // n frames' length ends on frame n despite rounding in the summed frame times.
    static constexpr double kEndTolerance = 1e-6;

    std::string clip;  // the clip's name; resolved when the source loads, by set_clip and by play
    float volume = 1.0f;
    float pitch = 1.0f;  // playback speed; 0 stands still, and so does a negative pitch
    bool loop = false;
    bool mute = false;           // a muted source keeps its time, it is just not heard
    bool play_on_awake = false;  // plays the clip each time the source is enabled
    bool spatial = false;        // positioned in the world rather than heard everywhere alike

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("clip", &AudioSource::clip);
        c.field("volume", &AudioSource::volume);
        c.field("pitch", &AudioSource::pitch);
        c.field("loop", &AudioSource::loop);
        c.field("mute", &AudioSource::mute);
        c.field("play_on_awake", &AudioSource::play_on_awake);
        c.field("spatial", &AudioSource::spatial);
        c.template op<&AudioSource::play>("play");
        c.template op<&AudioSource::pause>("pause");
        c.template op<&AudioSource::unpause>("unpause");
        c.template op<&AudioSource::stop>("stop");
    }

    void on_load() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

    // Starts the clip from its beginning (also when paused or already playing). Without a clip,
    // or while the source is not active and enabled, nothing happens.
    void play();
    // Holds the clip and the one-shots where they are. Only a source that is sounding pauses.
    void pause();
    void unpause();
    // Ends the clip and every one-shot; the clip's time goes back to 0.
    void stop();
    // The clip is playing and not paused.
    bool is_playing() const { return main_active_ && !paused_; }
    bool is_paused() const { return paused_; }
    // Plays `one_shot` over whatever the source plays, at volume * volume_scale, without touching
    // `clip`. A one-shot on a paused source waits with it until unpause.
    void play_one_shot(const AudioClip* one_shot, float volume_scale = 1.0f);
    std::size_t one_shots_playing() const { return one_shots_.size(); }

    // Sets the clip (and the `clip` name). A different clip stops what the clip was playing.
    void set_clip(const AudioClip* new_clip);
    const AudioClip* resolved_clip() const { return clip_; }

    // Seconds into the clip.
    double playback_time() const { return time_; }
    void set_playback_time(double seconds);

  private:
    friend class AudioSystem;
    friend SceneObject* play_clip_at_point(World&, const AudioClip*, Vec3, float);

    struct Voice {
        const AudioClip* clip;
        double time;
    };

    // Called by the AudioSystem once per frame with the frame's unscaled time.
    void advance(double real_dt);
    void ensure_registered();
    void resolve_clip();
    bool sounding() const { return main_active_ || !one_shots_.empty(); }
    void start(AudioEventKind kind, float event_volume);
    void record(AudioEventKind kind, const AudioClip* what, float event_volume) const;

    const AudioClip* clip_ = nullptr;
    AudioSystem* system_ = nullptr;
    std::vector<Voice> one_shots_;
    double time_ = 0.0;
    std::size_t system_index_ = 0;
    bool main_active_ = false;  // started and not yet ended or stopped (paused or not)
    bool paused_ = false;
    bool registered_ = false;
    bool destroy_when_done_ = false;
};

// Plays `clip` once at `position` from a new object named "One shot audio" that destroys itself at
// the end of the frame in which the clip ends. Needs an engine with an AudioSystem; returns the
// object, or null when the clip is null or there is no AudioSystem.
SceneObject* play_clip_at_point(World& world, const AudioClip* clip, Vec3 position, float volume = 1.0f);

void register_audio_classes();

}  // namespace td
