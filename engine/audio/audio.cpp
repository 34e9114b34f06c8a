// The audio bookkeeping: clip library, per-frame playback clocks, source state and the event log.
#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"

namespace td {

// Tracks which sounds are playing and for how long, and logs each change; it produces no audio
// itself. An AudioSource registers with the AudioSystem on load or at its first start, and
// begin_frame then advances every registered source. Playing, pausing and stopping change the
// source's flags, clock and one-shot list, then go through its record into the system's log. Clips
// belong to the system, and sources hold plain pointers to them.
const char* to_string(AudioEventKind kind) {
    switch (kind) {
        case AudioEventKind::Play:
            return "play";
        case AudioEventKind::OneShot:
            return "one_shot";
        case AudioEventKind::AtPoint:
            return "at_point";
        case AudioEventKind::Pause:
            return "pause";
        case AudioEventKind::Unpause:
            return "unpause";
        case AudioEventKind::Stop:
            return "stop";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

// ---- AudioSystem ----

const AudioClip* AudioSystem::add_clip(std::string_view name, double length_seconds) {
    auto it = clips_.find(name);
    if (it == clips_.end()) {
        auto owned = std::make_unique<AudioClip>();
        owned->name = std::string(name);
        it = clips_.emplace(owned->name, std::move(owned)).first;
    }
    it->second->length = std::max(0.0, length_seconds);
    return it->second.get();
}

const AudioClip* AudioSystem::clip(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
}

void AudioSystem::set_master_volume(float volume) {
    master_volume_ = std::clamp(volume, 0.0f, 1.0f);
}

// A `from` older than first() moves up to it, and one beyond count_ gives an empty range.
AudioLog::Range AudioLog::since(std::size_t from) const {
    return {this, std::clamp(from, first(), count_), count_};
}

void AudioLog::record(const AudioEvent& event) {
    // count_ keeps growing and its remainder picks the slot. With a capacity of 4, the event
    // recorded at count 5 goes into slot 1, over the one from count 1.
    const std::size_t slot = count_ % kCapacity;
    if (slot < ring_.size())
        ring_[slot] = event;  // copy into the slot, keeping its names' storage
    else
        ring_.push_back(event);
    ++count_;
    kept_ = std::min(kept_ + 1, kCapacity);
}

void AudioSystem::begin_frame(Engine& engine) {
    // Unscaled time, so a change in the game's time scale does not alter how long a sound lasts.
    const double dt = engine.time().unscaled_delta_time;
    // Advancing never adds or removes sources: a finished temporary source is only marked for
    // destruction, which happens at the end of the frame.
    for (AudioSource* s : sources_) s->advance(dt);
}

void AudioSystem::add_source(AudioSource& source) {
    source.system_index_ = sources_.size();
    sources_.push_back(&source);
}

// The last source takes the freed place, so removal needs no search but does not keep order:
// removing A from A, B, C leaves C, B, and C's stored index becomes 0.
void AudioSystem::remove_source(AudioSource& source) {
    const std::size_t i = source.system_index_;
    // The index alone proves nothing, as it is 0 on a source that was never added; the slot must
    // hold this very source.
    if (i >= sources_.size() || sources_[i] != &source) return;
    sources_[i] = sources_.back();
    sources_[i]->system_index_ = i;
    sources_.pop_back();
}

// ---- AudioSource ----

void AudioSource::ensure_registered() {
    if (registered_ || !world().has_engine()) return;
    system_ = engine().system<AudioSystem>();
    if (!system_) return;
    system_->add_source(*this);
    registered_ = true;
}

// The pointer is kept while its name matches `clip`, so the library is searched only after the
// name changes or when an earlier search found nothing.
void AudioSource::resolve_clip() {
    if (clip.empty()) {
        clip_ = nullptr;
    } else if (!clip_ || clip_->name != clip) {
        clip_ = system_ ? system_->clip(clip) : nullptr;
    }
}

void AudioSource::on_load() {
    // Must come first, as resolve_clip finds clips through system_.
    ensure_registered();
    resolve_clip();
}

void AudioSource::on_enable() {
    if (play_on_awake) play();
}

void AudioSource::on_disable() {
    stop();
}

// Takes the source off the system's list, which holds raw pointers that begin_frame would
// otherwise follow.
void AudioSource::on_destroy() {
    if (registered_) system_->remove_source(*this);
    registered_ = false;
}

void AudioSource::record(AudioEventKind kind, const AudioClip* what, float event_volume) const {
    if (!system_) return;
    AudioEvent e;
    e.kind = kind;
    if (what) e.clip = what->name;
    // Temporary sources from play_clip_at_point are logged without a path.
    if (!destroy_when_done_) e.source = object().path();
    e.position = transform().position();
    e.volume = event_volume;
    e.pitch = pitch;
    e.muted = mute;
    e.frame = engine().time().frame_count;
    system_->record(std::move(e));
}

// Shared by play and play_clip_at_point, which differ in the kind logged. A clip already playing
// restarts at 0 with no Stop event, and one-shots are kept; clearing paused_ also releases any
// that were held.
void AudioSource::start(AudioEventKind kind, float event_volume) {
    ensure_registered();
    resolve_clip();
    if (!clip_ || !is_active_and_enabled()) return;
    main_active_ = true;
    paused_ = false;
    time_ = 0.0;
    record(kind, clip_, event_volume);
}

void AudioSource::play() {
    start(AudioEventKind::Play, volume);
}

void AudioSource::pause() {
    if (paused_ || !sounding()) return;
    paused_ = true;
    record(AudioEventKind::Pause, clip_, volume);
}

void AudioSource::unpause() {
    if (!paused_) return;
    paused_ = false;
    record(AudioEventKind::Unpause, clip_, volume);
}

// A paused source still counts as sounding, so it can be stopped. One Stop event covers the clip
// and all one-shots, and a silent source logs nothing.
void AudioSource::stop() {
    if (!sounding()) return;
    main_active_ = false;
    paused_ = false;
    time_ = 0.0;
    one_shots_.clear();
    record(AudioEventKind::Stop, clip_, volume);
}

void AudioSource::play_one_shot(const AudioClip* one_shot, float volume_scale) {
    ensure_registered();
    if (!one_shot || !is_active_and_enabled()) return;
    one_shots_.push_back({one_shot, 0.0});
    // The product is only logged: volume 0.5 with scale 0.5 gives 0.25.
    record(AudioEventKind::OneShot, one_shot, volume * volume_scale);
}

void AudioSource::set_clip(const AudioClip* new_clip) {
    if (new_clip != clip_ && main_active_) {
        // What stops is the old clip's sound; the one-shots play on.
        main_active_ = false;
        time_ = 0.0;
        // With nothing left to hold, the pause must end too, or a later one-shot would wait for an
        // unpause.
        if (one_shots_.empty()) paused_ = false;
        // Logged before clip_ changes, so that the event names the old clip.
        record(AudioEventKind::Stop, clip_, volume);
    }
    // Pointer and name change together; resolve_clip then sees a match and keeps this clip without
    // a lookup.
    clip_ = new_clip;
    clip = new_clip ? new_clip->name : std::string();
}

void AudioSource::set_playback_time(double seconds) {
    const double length = clip_ ? clip_->length : 0.0;
    time_ = std::clamp(seconds, 0.0, length);
}

void AudioSource::advance(double real_dt) {
    if (paused_ || !sounding()) return;
    // The pitch scales the clip and the one-shots alike: 0.1 s at pitch 2 moves them 0.2 s.
    const double step = pitch > 0.0f ? real_dt * pitch : 0.0;
    if (main_active_) {
        const double length = clip_->length;
        time_ += step;
        if (time_ + kEndTolerance >= length) {
            if (loop && length > 0.0) {
                // Keeps the overshoot so that loops do not drift: in a clip of 2 s, time 2.2
                // becomes 0.2.
                time_ = std::fmod(time_, length);
                // A time just short of the length, within the tolerance, passes through fmod
                // unchanged and is taken as the start of the next round.
                if (time_ + kEndTolerance >= length) time_ = 0.0;
            } else if (loop) {
                // A looping clip of length 0 stays active at 0; fmod by zero would give NaN.
                time_ = 0.0;
            } else {
                main_active_ = false;
                time_ = 0.0;
            }
        }
    }
    for (std::size_t i = 0; i < one_shots_.size();) {
        Voice& v = one_shots_[i];
        v.time += step;
        if (v.time + kEndTolerance >= v.clip->length) {
            // The last voice fills the gap and `i` stays put, so that the moved voice is advanced
            // in this pass too.
            v = one_shots_.back();
            one_shots_.pop_back();
        } else {
            ++i;
        }
    }
    if (destroy_when_done_ && !sounding()) world().destroy(object());
}

// ---- free functions ----

SceneObject* play_clip_at_point(World& world, const AudioClip* clip, Vec3 position, float volume) {
    if (!clip || !world.has_engine() || !world.engine().system<AudioSystem>()) return nullptr;
    register_audio_classes();
    SceneObject& o = world.create_object("One shot audio");
    o.transform().set_position(position);
    auto& source = o.add_component<AudioSource>();
    // Set before start, because record and advance both depend on it.
    source.destroy_when_done_ = true;
    source.spatial = true;
    source.volume = volume;
    source.set_clip(clip);
    source.start(AudioEventKind::AtPoint, volume);
    // Inside an open scene build nothing can start; the object is not left behind.
    if (!source.sounding()) world.destroy(o);
    return &o;
}

void register_audio_classes() {
    ClassRegistry::global().add<AudioSource>("AudioSource");
}

}  // namespace td
