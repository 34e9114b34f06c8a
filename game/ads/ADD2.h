// ADD2: the mission scene's façade over the banner-and-interstitial service. Every step also
// appends a line to the on-screen ad log `consoleText`.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace td {
class Text;
class World;
}  // namespace td

namespace game {

class ADD2 : public td::GameComponent {
  public:
    // The ad log's lines, as the game shows them.
    static constexpr const char* kLoadingInterstitial = "\n>Загружаем полноэкранный баннер...";
    static constexpr const char* kInterstitialShown = "\n>Полноэкранная реклама загружена успешно!";
    static constexpr const char* kLoadingBanner = "\n>Загружаем баннер...";
    static constexpr const char* kBannerLoaded = "\n>Баннер успешно загружен!";
    static constexpr const char* kFailurePrefix = "\n>";
    static constexpr const char* kSimulatorDevice = "SIMULATOR";

    std::string bannerID = "ca-app-pub-0000000000000000/1111111111";
    std::string interstitialBannerID = "ca-app-pub-0000000000000000/2222222222";
    bool itsTest = false;
    std::string deviceID = "TEST-DEVICE-0000";
    td::Text* consoleText = nullptr;

    static void describe(td::ClassBuilder<ADD2>& c);

    // The cached façade, or the active one found in the scene; none when the scene has none.
    static ADD2* Instance(td::World& world);

    void on_start() override;
    void on_destroy() override;

    // An ad request: the test devices it names (none unless in test mode).
    std::vector<std::string> loadRequest() const;
    void showRequestInterstitial();
    void showInterstitialBanner();
    void showBanner();

    void OnAdLoaded() {}
    void OnAdFailedToLoad(std::string_view message);
    void OnBannerLoaded();
    void OnBannerFailed(std::string_view message);

  private:
    void append(std::string_view line);
    void subscribe_interstitial();
};

}  // namespace game
