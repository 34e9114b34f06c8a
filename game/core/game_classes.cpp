// Registers every game component class with the engine's registry, by its scene name.
#include "game/core/game_classes.h"

#include "engine/core/reflection.h"
#include "game/ads/ADD2.h"
#include "game/ads/callVideoAd.h"
#include "game/audio/MyAudioSettings.h"
#include "game/audio/PlaySound.h"
#include "game/loading/SplashManager.h"
#include "game/loading/sliderMgr.h"
#include "game/mission/Fuel_count_down.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/destroyThis.h"
#include "game/mission/disable_this.h"

namespace game {

void register_game_classes() {
    auto& r = td::ClassRegistry::global();
    // Mission flow.
    r.add<Game_Manager>("Game_Manager");
    r.add<Fuel_count_down>("Fuel_count_down");
    r.add<disable_this>("disable_this");
    r.add<destroyThis>("destroyThis");
    // Loading.
    r.add<sliderMgr>("sliderMgr");
    r.add<SplashManager>("SplashManager");
    // Audio.
    r.add<PlaySound>("PlaySound");
    r.add<MyAudioSettings>("MyAudioSettings");
    // Ads.
    r.add<ADD2>("ADD2");
    r.add<callVideoAd>("callVideoAd");
}

}  // namespace game
