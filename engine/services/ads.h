// The advertising services as the game sees them: a banner and interstitial service and a
// rewarded video service. The game depends on these interfaces only and gets them from the engine
// with banner_interstitial_service() and rewarded_video_service(); which implementation stands
// behind them (the bundled LocalAds, without network) is the runner's choice.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace td {

class Engine;

enum class BannerPosition : unsigned char { Top, Bottom };
const char* to_string(BannerPosition position);

class BannerInterstitialService {
  public:
    virtual ~BannerInterstitialService() = default;

    virtual void initialize(std::string_view app_id) = 0;

    // A request may name test devices, as an interstitial's does.
    virtual void request_banner(std::string_view ad_unit_id, BannerPosition position,
                                const std::vector<std::string>& test_device_ids) = 0;
    void request_banner(std::string_view ad_unit_id, BannerPosition position) {
        request_banner(ad_unit_id, position, {});
    }
    virtual void show_banner() = 0;
    virtual void hide_banner() = 0;
    virtual void destroy_banner() = 0;

    virtual void request_interstitial(std::string_view ad_unit_id,
                                      const std::vector<std::string>& test_device_ids) = 0;
    virtual bool interstitial_loaded() const = 0;
    virtual void show_interstitial() = 0;
    virtual void destroy_interstitial() = 0;

    // Set once by the game. Loads report on a later frame than the request, never from inside it.
    std::function<void()> on_banner_loaded;
    std::function<void(std::string_view message)> on_banner_failed;
    std::function<void()> on_interstitial_loaded;
    std::function<void(std::string_view message)> on_interstitial_failed;
    std::function<void()> on_interstitial_opened;
    std::function<void()> on_interstitial_closed;
};

class RewardedVideoService {
  public:
    virtual ~RewardedVideoService() = default;

    virtual void initialize(std::string_view game_id, bool test_mode) = 0;
    virtual bool is_ready() const = 0;
    virtual void show() = 0;
};

// The services the engine offers, or null when none was added.
BannerInterstitialService* banner_interstitial_service(Engine& engine);
RewardedVideoService* rewarded_video_service(Engine& engine);

}  // namespace td
