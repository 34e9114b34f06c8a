// The synthesiser and mixer rendered headless: a played clip is heard, stops when the clip stops,
// follows volume, mute, the stored switches and the master volume, and every clip the game names
// has a voice of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "frontend/mixer.h"
#include "tests/support/alloc_counter.h"

namespace {

using td::frontend::Mixer;
constexpr int kRate = 48000;
constexpr float kDt = 1.0f / 60.0f;
// 48000 / 60 is 800 samples per channel, the same sixtieth of a second that kDt moves the engine,
// so sound and game time keep step.
constexpr int kFrameSamples = kRate / 60;

// Root mean square of one frame's worth of samples.
double rms(Mixer& mixer) {
    // Two channels make 1600 floats for 800 samples. Rendering also moves the mixer on, so two
    // calls measure two successive stretches of sound.
    std::vector<float> buffer(2 * kFrameSamples);
    mixer.render(buffer.data(), kFrameSamples);
    double sum = 0;
    for (float s : buffer) sum += double(s) * s;
    return std::sqrt(sum / static_cast<double>(buffer.size()));
}

// Members are built in the order declared: engine must come before audio, which refers to a system
// added to it. source points into the engine's world and stays stopped until a test plays it.
class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        td::register_audio_classes();
        auto& o = engine.world().create_object("Engine");
        source = &o.add_component<td::AudioSource>();
        source->set_clip(audio.add_clip("engine_plane", 4.0));
        source->loop = true;
    }
    // Runs an engine frame, takes it into the mixer and renders what that frame would sound.
    double frame(bool music_on = true, bool effects_on = true) {
        // The engine frame must come first, so that update reads this frame's audio state before
        // render sounds it.
        engine.frame(kDt);
        mixer.update(audio, music_on, effects_on);
        return rms(mixer);
    }
    td::Engine engine;
    td::AudioSystem& audio = engine.add_system<td::AudioSystem>();
    td::AudioSource* source = nullptr;
    Mixer mixer{kRate};
};

TEST_F(MixerTest, APlayedClipIsHeardAndStopsWhenTheClipStops) {
    EXPECT_EQ(frame(), 0.0);
    source->play();
    frame();
    EXPECT_GT(frame(), 0.01);
    source->stop();
    frame();  // the short fade out
    frame();
    EXPECT_EQ(frame(), 0.0);
    EXPECT_EQ(mixer.voices_sounding(), 0);
}

