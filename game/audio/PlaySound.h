// PlaySound: the scene's sound manager. Every effect the game plays goes through one of its named
// operations; it also starts and pauses the three groups of continuous sources (music, engine,
// in-flight) by the stored switches held in MyAudioSettings.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace td {
class AudioSource;
struct AudioClip;
}  // namespace td

namespace game {

// Clip names come in through the string fields, on_load resolves them into clips_, and the named
// operations pick from there by Effect. PlayEffect and PlayClipAtPoint take their clip from the
// caller instead and share only the effects switch with that path.
class PlaySound : public td::GameComponent {
  public:
    // The named effects, each with the scene field that names its clip and its volume.
    enum Effect : int {
        // The values are indexes into both kClipFields and clips_, so a new effect needs its field
        // at the same place in that table. For example kTyping is 1, and entry 1 there is
        // typing_Sound.
        kButtonClick,
        kTyping,
        kExplosion,
        kSplash,
        kCollect,
        kStar,
        // Gear in takes its clip from landing_in and gear out from landing_out.
        kGearIn,
        kGearOut,
        kLandedSuccessfully,
        kMissionComplete,
        kMissionFailed,
        kFollowRoute,
        kOutOfRoute,
        kPassThrough,
        kSlowSpeed,
        kIncreaseSpeed,
        kWelldone,
        kBrake,
        kLovelySeaside,
        kDontWorry,
        kOhMyGosh,
        kEngineBlow,
        // Must stay last, since it sizes both arrays: 22 at present. An effect added without a
        // table entry would still compile, but leave a null member pointer at the table's end for
        // on_load to go through.
        kEffectCount
    };
    static constexpr float kBrakeVolume = 0.7f;
    // Each typing sound draws its volume between these two, so repeated ones are not equally loud.
    static constexpr float kTypingVolumeMin = 0.2f;
    static constexpr float kTypingVolumeMax = 0.3f;

    // This group follows the music switch; the next two follow the effects switch.
    std::vector<td::AudioSource*> awakeAudioSources;
    std::vector<td::AudioSource*> PlaneAudioSources;
    std::vector<td::AudioSource*> FlyAudioSources;
    // Named effects sound from this object's position at the time of the call, and without it they
    // stay silent. PlayEffect and PlayClipAtPoint do not need it.
    td::SceneObject* main_camera = nullptr;
    // Clip names, resolved when the component loads; any may be empty (no clip).
    std::string buttonClickSound;
    std::string typing_Sound;
    std::string explosionSound;
    std::string splashSound;
    std::string collectSound;
    std::string star_Sound;
    std::string landing_in;
    std::string landing_out;
    std::string LandedSuccessfully;
    std::string mission_complete;
    std::string mission_failed;
    std::string follow_route_line;
    std::string out_of_route;
    std::string pass_through_squares;
    std::string slow_speed_down;
    std::string increase_speed;
    std::string Welldone;
    std::string brake;
    std::string lovely_seaside;
    std::string dont_worry;
    std::string oh_my_gosh;
    std::string the_engine_is_almost_to_blow;

    // The clip field of each effect, in Effect order.
    static constexpr std::array<std::string PlaySound::*, kEffectCount> kClipFields = {
        &PlaySound::buttonClickSound,   &PlaySound::typing_Sound,
        &PlaySound::explosionSound,     &PlaySound::splashSound,
        &PlaySound::collectSound,       &PlaySound::star_Sound,
        &PlaySound::landing_in,         &PlaySound::landing_out,
        &PlaySound::LandedSuccessfully, &PlaySound::mission_complete,
        &PlaySound::mission_failed,     &PlaySound::follow_route_line,
        &PlaySound::out_of_route,       &PlaySound::pass_through_squares,
        &PlaySound::slow_speed_down,    &PlaySound::increase_speed,
        &PlaySound::Welldone,           &PlaySound::brake,
        &PlaySound::lovely_seaside,     &PlaySound::dont_worry,
        &PlaySound::oh_my_gosh,         &PlaySound::the_engine_is_almost_to_blow,
    };

