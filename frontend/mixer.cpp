// The synthesiser's voices and the mixing of them.
#include "frontend/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"

namespace td::frontend {

namespace {
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
constexpr float kFade = 0.02f;  // seconds of fade at a voice's start and end, so nothing clicks

// Steps a xorshift generator held in the caller's state and maps it to -1..1. The state must not
// be zero, since shifts and xors would keep it there and the output would stick at -1.
float noise(std::uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
}
float saw(float phase) {
    return 2.0f * (phase - std::floor(phase)) - 1.0f;
}
float square(float phase) {
    return phase - std::floor(phase) < 0.5f ? 1.0f : -1.0f;
}
float sine(float phase) {
    return std::sin(kTau * phase);
}
float note(int semitones_from_a4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitones_from_a4) / 12.0f);
}
}  // namespace

bool is_music(std::string_view n) {
    return n.starts_with("music");
}

// Prefixes are tried first, then exact names, then the loose engine match. So engine_heli reaches
// Rotor before the fallback can make it a Propeller, while engine_jet, not in the table, does
// become one.
Sound sound_for_clip(std::string_view n) {
    if (is_music(n)) return Sound::Music;
    if (n.starts_with("voice")) return Sound::Voice;
    struct Entry {
        std::string_view name;
        Sound sound;
    };
    static constexpr Entry table[] = {
        {"engine_heli", Sound::Rotor},
        {"engine_plane", Sound::Propeller},
        {"wind", Sound::Wind},
        {"click", Sound::Click},
        {"typing", Sound::Typing},
        {"explosion", Sound::Explosion},
        {"splash", Sound::Splash},
        {"collect", Sound::Chime},
        {"star", Sound::Chime},
        {"coin", Sound::Chime},
        {"gear_in", Sound::GearMotor},
        {"gear_out", Sound::GearMotor},
        {"brake", Sound::Brake},
        {"mission_complete", Sound::Fanfare},
        {"mission_failed", Sound::Failure},
        {"fuel_warning", Sound::Alarm},
        {"alarm", Sound::Alarm},
    };
    for (const Entry& e : table)
        if (e.name == n) return e.sound;
    if (n.find("engine") != std::string_view::npos) return Sound::Propeller;
    return Sound::Tone;
}

Mixer::Mixer(int sample_rate) : voices_(kInitialVoices), rate_(sample_rate) {}

// Source and clip must both match, so a source that changes clip gets a new voice while the old
// one fades. A released voice is no longer held and does not match.
Mixer::Voice* Mixer::held_voice(const void* owner, const AudioClip* clip) {
    for (Voice& v : voices_)
        if (v.active && v.held && v.owner == owner && v.clip == clip) return &v;
    return nullptr;
}

// The voice stays free until the caller sets active. Growing the vector can move every voice, so a
// pointer from an earlier call must not be kept across this one.
Mixer::Voice* Mixer::free_voice() {
    for (Voice& v : voices_)
        if (!v.active) return &v;
    return &voices_.emplace_back();  // all busy: one more, rather than a sound dropped or cut off
}

