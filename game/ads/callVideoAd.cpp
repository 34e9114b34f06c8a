// callVideoAd's class-wide instance.
#include "game/ads/callVideoAd.h"

#include "game/core/shared_state.h"

namespace game {

callVideoAd*& callVideoAd::instance = shared().ads.video_instance;

}  // namespace game
