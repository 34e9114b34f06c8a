// MyAudioSettings: loading the switches and the explicit saves of their toggles.
#include "game/audio/MyAudioSettings.h"

#include "engine/audio/audio_system.h"
#include "engine/runtime/engine.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"

namespace game {

// Binds the two switches to shared state, overwrites them on load with stored values where the
// keys exist, and offers toggles that write to the store alone.
int& MyAudioSettings::background = shared().audio.background;
int& MyAudioSettings::soundEffects = shared().audio.soundEffects;

void MyAudioSettings::on_load() {
    auto* audio = engine().system<td::AudioSystem>();
    // Output is muted while the switches are read and comes back to full volume whatever they say.
    if (audio) audio->set_master_volume(0.0f);
    auto& store = engine().store();
    if (store.has(keys::SFX)) soundEffects = store.get_int(keys::SFX);
    if (store.has(keys::BackgroundSound)) background = store.get_int(keys::BackgroundSound);
    if (audio) audio->set_master_volume(1.0f);
}

int MyAudioSettings::ToggleSaveSoundEffectsSettings(td::SettingsStore& store) {
    // The flip assumes a switch of 0 or 1: 1 gives 0 and 0 gives 1. Until the caller updates
    // soundEffects, a second call stores the same value again.
    store.set_int(keys::SFX, 1 - soundEffects);
    store.save();
    return store.get_int(keys::SFX);
}

int MyAudioSettings::ToggleSaveBackgroundSoundSettings(td::SettingsStore& store) {
    store.set_int(keys::BackgroundSound, 1 - background);
    store.save();
    return store.get_int(keys::BackgroundSound);
}

}  // namespace game