void Mixer::update(const AudioSystem& audio, bool music_on, bool effects_on, bool muted) {
    std::lock_guard guard(lock_);
    master_ = muted ? 0.0f : audio.master_volume();
    for (Voice& v : voices_) v.seen = false;
    for (const AudioSource* s : audio.sources()) {
        if (!s) continue;
        const AudioClip* clip = s->resolved_clip();
        if (!clip || !s->is_playing()) continue;
        Voice* v = held_voice(s, clip);
        if (!v && (v = free_voice())) {
            *v = Voice{};
            v->owner = s;
            v->clip = clip;
            v->sound = sound_for_clip(clip->name);
            v->music = is_music(clip->name);
            v->active = v->held = true;
            v->time = s->playback_time();
            v->noise = 0x9E3779B9u ^ static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(s) >> 4);
        }
        if (!v) continue;
        v->seen = true;
        v->pitch = std::max(s->pitch, 0.0f);
        const bool allowed = v->music ? music_on : effects_on;
        v->target_volume = s->mute || !allowed ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f);
        if (!s->loop) v->length = clip->length;
    }
    // Release hands the voice over to sample(): no longer held, it fades over its last 0.02
    // seconds of sound time and then frees itself. Stopping it here would cut the wave mid-swing
    // and click.
    for (Voice& v : voices_)
        if (v.active && v.held && !v.seen) v.target_volume = 0.0f, v.held = false, v.length = v.time + kFade;

    const auto& log = audio.log();
    if (!primed_) log_seen_ = log.size(), primed_ = true;
    if (log_seen_ > log.size()) log_seen_ = 0;  // the log was cleared
    // Indices below log.first() are passed over: with 10 entries seen and first() at 14, reading
    // resumes at 14.
    log_seen_ = std::max(log_seen_, log.first());
    for (std::size_t i = log_seen_; i < log.size(); ++i) {
        const AudioEvent& e = log[i];
        // One-shots play over a source without being its clip; sounds at a point get a source of
        // their own, which the loop above already follows.
        if (e.kind != AudioEventKind::OneShot) continue;
        const AudioClip* clip = audio.clip(e.clip);
        Voice* v = clip ? free_voice() : nullptr;
        if (!v) continue;
        *v = Voice{};
        v->clip = clip;
        v->sound = sound_for_clip(clip->name);
        v->music = is_music(clip->name);
        v->active = true;
        v->length = clip->length;
        v->pitch = std::max(e.pitch, 0.0f);
        // A one-shot starts at its full level, with no glide from zero. Its switch is read just
        // here, so turning effects off later lets it play out; master_ still reaches it.
        v->volume = v->target_volume = e.muted || !(v->music ? music_on : effects_on) ? 0.0f : e.volume;
        v->noise = 0x2545F491u + static_cast<std::uint32_t>(i);
    }
    log_seen_ = log.size();
}

int Mixer::voices_sounding() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.active;
    return n;
}

