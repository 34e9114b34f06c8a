// AudioSystem: the clip library, the listener's master volume, the playback clock of every
// AudioSource and a log of what was played. There is no mixer: playback is bookkeeping that tests
// and the scripted driver read through the log and the sources' state.
//
// Clock: in begin_frame (step 1) every sounding source moves on by the frame's unscaled time times
// its pitch, so a sound keeps going while the game is paused by a time scale of 0. A sound started
// during frame N therefore reads time 0 for the rest of frame N and dt at frame N + 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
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

// The most recent audio events. Events are numbered from the last clear: size() is how many were
// recorded since, and only the newest kCapacity of them are kept (numbers first() to size() - 1),
// so a long game's log stays bounded. Once full, recording reuses the oldest slot and allocates
// nothing for names that fit the slot's earlier ones.
class AudioLog {
  public:
    static constexpr std::size_t kCapacity = 4096;

    // Walks numbered events; the number picks the slot.
    class Iterator {
      public:
        using value_type = AudioEvent;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const AudioLog* log, std::size_t i) : log_(log), i_(i) {}
        const AudioEvent& operator*() const { return (*log_)[i_]; }
        const AudioEvent* operator->() const { return &(*log_)[i_]; }
        Iterator& operator++() { return ++i_, *this; }
        Iterator operator++(int) { return Iterator(log_, i_++); }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }

      private:
        const AudioLog* log_ = nullptr;
        std::size_t i_ = 0;
    };

    // The kept events from one number on; element 0 is the first of them.
    struct Range {
        const AudioLog* log;
        std::size_t from, to;
        Iterator begin() const { return {log, from}; }
        Iterator end() const { return {log, to}; }
        std::size_t size() const { return to - from; }
        bool empty() const { return from == to; }
        const AudioEvent& operator[](std::size_t i) const { return (*log)[from + i]; }
    };

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The oldest number still kept.
    std::size_t first() const { return count_ - kept_; }
    // Event number i, for first() <= i < size().
    const AudioEvent& operator[](std::size_t i) const { return ring_[i % kCapacity]; }
    const AudioEvent& back() const { return (*this)[count_ - 1]; }
    Iterator begin() const { return {this, first()}; }
    Iterator end() const { return {this, count_}; }
    // The kept events numbered `from` on (those older than first() are gone).
    Range since(std::size_t from) const;

    void record(const AudioEvent& event);
    void clear() { count_ = kept_ = 0; }

  private:
    std::vector<AudioEvent> ring_;  // grows to kCapacity, then slots are reused
    std::size_t count_ = 0;
    std::size_t kept_ = 0;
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

    const AudioLog& log() const { return log_; }
    // The kept entries from `index` on (empty when index is at or past the end).
    AudioLog::Range log_since(std::size_t index) const { return log_.since(index); }
    void clear_log() { log_.clear(); }
    void record(const AudioEvent& event) { log_.record(event); }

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
    AudioLog log_;
    float master_volume_ = 1.0f;
};

}  // namespace td
