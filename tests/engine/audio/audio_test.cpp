// Audio playback bookkeeping driven by fixed frames: clip timing with pitch, looping, pausing and
// stopping; one-shots over a clip; temporary sources played at a point; and the event log,
// including that quiet frames log nothing and allocate nothing.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "tests/support/alloc_counter.h"

namespace td {
namespace {

// Binary fractions keep the expected times exact.
constexpr float kDt = 0.25f;

class Audio : public ::testing::Test {
  protected:
    void SetUp() override {
        register_audio_classes();
        one_second = audio.add_clip("engine_hum", 1.0);
        half_second = audio.add_clip("click", 0.5);
    }

    AudioSource& make_source(const std::string& name, const AudioClip* clip) {
        auto& o = engine.world().create_object(name);
        auto& s = o.add_component<AudioSource>();
        s.set_clip(clip);
        return s;
    }

    Engine engine;
    AudioSystem& audio = engine.add_system<AudioSystem>();
    const AudioClip* one_second = nullptr;
    const AudioClip* half_second = nullptr;
};

TEST_F(Audio, ClipsAreStableByName) {
    EXPECT_EQ(audio.clip("engine_hum"), one_second);
    EXPECT_EQ(audio.clip("missing"), nullptr);
    // Re-adding changes the length in place, so resolved pointers stay good.
    EXPECT_EQ(audio.add_clip("engine_hum", 2.0), one_second);
    EXPECT_DOUBLE_EQ(one_second->length, 2.0);
    EXPECT_EQ(audio.clip_count(), 2u);
}

TEST_F(Audio, PlaybackTimeFollowsUnscaledTimeTimesPitch) {
    struct Case {
        const char* name;
        bool loop;
        float pitch;
        int frames;
        bool playing;
        double time;
    };
    const Case cases[] = {
        {"three quarters in", false, 1.0f, 3, true, 0.75},
        {"ends on the frame that reaches the length", false, 1.0f, 4, false, 0.0},
        {"looping wraps", true, 1.0f, 5, true, 0.25},
        {"looping wraps exactly to the start", true, 1.0f, 8, true, 0.0},
        {"double pitch ends in half the frames", false, 2.0f, 2, false, 0.0},
        {"double pitch one frame in", false, 2.0f, 1, true, 0.5},
        {"half pitch", true, 0.5f, 3, true, 0.375},
        {"pitch zero stands still", false, 0.0f, 40, true, 0.0},
        {"negative pitch stands still", false, -1.0f, 40, true, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = make_source(c.name, one_second);
        s.loop = c.loop;
        s.pitch = c.pitch;
        s.play();
        // The game is paused: audio keeps its own clock.
        engine.time().time_scale = 0.0f;
        engine.run_frames(c.frames, kDt);
        EXPECT_EQ(s.is_playing(), c.playing);
        EXPECT_DOUBLE_EQ(s.playback_time(), c.time);
        s.stop();
    }
}

TEST_F(Audio, AClipStartedDuringAFrameStartsCountingAtTheNext) {
    auto& s = make_source("src", one_second);
    engine.frame(kDt);
    s.play();
    EXPECT_DOUBLE_EQ(s.playback_time(), 0.0);
    engine.frame(kDt);
    EXPECT_DOUBLE_EQ(s.playback_time(), 0.25);
}

TEST_F(Audio, PauseKeepsTheTimeUnpauseResumesStopRewinds) {
    auto& s = make_source("src", one_second);
    s.play();
    engine.run_frames(2, kDt);
    s.pause();
    EXPECT_FALSE(s.is_playing());
    EXPECT_TRUE(s.is_paused());
    engine.run_frames(10, kDt);
    EXPECT_DOUBLE_EQ(s.playback_time(), 0.5);
    s.unpause();
    EXPECT_TRUE(s.is_playing());
    engine.frame(kDt);
    EXPECT_DOUBLE_EQ(s.playback_time(), 0.75);
    s.stop();
    EXPECT_FALSE(s.is_playing());
    EXPECT_DOUBLE_EQ(s.playback_time(), 0.0);
    engine.run_frames(3, kDt);
    EXPECT_DOUBLE_EQ(s.playback_time(), 0.0);
    // Play always starts over, also from a pause.
    s.play();
    engine.run_frames(3, kDt);
    s.pause();
    s.play();
    EXPECT_DOUBLE_EQ(s.playback_time(), 0.0);
    EXPECT_TRUE(s.is_playing());
}

TEST_F(Audio, OneShotPlaysOverTheClipWithoutChangingIt) {
    auto& s = make_source("src", one_second);
    s.loop = true;
    s.play();
    engine.frame(kDt);
    s.play_one_shot(half_second, 0.5f);
    s.play_one_shot(half_second);
    EXPECT_EQ(s.resolved_clip(), one_second);
    EXPECT_EQ(s.clip, "engine_hum");
    EXPECT_EQ(s.one_shots_playing(), 2u);
    EXPECT_DOUBLE_EQ(s.playback_time(), 0.25);  // the clip was not restarted
    engine.frame(kDt);
    EXPECT_EQ(s.one_shots_playing(), 2u);
    engine.frame(kDt);  // half a second in: both end
    EXPECT_EQ(s.one_shots_playing(), 0u);
    EXPECT_TRUE(s.is_playing());

    // A one-shot needs no clip on the source, and stop ends it.
    auto& bare = make_source("bare", nullptr);
    bare.play();
    EXPECT_FALSE(bare.is_playing());
    bare.play_one_shot(one_second);
    EXPECT_EQ(bare.one_shots_playing(), 1u);
    bare.stop();
    EXPECT_EQ(bare.one_shots_playing(), 0u);

    // Pausing holds the one-shots too.
    bare.play_one_shot(half_second);
    bare.pause();
    engine.run_frames(4, kDt);
    EXPECT_EQ(bare.one_shots_playing(), 1u);
    bare.unpause();
    engine.run_frames(2, kDt);
    EXPECT_EQ(bare.one_shots_playing(), 0u);
}

TEST_F(Audio, SetClipResolvesByNameAndStopsTheOldClip) {
    auto& s = make_source("src", one_second);
    s.play();
    engine.frame(kDt);
    s.set_clip(half_second);
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(s.clip, "click");
    // Setting the name field directly is picked up by the next play.
    s.clip = "engine_hum";
    s.play();
    EXPECT_EQ(s.resolved_clip(), one_second);
    s.clip = "no_such_clip";
    s.stop();
    s.play();
    EXPECT_EQ(s.resolved_clip(), nullptr);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(Audio, SceneFieldsResolveOnLoadAndPlayOnAwakeRunsOnEachEnable) {
    auto& world = engine.world();
    world.begin_build();
    auto& o = world.create_object("Music");
    auto& s = o.add_component<AudioSource>();
    s.clip = "engine_hum";
    s.loop = true;
    s.play_on_awake = true;
    EXPECT_EQ(s.resolved_clip(), nullptr);
    world.end_build();
    EXPECT_EQ(s.resolved_clip(), one_second);
    EXPECT_TRUE(s.is_playing());
    engine.frame(kDt);

    // Disabling stops it; it cannot be played while disabled; enabling plays it from the start.
    o.set_active(false);
    EXPECT_FALSE(s.is_playing());
    s.play();
    s.play_one_shot(half_second);
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(s.one_shots_playing(), 0u);
    o.set_active(true);
    EXPECT_TRUE(s.is_playing());
    EXPECT_DOUBLE_EQ(s.playback_time(), 0.0);

    // A copy resolves its own clip from the copied name.
    auto& copy = world.spawn(o);
    auto* cs = copy.get_component<AudioSource>();
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->resolved_clip(), one_second);
    EXPECT_TRUE(cs->is_playing());
}

TEST_F(Audio, SourcesLeaveTheSystemWhenDestroyed) {
    auto& s = make_source("src", one_second);
    auto& other = make_source("other", half_second);
    EXPECT_EQ(audio.source_count(), 2u);
    engine.world().destroy(s.object());
    engine.frame(kDt);
    EXPECT_EQ(audio.source_count(), 1u);
    other.play();
    engine.frame(kDt);  // the remaining source is still advanced
    EXPECT_DOUBLE_EQ(other.playback_time(), 0.25);
}

TEST_F(Audio, ClipAtPointPlaysFromATemporaryObjectThatGoesWhenTheClipEnds) {
    audio.clear_log();
    engine.frame(kDt);
    SceneObject* o = play_clip_at_point(engine.world(), half_second, {1, 2, 3}, 0.8f);
    ASSERT_NE(o, nullptr);
    auto* s = o->get_component<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->is_playing());
    EXPECT_EQ(s->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_TRUE(s->spatial);

    ASSERT_EQ(audio.log().size(), 1u);
    const AudioEvent& e = audio.log()[0];
    EXPECT_EQ(e.kind, AudioEventKind::AtPoint);
    EXPECT_EQ(e.clip, "click");
    EXPECT_EQ(e.source, "");
    EXPECT_EQ(e.position, (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(e.volume, 0.8f);
    EXPECT_EQ(e.frame, 1u);

    engine.frame(kDt);  // 0.25 s in
    EXPECT_NE(engine.world().find_any("One shot audio"), nullptr);
    engine.frame(kDt);  // 0.5 s: the clip ends during this frame and the object goes at its end
    EXPECT_EQ(engine.world().find_any("One shot audio"), nullptr);
    EXPECT_EQ(audio.source_count(), 0u);
    EXPECT_EQ(audio.log().size(), 1u);  // the natural end is not an event

    EXPECT_EQ(play_clip_at_point(engine.world(), nullptr, {}, 1.0f), nullptr);
    Engine silent;  // no AudioSystem: nothing could end the sound, so nothing starts
    EXPECT_EQ(play_clip_at_point(silent.world(), half_second, {}, 1.0f), nullptr);
    EXPECT_EQ(silent.world().object_count(), 0u);
}

TEST_F(Audio, LogRecordsEveryStateChangeWithItsContext) {
    auto& parent = engine.world().create_object("Plane");
    parent.transform().set_position({10, 0, 0});
    auto& child = engine.world().create_object("Engine", &parent);
    auto& s = child.add_component<AudioSource>();
    s.set_clip(one_second);
    s.volume = 0.5f;
    s.pitch = 1.5f;
    s.mute = true;
    engine.frame(kDt);
    audio.clear_log();

    s.play();  // frame 1
    s.play_one_shot(half_second, 0.5f);
    engine.frame(kDt);
    s.pause();  // frame 2
    s.pause();  // already paused: not an event
    s.unpause();
    s.unpause();
    engine.frame(kDt);
    s.stop();  // frame 3
    s.stop();
    s.pause();  // nothing sounds: not an event

    const std::vector<std::pair<AudioEventKind, std::string>> expected = {
        {AudioEventKind::Play, "engine_hum"},  {AudioEventKind::OneShot, "click"},
        {AudioEventKind::Pause, "engine_hum"}, {AudioEventKind::Unpause, "engine_hum"},
        {AudioEventKind::Stop, "engine_hum"},
    };
    ASSERT_EQ(audio.log().size(), expected.size());
    const std::uint64_t frames[] = {1, 1, 2, 2, 3};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const AudioEvent& e = audio.log()[i];
        EXPECT_EQ(e.kind, expected[i].first);
        EXPECT_EQ(e.clip, expected[i].second);
        EXPECT_EQ(e.source, "Plane/Engine");
        EXPECT_EQ(e.position, (Vec3{10, 0, 0}));
        EXPECT_FLOAT_EQ(e.pitch, 1.5f);
        EXPECT_TRUE(e.muted);
        EXPECT_EQ(e.frame, frames[i]);
    }
    EXPECT_FLOAT_EQ(audio.log()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(audio.log()[1].volume, 0.25f);  // source volume times the one-shot's scale

    ASSERT_EQ(audio.log_since(3).size(), 2u);
    EXPECT_EQ(audio.log_since(3)[0].kind, AudioEventKind::Unpause);
    EXPECT_TRUE(audio.log_since(5).empty());
    EXPECT_TRUE(audio.log_since(99).empty());
    EXPECT_STREQ(to_string(AudioEventKind::OneShot), "one_shot");
    audio.clear_log();
    EXPECT_TRUE(audio.log().empty());
}

// A long game keeps only the newest events: numbers still count every event since the clear,
// older ones read as gone, and once the ring is full logging allocates nothing.
TEST_F(Audio, TheLogKeepsTheNewestEventsAndStopsAllocatingWhenFull) {
    auto& s = make_source("horn", one_second);
    constexpr std::size_t kCap = AudioLog::kCapacity;
    const auto play_frames = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            s.play_one_shot(half_second, 1.0f / static_cast<float>(1 + i % 4));
            engine.frame(kDt);
        }
    };
    play_frames(kCap + 10);
    const AudioLog& log = audio.log();
    ASSERT_EQ(log.size(), kCap + 10);
    EXPECT_EQ(log.first(), 10u);
    EXPECT_EQ(static_cast<std::size_t>(std::distance(log.begin(), log.end())), kCap);
    EXPECT_EQ(log.back().frame, log[log.size() - 1].frame);
    EXPECT_EQ(log.back().clip, "click");
    EXPECT_FLOAT_EQ(log[kCap + 9].volume, 1.0f / static_cast<float>(1 + (kCap + 9) % 4));
    EXPECT_FLOAT_EQ(log[10].volume, 1.0f / static_cast<float>(1 + 10 % 4));
    EXPECT_LT(log[10].frame, log[11].frame);
    // Asking from a number that is gone gives what is kept; from the end gives nothing.
    EXPECT_EQ(audio.log_since(0).size(), kCap);
    EXPECT_EQ(audio.log_since(0)[0].frame, log[10].frame);
    EXPECT_EQ(audio.log_since(kCap + 8).size(), 2u);
    EXPECT_TRUE(audio.log_since(log.size()).empty());
    {
        test::AllocationCounter counter;
        play_frames(2 * kCap);
        EXPECT_EQ(counter.allocations(), 0);
    }
    EXPECT_EQ(log.size(), 3 * kCap + 10);
    EXPECT_EQ(log.first(), 2 * kCap + 10);
    // A clear starts the numbers again and reuses the storage.
    audio.clear_log();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(log.begin(), log.end());
    play_frames(3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.first(), 0u);
    EXPECT_FLOAT_EQ(log[2].volume, 1.0f / 3.0f);
}

TEST_F(Audio, SteadyPlaybackLogsNothingAndAllocatesNothing) {
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 8; ++i) {
        auto& s = make_source("loop" + std::to_string(i), i % 2 ? one_second : half_second);
        s.loop = true;
        s.play();
        s.play_one_shot(one_second);  // these end during the counted frames
        sources.push_back(&s);
    }
    engine.frame(kDt);
    const std::size_t logged = audio.log().size();
    {
        test::AllocationCounter counter;
        engine.run_frames(20, kDt);
        EXPECT_EQ(counter.allocations(), 0);
    }
    EXPECT_EQ(audio.log().size(), logged);
    for (auto* s : sources) {
        EXPECT_TRUE(s->is_playing());
        EXPECT_EQ(s->one_shots_playing(), 0u);
    }
}

TEST_F(Audio, MasterVolumeIsClamped) {
    EXPECT_FLOAT_EQ(audio.master_volume(), 1.0f);
    audio.set_master_volume(0.0f);
    EXPECT_FLOAT_EQ(audio.master_volume(), 0.0f);
    audio.set_master_volume(3.0f);
    EXPECT_FLOAT_EQ(audio.master_volume(), 1.0f);
    audio.set_master_volume(-1.0f);
    EXPECT_FLOAT_EQ(audio.master_volume(), 0.0f);
}

TEST_F(Audio, OperationsAreReachableByName) {
    auto& s = make_source("src", one_second);
    const ClassInfo* info = ClassRegistry::global().find("AudioSource");
    ASSERT_NE(info, nullptr);
    info->find_op("play")->invoke(s, Arg::none());
    EXPECT_TRUE(s.is_playing());
    info->find_op("pause")->invoke(s, Arg::none());
    EXPECT_TRUE(s.is_paused());
    info->find_op("unpause")->invoke(s, Arg::none());
    EXPECT_TRUE(s.is_playing());
    info->find_op("stop")->invoke(s, Arg::none());
    EXPECT_FALSE(s.is_playing());
    for (const char* f : {"clip", "volume", "pitch", "loop", "mute", "play_on_awake", "spatial"})
        EXPECT_NE(info->find_field(f), nullptr) << f;
}

}  // namespace
}  // namespace td