float Mixer::sample(Voice& v) {
    const float dt = 1.0f / static_cast<float>(rate_);
    const float t = static_cast<float>(v.time);
    const float p = std::max(v.pitch, 0.05f);
    // One second stands in for an unset length, because the gear motor and the jingles divide by
    // it.
    const float len = static_cast<float>(v.length > 0 ? v.length : 1.0);
    const float left = len - t;  // seconds to the end of a one-shot
    float s = 0.0f;
    // Wrapping to 0..1 keeps float precision through a long loop, and adding up the phase lets the
    // pitch change without a jump in the wave.
    const auto advance = [&](float& phase, float hz) {
        phase += hz * dt;
        phase -= std::floor(phase);
    };
    switch (v.sound) {
        case Sound::Rotor: {
            advance(v.phase, 48.0f * p);
            advance(v.phase2, 11.0f * p);
            const float blade = std::pow(0.5f + 0.5f * sine(v.phase2), 6.0f);
            v.filter += 0.08f * (noise(v.noise) - v.filter);
            s = 0.35f * saw(v.phase) * (0.4f + 0.6f * blade) + 0.5f * v.filter * blade;
            break;
        }
        case Sound::Propeller:
            advance(v.phase, 85.0f * p);
            // Half a hertz off twice the first tone, so the two drift in and out of step every two
            // seconds at pitch 1.
            advance(v.phase2, 170.5f * p);
            s = 0.3f * saw(v.phase) + 0.15f * square(v.phase2) + 0.05f * noise(v.noise);
            break;
        case Sound::Wind:
            v.filter += 0.02f * (noise(v.noise) - v.filter);
            s = 1.6f * v.filter * (0.7f + 0.3f * sine(t * 0.23f));
            break;
        case Sound::Click:
            advance(v.phase, 1900.0f);
            s = sine(v.phase) * std::exp(-t * 60.0f);
            break;
        case Sound::Typing:
            s = noise(v.noise) * std::exp(-t * 90.0f) * 0.6f;
            break;
        case Sound::Explosion:
            // The filter opens at 0.30 and closes towards 0.05, so the blast begins bright and
            // sinks to a rumble.
            v.filter += (0.05f + 0.25f * std::exp(-t * 3.0f)) * (noise(v.noise) - v.filter);
            s = 2.2f * v.filter * std::exp(-t * 1.4f);
            break;
        case Sound::Splash:
            v.filter += 0.5f * (noise(v.noise) - v.filter);
            s = (noise(v.noise) - v.filter) * std::exp(-t * 2.2f) * 0.8f;
            break;
        case Sound::Chime:
            // Two rising notes, the second ringing on.
            advance(v.phase, t < 0.09f ? note(12) : note(19));
            // The decay restarts at 0.09 seconds: the first note has dropped to about 0.58 of its
            // level and the second strikes at full.
            s = sine(v.phase) * std::exp(-(t < 0.09f ? t : t - 0.09f) * 6.0f) * 0.6f;
            break;
        case Sound::GearMotor:
            advance(v.phase, 180.0f + 120.0f * std::min(t / len, 1.0f));
            s = 0.25f * saw(v.phase) + 0.05f * noise(v.noise);
            break;
        case Sound::Brake:
            v.filter += 0.6f * (noise(v.noise) - v.filter);
            s = 0.5f * (noise(v.noise) - v.filter);
            break;
        case Sound::Fanfare:
        case Sound::Failure: {
            static constexpr int up[] = {3, 7, 10, 15};
            static constexpr int down[] = {3, 2, 0, -4};
            // Four equal steps over the length: with 2 seconds, t = 1.2 gives step 2. The cap
            // holds the last note when time reaches or passes the length, which a held voice can
            // do.
            const int step = std::min(static_cast<int>(t / (len / 4.0f)), 3);
            advance(v.phase, note(v.sound == Sound::Fanfare ? up[step] : down[step]));
            s = 0.45f * (sine(v.phase) + 0.3f * square(v.phase)) * std::exp(-std::fmod(t, len / 4.0f) * 3.0f);
            break;
        }
        case Sound::Voice: {
            // A speaking tone: a buzz with a wavering pitch cut into syllables.
            advance(v.phase, 150.0f + 25.0f * sine(t * 3.1f));
            const float syllable = std::max(0.0f, sine(t * 4.3f));
            s = 0.3f * saw(v.phase) * syllable;
            break;
        }
        case Sound::Alarm:
            advance(v.phase, std::fmod(t, 0.5f) < 0.25f ? 880.0f : 660.0f);
            s = 0.3f * square(v.phase);
            break;
        case Sound::Music: {
            // Eight bars at 112 beats a minute: a bass line and a simple tune over it.
            static constexpr int bass[8] = {-21, -21, -16, -16, -19, -19, -14, -17};
            static constexpr int tune[16] = {3, 7, 10, 7, 5, 8, 12, 8, 3, 7, 10, 15, 14, 10, 7, 5};
            const float beat = t * 112.0f / 60.0f;
            // Eight bars of four beats and sixteen tune notes of two beats both span 32 beats,
            // about 17 seconds, so they wrap together. At t = 10 the beat is 18.7: bar 4, tune
            // note 9.
            const int bar = static_cast<int>(beat / 4.0f) % 8;
            const int half = static_cast<int>(beat * 0.5f) % 16;
            advance(v.phase, note(bass[bar]));
            advance(v.phase2, note(tune[half]));
            const float env = std::exp(-std::fmod(beat * 0.5f, 1.0f) * 2.5f);
            s = 0.22f * sine(v.phase) + 0.12f * sine(v.phase2) * env + 0.05f * square(v.phase2) * env;
            break;
        }
        case Sound::Tone:
            advance(v.phase, 440.0f * p);
            s = 0.3f * sine(v.phase) * std::exp(-t * 3.0f);
            break;
    }
    float env = std::min(1.0f, t / kFade);
    // A held voice skips the end fade, since its source and not its length decides when it stops.
    if (!v.held && v.length > 0) env *= std::clamp(left / kFade, 0.0f, 1.0f);
    // Moves 0.2% of the gap per sample, about 63% of it in 500 samples (10 ms at 48 kHz), so a
    // volume change or a switch does not click.
    v.volume += (v.target_volume - v.volume) * 0.002f;
    // Engines already put pitch into their tones and music ignores it, so their time runs at real
    // speed. For the rest, pitch 2 ends a one-second sound in half a second.
    v.time +=
        dt * ((v.sound == Sound::Rotor || v.sound == Sound::Propeller || v.sound == Sound::Music) ? 1.0f : p);
    if (!v.held && v.length > 0 && v.time >= v.length) v.active = false;
    return s * env * v.volume;
}

void Mixer::render(float* out, int frames) {
    // Held for the whole buffer, so an update lands between buffers and cannot move the voices
    // during the loop.
    std::lock_guard guard(lock_);
    for (int i = 0; i < frames; ++i) {
        float mix = 0.0f;
        for (Voice& v : voices_)
            if (v.active) mix += sample(v);
        // tanh bends loud sums instead of cutting them: with master at 1, a sum of 0.3 comes out
        // near 0.24 and 3 near 0.98.
        mix = std::tanh(mix * master_ * 0.8f);
        out[2 * i] = out[2 * i + 1] = mix;
    }
}

}  // namespace td::frontend