TEST_F(MixerTest, MuteSwitchesMasterVolumeAndPauseSilenceTheSource) {
    source->play();
    frame();
    const double loud = frame();
    ASSERT_GT(loud, 0.01);
    struct Case {
        const char* what;
        std::function<void()> apply, undo;
        bool effects_on;
    };
    // The effects switch is an argument of frame(), so its case has nothing to apply or undo.
    // Music stays on throughout, so engine_plane must count as an effect.
    const Case cases[] = {
        {"muted source", [&] { source->mute = true; }, [&] { source->mute = false; }, true},
        {"effects switched off", [] {}, [] {}, false},
        {"master volume 0", [&] { audio.set_master_volume(0.0f); }, [&] { audio.set_master_volume(1.0f); },
         true},
        {"paused", [&] { source->pause(); }, [&] { source->unpause(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply();
        for (int i = 0; i < 30; ++i) frame(true, c.effects_on);  // the volume glides down
        // After half a second of gliding, 2 per cent of the loud level counts as silence: with
        // loud at 0.1 the limit is 0.002.
        EXPECT_LT(frame(true, c.effects_on), loud * 0.02);
        c.undo();
        // The sound must be back before the next case, which could otherwise pass on leftover
        // silence.
        for (int i = 0; i < 30; ++i) frame();
        EXPECT_GT(frame(), loud * 0.5);
    }
}

TEST_F(MixerTest, AOneShotSoundsForItsClipLengthOnly) {
    const td::AudioClip* click = audio.add_clip("click", 0.15);
    // Gives the mixer its first update before the shot is logged; otherwise the click would be
    // taken as history and stay silent.
    frame();
    source->play_one_shot(click);
    EXPECT_GT(frame(), 0.0);
    // 0.15 s is 9 frames. The frame measured above and these twelve make 13, so the click is over
    // by the last check.
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_EQ(frame(), 0.0);
}

TEST_F(MixerTest, OneShotsLoggedBeforeTheMixerStartedAreNotReplayed) {
    // One frame later a 2.5 s clip is far from its end, so silence here cannot come from the clip
    // running out.
    source->play_one_shot(audio.add_clip("explosion", 2.5));
    engine.frame(kDt);
    Mixer late(kRate);
    late.update(audio, true, true);
    EXPECT_EQ(rms(late), 0.0);
}

TEST_F(MixerTest, HalvingTheVolumeRoughlyHalvesTheLevel) {
    source->play();
    for (int i = 0; i < 30; ++i) frame();
    const double full = frame();
    source->volume = 0.5f;
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(frame() / full, 0.5, 0.15);
}

TEST_F(MixerTest, SteadyMixingAllocatesNothing) {
    source->play();
    // Warm-up frames let first-time allocations happen before counting starts. The counted loop
    // does not use frame(), because rms() allocates a buffer on each call.
    for (int i = 0; i < 5; ++i) frame();
    std::vector<float> buffer(2 * kFrameSamples);
    td::test::AllocationCounter counter;
    for (int i = 0; i < 20; ++i) {
        engine.frame(kDt);
        mixer.update(audio, true, true);
        mixer.render(buffer.data(), kFrameSamples);
    }
    EXPECT_EQ(counter.allocations(), 0);
}

TEST(MixerVoices, EveryGameClipHasASoundAndIsNotSilent) {
    std::ifstream in(std::filesystem::path(TOUCHDOWN_CONTENT_DIR) / "audio" / "clips.json");
    ASSERT_TRUE(in);
    const auto doc = nlohmann::json::parse(in);
    ASSERT_FALSE(doc["clips"].empty());
    td::register_audio_classes();
    for (const auto& clip : doc["clips"]) {
        const auto name = clip["name"].get<std::string>();
        SCOPED_TRACE(name);
        EXPECT_TRUE(td::frontend::sound_for_clip(name) != td::frontend::Sound::Tone || name == "tone")
            << name;
        // A new engine and mixer for each clip keep one clip's sound out of the next one's level.
        td::Engine engine;
        auto& audio = engine.add_system<td::AudioSystem>();
        auto& s = engine.world().create_object("S").add_component<td::AudioSource>();
        s.set_clip(audio.add_clip(name, clip["length"].get<double>()));
        s.play();
        Mixer mixer(kRate);
        double loudest = 0;
        for (int i = 0; i < 20; ++i) {
            engine.frame(kDt);
            mixer.update(audio, true, true);
            // Keeping the loudest of 20 frames lets a sound pass that starts softly or dies away
            // within that third of a second.
            loudest = std::max(loudest, rms(mixer));
        }
        EXPECT_GT(loudest, 0.005);
    }
}

}  // namespace

namespace {

TEST_F(MixerTest, MoreSoundsAtOnceThanTheFirstVoicesAreAllHeard) {
    // The first update only takes the log's history; the sounds below are new.
    frame();
    // Two seconds outlast the single frame rendered below, so no click ends before the voices are
    // counted.
    const td::AudioClip* click = audio.add_clip("click", 2.0);
    constexpr int kSounds = Mixer::kInitialVoices + 12;
    for (int i = 0; i < kSounds; ++i) source->play_one_shot(click);
    source->play();
    frame();
    EXPECT_EQ(mixer.voices_sounding(), kSounds + 1);  // every click and the engine loop
}

}  // namespace
