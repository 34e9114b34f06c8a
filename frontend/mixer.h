// Mixer: sounds what the engine's AudioSystem plays, with a small synthesiser instead of recorded
// clips, so every named clip has a voice: engine and rotor loops whose pitch follows the source's
// pitch, wind, gear motors, brakes, clicks, coins, alarms, crash, splash, spoken-message tones, the
// jingles and a music loop. Pure computation, no device: the window's audio callback pulls samples
// from it, and tests render it headless.
//
// The main thread calls update() once per frame; render() may run on the audio thread. Both take
// the mixer's lock briefly and neither allocates, unless more sounds play at once than ever before.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace td {
class AudioSystem;
class AudioSource;
struct AudioClip;
}  // namespace td

namespace td::frontend {

enum class Sound : std::uint8_t {
    Rotor,
    Propeller,
    Wind,
    Click,
    Typing,
    Explosion,
    Splash,
    Chime,
    GearMotor,
    Brake,
    Fanfare,
    Failure,
    Voice,
    Alarm,
    Music,
    Tone
};
// The synthesiser's voice for a clip name (a tone for names it does not know).
Sound sound_for_clip(std::string_view clip_name);
bool is_music(std::string_view clip_name);

class Mixer {
  public:
    // Voices ready from the start; more are added when every one is sounding, so no sound is dropped.
    static constexpr int kInitialVoices = 48;

    explicit Mixer(int sample_rate = 48000);

    // Takes this frame's sounding sources and new one-shots from `audio`. `music_on` and
    // `effects_on` are the player's stored switches; `muted` silences everything (window minimised).
    void update(const AudioSystem& audio, bool music_on, bool effects_on, bool muted = false);
    // Interleaved stereo floats in [-1, 1].
    void render(float* out, int frames);

    int sample_rate() const { return rate_; }
    int voices_sounding() const;

  private:
    struct Voice {
        const void* owner = nullptr;  // the AudioSource of a held voice; null for a one-shot
        const AudioClip* clip = nullptr;
        Sound sound = Sound::Tone;
        bool music = false;
        bool active = false;
        bool held = false;  // follows its source; ends when the source stops sounding
        bool seen = false;  // the source was sounding at the last update
        float volume = 0.0f, target_volume = 0.0f;
        float pitch = 1.0f;
        double time = 0.0;    // seconds into the sound
        double length = 0.0;  // one-shots end here
        float phase = 0.0f, phase2 = 0.0f, filter = 0.0f;
        std::uint32_t noise = 1;
    };
    Voice* held_voice(const void* owner, const AudioClip* clip);
    Voice* free_voice();
    float sample(Voice& v);

    std::mutex lock_;
    std::vector<Voice> voices_;
    int rate_;
    float master_ = 1.0f;
    std::size_t log_seen_ = 0;
    bool primed_ = false;  // sounds logged before the first update are history, not played
};

}  // namespace td::frontend
