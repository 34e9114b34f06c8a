// The sound manager and the audio switches: every named effect with its clip, volume and place,
// the switches read from the store, the source groups at startDelay and after a pause, and the
// toggles that save at once.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/reflection.h"
#include "engine/storage/settings_store.h"
#include "game/audio/MyAudioSettings.h"
#include "game/core/keys.h"
#include "tests/game/mission/flow_fixture.h"
#include "tests/support/temp_dir.h"

namespace game::test {
namespace {

// Plays effects and pauses or resumes source groups in a simulated game, then judges the outcome
// by the audio log and the state of the sources. A table ties each operation name to the clip
// field it plays, so one loop can fill the clips and another can call the operations by name. The
// two switches are static members of MyAudioSettings and also have keys in the store; tests set
// either side and then run the code that reads it. A second fixture, with a temporary directory
// for its store file, compares the held switches with what is in memory and on disk.
struct NamedEffect {
    const char* op;
    std::string PlaySound::*clip;
    float volume;
};

// Every named effect except the typing key, whose volume is random.
const NamedEffect kEffects[] = {
    {"PlayButtonSound", &PlaySound::buttonClickSound, 1.0f},
    {"PlayCrashSound", &PlaySound::explosionSound, 1.0f},
    {"PlaysplashSound", &PlaySound::splashSound, 1.0f},
    {"PlayCollectSound", &PlaySound::collectSound, 1.0f},
    {"PlayStarSound", &PlaySound::star_Sound, 1.0f},
    {"PlayWelldoneSound", &PlaySound::Welldone, 1.0f},
    {"PlayFailedSound", &PlaySound::mission_failed, 1.0f},
    {"PlayCompleteSound", &PlaySound::mission_complete, 1.0f},
    {"PlayGearInSound", &PlaySound::landing_in, 1.0f},
    {"PlayGearOutSound", &PlaySound::landing_out, 1.0f},
    {"PlayFollowRouteSound", &PlaySound::follow_route_line, 1.0f},
    {"PlayOutOfRouteSound", &PlaySound::out_of_route, 1.0f},
    {"PlayPassThroughSound", &PlaySound::pass_through_squares, 1.0f},
    {"PlayIncreaseSpeedSound", &PlaySound::increase_speed, 1.0f},
    {"PlayLandedSuccessfullySound", &PlaySound::LandedSuccessfully, 1.0f},
    {"PlaySlowSpeedSound", &PlaySound::slow_speed_down, 1.0f},
    {"PlayBrakeSound", &PlaySound::brake, 0.7f},
    {"PlayLovely_seaside_Sound", &PlaySound::lovely_seaside, 1.0f},
    {"PlayDont_WorrySound", &PlaySound::dont_worry, 1.0f},
    {"PlayO_myGoshSound", &PlaySound::oh_my_gosh, 1.0f},
    {"PlayThe_Engine_blownSound", &PlaySound::the_engine_is_almost_to_blow, 1.0f},
};

// Three unlike coordinates away from zero, so a sound played at the origin or with two axes
// swapped would not match.
const td::Vec3 kCameraAt{3.0f, 40.0f, -7.5f};

class SoundManager : public FlowTest {
  protected:
    // A scene's sound manager with every effect clip set (clip "fx_<op>"), the main camera at
    // kCameraAt and one music, engine and flight source each, all sounding from the start.
    // With `settings`, the scene also holds a MyAudioSettings.
    PlaySound& build(bool settings = false, bool camera = true) {
        // Clips, links and play_on_awake are set after add_component, so the components must not
        // wake before end_build; the tests expect the sources to be sounding once this returns.
        world().begin_build();
        if (settings) object("AudioSettings").add_component<MyAudioSettings>();
        td::SceneObject& cam = object("MainCamera");
        cam.transform().set_position(kCameraAt);
        auto& s = object("SoundManager").add_component<PlaySound>();
        // Without the link the camera object still exists, so an effect can fail only for want of
        // the reference.
        if (camera) s.main_camera = &cam;
        for (const NamedEffect& e : kEffects) {
            // Each field gets a name of its own, such as "fx_PlayBrakeSound", so a logged clip
            // shows which field the operation used.
            s.*e.clip = std::string("fx_") + e.op;
            audio().add_clip(s.*e.clip, 0.4);
        }
        s.typing_Sound = "fx_typing";
        audio().add_clip(s.typing_Sound, 0.1);
        music = &source("Music", kMusicClip);
        engine_source = &source("Engine", kEngineClip);
        wind = &source("Wind", kWindClip);
        // The null entries here and in the next group require the code that walks the groups to
        // step over empty slots.
        s.awakeAudioSources = {music, nullptr};
        s.PlaneAudioSources = {nullptr, engine_source};
        s.FlyAudioSources = {wind};
        world().end_build();
        return s;
    }
    td::AudioSource& source(const std::string& name, const char* clip) {
        auto& a = object(name).add_component<td::AudioSource>();
        a.clip = clip;
        // A looping source does not run out, so one that falls silent during a test was paused or
        // stopped.
        a.loop = true;
        a.play_on_awake = true;
        return a;
    }
    // Calls an operation by its registered name. A failed ASSERT leaves only this helper, which is
    // why it returns void; the calling test carries on.
    static void call(PlaySound& s, const char* op) {
        const td::OpInfo* info = s.class_info().find_op(op);
        ASSERT_NE(info, nullptr) << op;
        info->invoke(s, td::Arg::none());
    }
    // Counts one-shot sounds logged since `from`, a log size the caller takes before acting. Other
    // kinds of entry, such as those of the looping sources, are left out.
    std::size_t at_point_events(std::size_t from) {
        std::size_t n = 0;
        for (const auto& e : audio().log_since(from))
            if (e.kind == td::AudioEventKind::AtPoint) ++n;
        return n;
    }

