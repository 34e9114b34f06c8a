// PlaySound: named effects at the main camera's position, and the three continuous groups.
#include "game/audio/PlaySound.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/runtime/engine.h"
#include "game/audio/MyAudioSettings.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"

namespace game {

void PlaySound::describe(td::ClassBuilder<PlaySound>& c) {
    c.field("awakeAudioSources", &PlaySound::awakeAudioSources);
    c.field("PlaneAudioSources", &PlaySound::PlaneAudioSources);
    c.field("FlyAudioSources", &PlaySound::FlyAudioSources);
    c.field("main_camera", &PlaySound::main_camera);
    c.field("buttonClickSound", &PlaySound::buttonClickSound);
    c.field("typing_Sound", &PlaySound::typing_Sound);
    c.field("explosionSound", &PlaySound::explosionSound);
    c.field("splashSound", &PlaySound::splashSound);
    c.field("collectSound", &PlaySound::collectSound);
    c.field("star_Sound", &PlaySound::star_Sound);
    c.field("landing_in", &PlaySound::landing_in);
    c.field("landing_out", &PlaySound::landing_out);
    c.field("LandedSuccessfully", &PlaySound::LandedSuccessfully);
    c.field("mission_complete", &PlaySound::mission_complete);
    c.field("mission_failed", &PlaySound::mission_failed);
    c.field("follow_route_line", &PlaySound::follow_route_line);
    c.field("out_of_route", &PlaySound::out_of_route);
    c.field("pass_through_squares", &PlaySound::pass_through_squares);
    c.field("slow_speed_down", &PlaySound::slow_speed_down);
    c.field("increase_speed", &PlaySound::increase_speed);
    c.field("Welldone", &PlaySound::Welldone);
    c.field("brake", &PlaySound::brake);
    c.field("lovely_seaside", &PlaySound::lovely_seaside);
    c.field("dont_worry", &PlaySound::dont_worry);
    c.field("oh_my_gosh", &PlaySound::oh_my_gosh);
    c.field("the_engine_is_almost_to_blow", &PlaySound::the_engine_is_almost_to_blow);
    c.op<&PlaySound::startDelay>("startDelay");
    c.op<&PlaySound::BgMusicCheck>("BgMusicCheck");
    c.op<&PlaySound::PlaneSoundCheck>("PlaneSoundCheck");
    c.op<&PlaySound::flySoundCheck>("flySoundCheck");
    c.op<&PlaySound::flySound_Pause>("flySound_Pause");
    c.op<&PlaySound::PauseBgMusic>("PauseBgMusic");
    c.op<&PlaySound::UpdateValuesFromPrefs>("UpdateValuesFromPrefs");
    c.op<&PlaySound::PlayButtonSound>("PlayButtonSound");
    c.op<&PlaySound::PlayCrashSound>("PlayCrashSound");
    c.op<&PlaySound::PlaysplashSound>("PlaysplashSound");
    c.op<&PlaySound::PlayCollectSound>("PlayCollectSound");
    c.op<&PlaySound::PlayStarSound>("PlayStarSound");
    c.op<&PlaySound::PlayWelldoneSound>("PlayWelldoneSound");
    c.op<&PlaySound::PlayFailedSound>("PlayFailedSound");
    c.op<&PlaySound::PlayCompleteSound>("PlayCompleteSound");
    c.op<&PlaySound::PlayGearInSound>("PlayGearInSound");
    c.op<&PlaySound::PlayGearOutSound>("PlayGearOutSound");
    c.op<&PlaySound::PlayFollowRouteSound>("PlayFollowRouteSound");
    c.op<&PlaySound::PlayOutOfRouteSound>("PlayOutOfRouteSound");
    c.op<&PlaySound::PlayPassThroughSound>("PlayPassThroughSound");
    c.op<&PlaySound::PlayIncreaseSpeedSound>("PlayIncreaseSpeedSound");
    c.op<&PlaySound::PlayLandedSuccessfullySound>("PlayLandedSuccessfullySound");
    c.op<&PlaySound::PlaySlowSpeedSound>("PlaySlowSpeedSound");
    c.op<&PlaySound::PlayBrakeSound>("PlayBrakeSound");
    c.op<&PlaySound::PlayLovely_seaside_Sound>("PlayLovely_seaside_Sound");
    c.op<&PlaySound::PlayDont_WorrySound>("PlayDont_WorrySound");
    c.op<&PlaySound::PlayO_myGoshSound>("PlayO_myGoshSound");
    c.op<&PlaySound::PlayThe_Engine_blownSound>("PlayThe_Engine_blownSound");
    c.op<&PlaySound::play_Typing_Sound1>("play_Typing_Sound1");
}

// The pointer itself lives in the shared state; this only binds the class's name to it.
PlaySound*& PlaySound::instance = shared().sound.instance;

namespace {
// Only the value 1 counts as on; 0 or any other number is off. Both tests read the switches held
// in MyAudioSettings, not the store, so a newly stored value has no effect until it is copied
// there.
bool effects_on() {
    return MyAudioSettings::soundEffects == 1;
}
bool music_on() {
    return MyAudioSettings::background == 1;
}
}  // namespace

// The manager loaded last takes over instance. Clip names are turned into clips here once, so
// changing a name field later does not change what is played.
void PlaySound::on_load() {
    instance = this;
    auto& store = engine().store();
    // Without a stored value the switch keeps what it holds, instead of falling to whatever
    // get_int gives for an absent key.
    if (store.has(keys::BackgroundSound)) MyAudioSettings::background = store.get_int(keys::BackgroundSound);
    auto* audio = engine().system<td::AudioSystem>();
    for (std::size_t i = 0; i < kEffectCount; ++i) {
        const std::string& name = this->*kClipFields[i];
        // An empty name or an engine without an audio system leaves a null entry, which play_named
        // passes over in silence.
        clips_[i] = audio && !name.empty() ? audio->clip(name) : nullptr;
    }
}

void PlaySound::on_destroy() {
    // Another manager may have loaded before this one goes; its pointer must then survive, so only
    // the current holder clears the slot.
    if (instance == this) instance = nullptr;
}

void PlaySound::on_start() {
    invoke("startDelay", 0.1f);
}

// Runs a tenth of a second after on_start and brings all three groups in line with the switches.
// The master volume goes to full even when both switches are off: muting is done by pausing the
// groups and by the tests before each effect, not by the volume.
void PlaySound::startDelay() {
    BgMusicCheck();
    PlaneSoundCheck();
    flySoundCheck();
    if (auto* audio = engine().system<td::AudioSystem>()) audio->set_master_volume(1.0f);
}

// Switching off pauses rather than stops, which is what lets a later switch on carry on from the
// same spot. Empty entries in a group are skipped.
void PlaySound::play_group(const std::vector<td::AudioSource*>& group, bool on) {
    for (auto* source : group) {
        if (!source) continue;
        // A paused source goes on from where it was held; AudioSource::play would rewind it.
        if (on && source->is_paused())
            source->unpause();
        else if (on)
            source->play();
        else
            source->pause();
    }
}

// Call this again after the music switch changes: it starts or pauses the group according to the
// value held at that moment, and nothing here watches the switch by itself.
void PlaySound::BgMusicCheck() {
    play_group(awakeAudioSources, music_on());
}
void PlaySound::PlaneSoundCheck() {
    play_group(PlaneAudioSources, effects_on());
}
void PlaySound::flySoundCheck() {
    play_group(FlyAudioSources, effects_on());
}

// Pauses both groups without touching the switch, so PlaneSoundCheck and flySoundCheck can bring
// them back later if effects are still on.
void PlaySound::flySound_Pause() {
    play_group(FlyAudioSources, false);
    play_group(PlaneAudioSources, false);
}

void PlaySound::PauseBgMusic() {
    play_group(awakeAudioSources, false);
}

// Only copies the stored values into the held switches. Sources already playing are not touched
// until the matching check is called, while one-shot effects follow the new value from the next
// call on.
void PlaySound::UpdateValuesFromPrefs() {
    auto& store = engine().store();
    if (store.has(keys::BackgroundSound)) MyAudioSettings::background = store.get_int(keys::BackgroundSound);
    if (store.has(keys::SFX)) MyAudioSettings::soundEffects = store.get_int(keys::SFX);
}

// With loop set, the source plays as it is configured, and clip and volume are ignored. Otherwise
// the given clip, or the source's own when none is given, is played once at the given volume; with
// neither, nothing sounds.
void PlaySound::PlayEffect(td::AudioSource* source, const td::AudioClip* clip, float volume, bool loop) {
    if (!effects_on() || !source) return;
    if (loop) {
        source->play();
        return;
    }
    const td::AudioClip* chosen = clip ? clip : source->resolved_clip();
    if (chosen) source->play_one_shot(chosen, volume);
}

void PlaySound::PlayClipAtPoint(const td::AudioClip* clip, td::Vec3 position, float volume) {
    if (!effects_on() || !clip) return;
    td::play_clip_at_point(world(), clip, position, volume);
}

// Effects need the switch on, a resolved clip and a camera; if one is missing the call does
// nothing. The index is not checked, so e must be below kEffectCount.
void PlaySound::play_named(Effect e, float volume) {
    if (!effects_on() || !clips_[e] || !main_camera) return;
    td::play_clip_at_point(world(), clips_[e], main_camera->transform().position(), volume);
}

void PlaySound::play_Typing_Sound1() {
    // The volume is drawn before play_named tests the switch, so each call advances the engine's
    // random sequence even when effects are off.
    play_named(kTyping, engine().random().range(kTypingVolumeMin, kTypingVolumeMax));
}

}  // namespace game