    // Null before a manager loads and after the current one is destroyed, even if an earlier one
    // is still alive, so test it before use.
    static PlaySound*& instance;

    static void describe(td::ClassBuilder<PlaySound>& c);

    void on_load() override;
    void on_start() override;
    void on_destroy() override;

    void startDelay();
    void BgMusicCheck();
    void PlaneSoundCheck();
    void flySoundCheck();
    void flySound_Pause();
    void PauseBgMusic();
    void UpdateValuesFromPrefs();

    // Static, as it needs only the shared switch and the caller's source; it works with no manager
    // loaded.
    static void PlayEffect(td::AudioSource* source, const td::AudioClip* clip, float volume, bool loop);
    // The same as PlayEffect in every respect: with loop set it starts the source itself rather
    // than a one-shot.
    static void PlayOneShot(td::AudioSource* source, const td::AudioClip* clip, float volume, bool loop) {
        PlayEffect(source, clip, volume, loop);
    }
    // Needs no source, but does need a manager, because the sound is placed in the manager's
    // world.
    void PlayClipAtPoint(const td::AudioClip* clip, td::Vec3 position, float volume);

    // These operations differ only in effect and volume; the conditions for being heard are all in
    // play_named.
    void PlayButtonSound() { play_named(kButtonClick, 1.0f); }
    void PlayCrashSound() { play_named(kExplosion, 1.0f); }
    void PlaysplashSound() { play_named(kSplash, 1.0f); }
    void PlayCollectSound() { play_named(kCollect, 1.0f); }
    void PlayStarSound() { play_named(kStar, 1.0f); }
    void PlayWelldoneSound() { play_named(kWelldone, 1.0f); }
    void PlayFailedSound() { play_named(kMissionFailed, 1.0f); }
    void PlayCompleteSound() { play_named(kMissionComplete, 1.0f); }
    void PlayGearInSound() { play_named(kGearIn, 1.0f); }
    void PlayGearOutSound() { play_named(kGearOut, 1.0f); }
    void PlayFollowRouteSound() { play_named(kFollowRoute, 1.0f); }
    void PlayOutOfRouteSound() { play_named(kOutOfRoute, 1.0f); }
    void PlayPassThroughSound() { play_named(kPassThrough, 1.0f); }
    void PlayIncreaseSpeedSound() { play_named(kIncreaseSpeed, 1.0f); }
    void PlayLandedSuccessfullySound() { play_named(kLandedSuccessfully, 1.0f); }
    void PlaySlowSpeedSound() { play_named(kSlowSpeed, 1.0f); }
    void PlayBrakeSound() { play_named(kBrake, kBrakeVolume); }
    void PlayLovely_seaside_Sound() { play_named(kLovelySeaside, 1.0f); }
    void PlayDont_WorrySound() { play_named(kDontWorry, 1.0f); }
    void PlayO_myGoshSound() { play_named(kOhMyGosh, 1.0f); }
    void PlayThe_Engine_blownSound() { play_named(kEngineBlow, 1.0f); }
    void play_Typing_Sound1();

    // Gives the clip whatever the effects switch says. It is null before on_load and for an effect
    // whose name is empty; kEffectCount itself is not a valid argument.
    const td::AudioClip* clip(Effect e) const { return clips_[e]; }

  private:
    void play_named(Effect e, float volume);
    // Static because it works only on the group passed in; the caller decides which switch, if
    // any, sets on.
    static void play_group(const std::vector<td::AudioSource*>& group, bool on);

    // Starts as all nulls, so an effect asked for before on_load is silent. The clips are only
    // pointed to; nothing here frees them.
    std::array<const td::AudioClip*, kEffectCount> clips_{};
};

}  // namespace game
