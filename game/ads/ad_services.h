// The game's way to the two ad services the engine provides.
#pragma once

#include "engine/services/ads.h"

namespace game {

inline td::RewardedVideoService* rewarded_video(td::Engine& engine) {
    return td::rewarded_video_service(engine);
}
inline td::BannerInterstitialService* banner_ads(td::Engine& engine) {
    return td::banner_interstitial_service(engine);
}

}  // namespace game
