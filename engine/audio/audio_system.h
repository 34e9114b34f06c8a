// AudioSystem: the clip library, the listener's master volume, the playback clock of every
// AudioSource and a log of what was played. There is no mixer: playback is bookkeeping that tests
// and the scripted driver read through the log and the sources' state.
//
// Clock: in begin_frame (step 1) every sounding source moves on by the frame's unscaled time times
// its pitch, so a sound keeps going while the game is paused by a time scale of 0. A sound started
// during frame N therefore reads time 0 for the rest of frame N and dt at frame N + 1.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/math/vec.h"
#include "engine/runtime/system.h"

namespace td {

class AudioSource;

enum class AudioEventKind : std::uint8_t { Play, OneShot, AtPoint, Pause, Unpause, Stop };
const char* to_string(AudioEventKind kind);

struct AudioEvent {
    AudioEventKind kind = AudioEventKind::Play;
    std::string clip;     // the clip's name; "" for pause, unpause and stop of a source without a clip
    std::string source;   // the source's object path, "" for a sound played at a point
    Vec3 position;        // where the source was (world space)
    float volume = 1.0f;  // the source's volume (times the scale for a one-shot); not the master volume
    float pitch = 1.0f;
    bool muted = false;
    std::uint64_t frame = 0;  // the engine's frame count when it happened
};

class AudioSystem : public EngineSystem {
  public:
    AudioSystem() = default;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Adds a clip, or changes the length of the one of that name (its pointer stays the same).
    const AudioClip* add_clip(std::string_view name, double length_seconds);
    // The clip of that name, or null. The pointer lives as long as the system: resolve once.
    const AudioClip* clip(std::string_view name) const;
    std::size_t clip_count() const { return clips_.size(); }

    // The listener's volume, 0 to 1 (values outside are clamped).
    float master_volume() const { return master_volume_; }
    void set_master_volume(float volume);

    const std::vector<AudioEvent>& log() const { return log_; }
    // The entries from `index` on (empty when index is at or past the end).
    std::span<const AudioEvent> log_since(std::size_t index) const;
    void clear_log() { log_.clear(); }
    void record(AudioEvent event) { log_.push_back(std::move(event)); }

    void begin_frame(Engine& engine) override;

    // Called by sources when they load and when they go.
    void add_source(AudioSource& source);
    void remove_source(AudioSource& source);
    std::size_t source_count() const { return sources_.size(); }
    // Every loaded source, for a mixer that sounds them.
    const std::vector<AudioSource*>& sources() const { return sources_; }

  private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };

    std::unordered_map<std::string, std::unique_ptr<AudioClip>, NameHash, std::equal_to<>> clips_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioEvent> log_;
    float master_volume_ = 1.0f;
};

}  // namespace td
