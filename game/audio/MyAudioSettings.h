// MyAudioSettings: the music and sound-effects switches, held for the whole process and stored
// under "BackgroundSound" and "SFX".
#pragma once

#include "engine/core/component.h"

namespace td {
class SettingsStore;
}

namespace game {

class MyAudioSettings : public td::GameComponent {
  public:
    static int& background;
    static int& soundEffects;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        c.static_field("background", &MyAudioSettings::background);
        c.static_field("soundEffects", &MyAudioSettings::soundEffects);
    }

    void on_load() override;

    // Store the flipped switch, save at once and return what the store now holds. The switch
    // itself is left to the caller.
    static int ToggleSaveSoundEffectsSettings(td::SettingsStore& store);
    static int ToggleSaveBackgroundSoundSettings(td::SettingsStore& store);
};

}  // namespace game