    td::AudioSource* music = nullptr;
    td::AudioSource* engine_source = nullptr;
    td::AudioSource* wind = nullptr;
};

TEST_F(SoundManager, EveryNamedEffectPlaysItsClipOnceAtTheCameraAtItsVolume) {
    PlaySound& s = build();
    frame();
    for (const NamedEffect& e : kEffects) {
        SCOPED_TRACE(e.op);
        const std::size_t from = audio().log().size();
        call(s, e.op);
        const auto events = audio().log_since(from);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, td::AudioEventKind::AtPoint);
        EXPECT_EQ(events[0].clip, s.*e.clip);
        EXPECT_FLOAT_EQ(events[0].volume, e.volume);
        EXPECT_EQ(events[0].position, kCameraAt);
    }
    // Fire and forget: each left its own temporary source, and they overlap.
    EXPECT_EQ(world().find_components<td::AudioSource>().size(), 3u + std::size(kEffects));
    frames(60);
    EXPECT_EQ(world().find_components<td::AudioSource>().size(), 3u) << "temporary sources go when done";
}

TEST_F(SoundManager, TypingKeyPicksAFreshVolumeFromTwoTenthsUpToThreeTenths) {
    PlaySound& s = build();
    frame();
    const std::size_t from = audio().log().size();
    for (int i = 0; i < 200; ++i) s.play_Typing_Sound1();
    std::set<float> volumes;
    // Lies outside the volume range, so the first sound is never counted as a repeat.
    float previous = -1.0f;
    int repeats = 0;
    for (const auto& e : audio().log_since(from)) {
        ASSERT_EQ(e.clip, "fx_typing");
        EXPECT_GE(e.volume, 0.2f);
        EXPECT_LT(e.volume, 0.3f);
        if (e.volume == previous) ++repeats;
        previous = e.volume;
        volumes.insert(e.volume);
    }
    EXPECT_EQ(at_point_events(from), 200u);
    // Two independent draws may happen to be equal, so a couple of equal neighbours are allowed; a
    // fixed volume would give 199.
    EXPECT_LE(repeats, 2) << "the volume must change from call to call";
    EXPECT_GE(volumes.size(), 150u);
    // For even draws, the chance that all 200 miss the lowest tenth of the range, 0.20 to 0.21, is
    // 0.9 to the power 200, below one in a billion. The same holds for the top tenth.
    EXPECT_LT(*volumes.begin(), 0.21f) << "the whole range is used";
    EXPECT_GT(*volumes.rbegin(), 0.29f);
}

TEST_F(SoundManager, MissingClipOrCameraPlaysNothing) {
    struct Case {
        const char* name;
        const char* clip;  // null: the field stays as built
        bool camera;
        bool plays;
    };
    const Case cases[] = {
        {"all present", nullptr, true, true},
        {"no clip named", "", true, false},
        {"clip not in the library", "no_such_clip", true, false},
        {"no main camera", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh. Otherwise the temporary source of the first case could still be
        // found by name in the cases that must play nothing.
        start_process();
        world().begin_build();
        auto& s = object("SoundManager").add_component<PlaySound>();
        td::SceneObject& cam = object("MainCamera");
        // The camera object is made in every case; only the manager's reference to it is left out.
        if (c.camera) s.main_camera = &cam;
        audio().add_clip("fx_click", 0.2);
        s.buttonClickSound = c.clip ? c.clip : "fx_click";
        world().end_build();
        frame();
        const std::size_t from = audio().log().size();
        s.PlayButtonSound();
        EXPECT_EQ(at_point_events(from), c.plays ? 1u : 0u);
        EXPECT_EQ(world().find_any("One shot audio") != nullptr, c.plays);
    }
}

TEST_F(SoundManager, StoredSwitchesDecideEffectsAndSourceGroupsAtStartDelay) {
    // An empty optional leaves the key out of the store, which is not the same as storing 0: an
    // absent switch ends up on, a stored 0 off.
    struct Case {
        std::optional<int> sfx;
        std::optional<int> music;
        bool effects_on;
        bool music_on;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, true},
        {1, 1, true, true},
        {0, 1, false, true},
        {1, 0, true, false},
        {2, 2, false, false},  // anything but 1 is off
        {-1, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("SFX " + (c.sfx ? std::to_string(*c.sfx) : "absent") + ", BackgroundSound " +
                     (c.music ? std::to_string(*c.music) : "absent"));
        start_process();
        // The switches go into the store before the scene is built, so the components find them
        // there when they start.
        if (c.sfx) store().set_int(keys::SFX, *c.sfx);
        if (c.music) store().set_int(keys::BackgroundSound, *c.music);
        PlaySound& s = build(/*settings=*/true);
        // The sources start whatever the switches say; it is the later step at startDelay that
        // silences them.
        ASSERT_TRUE(music->is_playing() && engine_source->is_playing() && wind->is_playing());
        frames(3);
        EXPECT_TRUE(engine_source->is_playing()) << "nothing changes before startDelay";

        run_game_seconds(0.1);
        EXPECT_EQ(music->is_playing(), c.music_on);
        // Switched-off groups must be paused, not stopped, so that they can later go on from the
        // same place.
        EXPECT_EQ(music->is_paused(), !c.music_on);
        EXPECT_EQ(engine_source->is_playing(), c.effects_on);
        EXPECT_EQ(engine_source->is_paused(), !c.effects_on);
        EXPECT_EQ(wind->is_playing(), c.effects_on);

        const std::size_t from = audio().log().size();
        for (const NamedEffect& e : kEffects) call(s, e.op);
        s.play_Typing_Sound1();
        // With effects on, the 21 table entries and the typing key make 22 sounds. The music
        // switch has no say in this.
        EXPECT_EQ(at_point_events(from), c.effects_on ? std::size(kEffects) + 1 : 0u);
    }
}

TEST_F(SoundManager, UpdateValuesFromPrefsReadsBothSwitchesOnlyWhenStored) {
    PlaySound& s = build();
    // Both start at 0 with no key stored, so the first call must leave them at 0 rather than put
    // back a default of 1.
    MyAudioSettings::soundEffects = 0;
    MyAudioSettings::background = 0;
    s.UpdateValuesFromPrefs();
    EXPECT_EQ(MyAudioSettings::soundEffects, 0);
    EXPECT_EQ(MyAudioSettings::background, 0);
    store().set_int(keys::SFX, 2);
    store().set_int(keys::BackgroundSound, 1);
    s.UpdateValuesFromPrefs();
    // The stored 2 is held as it is, not turned into 0; it counts as off only when an effect is
    // about to play.
    EXPECT_EQ(MyAudioSettings::soundEffects, 2);
    EXPECT_EQ(MyAudioSettings::background, 1);
    const std::size_t from = audio().log().size();
    s.PlayButtonSound();
    EXPECT_EQ(at_point_events(from), 0u) << "a stored 2 counts as off";
}

TEST_F(SoundManager, ChecksResumePausedSourcesWhereTheyStopped) {
    PlaySound& s = build();
    run_game_seconds(1.0);
    ASSERT_TRUE(engine_source->is_playing());
    // Pauses the engine source as well as the flight source, as the checks below show;
    // PauseBgMusic handles the music.
    s.flySound_Pause();
    s.PauseBgMusic();
    EXPECT_TRUE(engine_source->is_paused());
    EXPECT_TRUE(wind->is_paused());
    EXPECT_TRUE(music->is_paused());
    const double engine_at = engine_source->playback_time();
    const double music_at = music->playback_time();
    // The position must be well past zero, or the comparison further down could not tell a resumed
    // source from a restarted one.
    ASSERT_GT(engine_at, 0.5);
    // Time passes while the sources are paused, and their positions must not move with it.
    frames(120);

    s.PlaneSoundCheck();
    s.flySoundCheck();
    s.BgMusicCheck();
    EXPECT_TRUE(engine_source->is_playing());
    EXPECT_TRUE(wind->is_playing());
    EXPECT_TRUE(music->is_playing());
    // Exact equality is possible because no frame runs between the checks and this reading.
    EXPECT_DOUBLE_EQ(engine_source->playback_time(), engine_at);
    EXPECT_DOUBLE_EQ(music->playback_time(), music_at);

    // A stopped source starts from the beginning.
    engine_source->stop();
    s.PlaneSoundCheck();
    EXPECT_TRUE(engine_source->is_playing());
    EXPECT_DOUBLE_EQ(engine_source->playback_time(), 0.0);
}

TEST_F(SoundManager, SwitchesOffLeaveTheGroupsAlone) {
    // Turning effects off pauses engine and flight at the next check; music is not touched.
    PlaySound& s = build();
    run_game_seconds(0.5);
    // Only the held switch changes, not the store, so the checks that follow must go by the held
    // value.
    MyAudioSettings::soundEffects = 0;
    s.PlaneSoundCheck();
    s.flySoundCheck();
    EXPECT_TRUE(engine_source->is_paused());
    EXPECT_TRUE(wind->is_paused());
    EXPECT_TRUE(music->is_playing());
    // And music off pauses only the music.
    MyAudioSettings::soundEffects = 1;
    MyAudioSettings::background = 0;
    s.BgMusicCheck();
    s.PlaneSoundCheck();
    EXPECT_TRUE(music->is_paused());
    EXPECT_TRUE(engine_source->is_playing());
    EXPECT_TRUE(wind->is_paused()) << "only the checked group follows";
}

class SoundSettings : public FlowTest {
  protected:
    std::filesystem::path file() const { return dir / "store.dat"; }
    const td::test::TempDir dir{"td-flow-sound"};
};

TEST_F(SoundSettings, TogglesStoreTheFlippedSwitchSaveAtOnceAndLeaveTheSwitchToTheCaller) {
    struct Case {
        bool effects;  // else music
        int held;
        int stored;
    };
    // Covers both switches in both directions. For the first entry the held switch is 1, so 0 is
    // returned and stored while the held one stays 1.
    const Case cases[] = {{true, 1, 0}, {true, 0, 1}, {false, 1, 0}, {false, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.effects ? "SFX" : "BackgroundSound") + " from " + std::to_string(c.held));
        start_process();
        // The previous case left its file behind, and opening it would bring back a key this case
        // expects to be absent.
        std::filesystem::remove(file());
        engine().set_store(td::SettingsStore::open(file()));
        // References to the static switches let one body serve both: `held` is the one toggled,
        // `other` the one that must not change.
        int& held = c.effects ? MyAudioSettings::soundEffects : MyAudioSettings::background;
        int& other = c.effects ? MyAudioSettings::background : MyAudioSettings::soundEffects;
        held = c.held;
        other = 1;
        const std::string_view key = c.effects ? keys::SFX : keys::BackgroundSound;
        const std::string_view other_key = c.effects ? keys::BackgroundSound : keys::SFX;

        const int result = c.effects ? MyAudioSettings::ToggleSaveSoundEffectsSettings(store())
                                     : MyAudioSettings::ToggleSaveBackgroundSoundSettings(store());
        EXPECT_EQ(result, c.stored);
        EXPECT_EQ(store().get_int(key), c.stored);
        EXPECT_FALSE(store().has_unsaved_changes()) << "saved at once";
        EXPECT_EQ(held, c.held) << "the switch itself is the caller's to assign";
        EXPECT_EQ(other, 1);
        EXPECT_FALSE(store().has(other_key));

        // What a process killed right now would find on disk.
        const td::SettingsStore on_disk = td::SettingsStore::open(file());
        ASSERT_TRUE(on_disk.has(key));
        EXPECT_EQ(on_disk.get_int(key), c.stored);
    }
}

TEST_F(SoundSettings, LoadingReadsStoredSwitchesAndKeepsTheHeldOnesWhenAbsent) {
    MyAudioSettings::soundEffects = 0;
    MyAudioSettings::background = 0;
    // Added outside a build and checked without running a frame, so the switches must be read as
    // soon as the component is added.
    object("AudioSettings").add_component<MyAudioSettings>();
    EXPECT_EQ(MyAudioSettings::soundEffects, 0);
    EXPECT_EQ(MyAudioSettings::background, 0);
    // Both switches are 0 here, yet the master volume stays at full: switching off does not work
    // through it.
    EXPECT_FLOAT_EQ(audio().master_volume(), 1.0f);

    store().set_int(keys::SFX, 1);
    store().set_int(keys::BackgroundSound, 5);
    // A second component is needed because the first did its reading before these keys were
    // stored. The 5 is taken over unchanged.
    object("AudioSettings2").add_component<MyAudioSettings>();
    EXPECT_EQ(MyAudioSettings::soundEffects, 1);
    EXPECT_EQ(MyAudioSettings::background, 5);
}

}  // namespace
}  // namespace game::test
