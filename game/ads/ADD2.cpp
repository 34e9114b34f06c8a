// ADD2: interstitial and banner requests with their log lines.
#include "game/ads/ADD2.h"

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/ui/text.h"
#include "game/ads/ad_services.h"
#include "game/core/shared_state.h"

namespace game {

// The strings are the registered names, separate from the C++ identifiers: renaming a member here
// leaves its registered name as it was.
void ADD2::describe(td::ClassBuilder<ADD2>& c) {
    c.field("bannerID", &ADD2::bannerID);
    c.field("interstitialBannerID", &ADD2::interstitialBannerID);
    c.field("itsTest", &ADD2::itsTest);
    c.field("deviceID", &ADD2::deviceID);
    c.field("consoleText", &ADD2::consoleText);
    c.op<&ADD2::showRequestInterstitial>("showRequestInterstitial");
    c.op<&ADD2::showInterstitialBanner>("showInterstitialBanner");
    c.op<&ADD2::showBanner>("showBanner");
}

namespace {

// Callbacks reach the façade by handle, so one that fires after its scene is gone does nothing.
template <class F>
auto through_handle(td::World& world, td::ComponentHandle handle, F f) {
    // The handle is resolved again at each call. A null or differently typed result makes the cast
    // null, and destroyed() covers a component that still resolves. The world is captured by
    // reference, so it must outlive the callback.
    return [&world, handle, f](auto&&... args) {
        if (auto* c = dynamic_cast<ADD2*>(world.resolve(handle)); c && !c->destroyed()) f(*c, args...);
    };
}

}  // namespace

ADD2* ADD2::Instance(td::World& world) {
    // A reference to the shared slot, so the search below refills the cache itself; a search that
    // finds none is repeated on the next call.
    ADD2*& cached = shared().ads.instance;
    if (!cached || cached->destroyed()) cached = world.find_component<ADD2>();
    return cached;
}

void ADD2::on_destroy() {
    // Only the cached instance clears the slot, so destroying another ADD2 leaves it alone.
    if (shared().ads.instance == this) shared().ads.instance = nullptr;
}

void ADD2::on_start() {
    showRequestInterstitial();
}

// In test mode with the default deviceID this gives {"SIMULATOR", "TEST-DEVICE-0000"}; otherwise
// the list is empty.
std::vector<std::string> ADD2::loadRequest() const {
    std::vector<std::string> devices;
    if (itsTest) {
        devices.emplace_back(kSimulatorDevice);
        devices.push_back(deviceID);
    }
    return devices;
}

void ADD2::append(std::string_view line) {
    // set_text takes the whole log, so the old text is joined in front. Without a consoleText the
    // line is dropped.
    if (consoleText) consoleText->set_text(consoleText->text + std::string(line));
}

void ADD2::subscribe_interstitial() {
    auto* service = banner_ads(engine());
    if (!service) return;
    // Assignment replaces the earlier handler, so repeated requests don't stack up callbacks.
    service->on_interstitial_loaded = through_handle(world(), handle(), [](ADD2& a) { a.OnAdLoaded(); });
    service->on_interstitial_failed =
        through_handle(world(), handle(), [](ADD2& a, std::string_view m) { a.OnAdFailedToLoad(m); });
}

void ADD2::showRequestInterstitial() {
    auto request = loadRequest();
    append(kLoadingInterstitial);
    if (auto* service = banner_ads(engine())) service->request_interstitial(interstitialBannerID, request);
    subscribe_interstitial();
}

void ADD2::showInterstitialBanner() {
    append(kInterstitialShown);
    // Shown whether or not it has loaded: the service decides what to do with it.
    if (auto* service = banner_ads(engine())) service->show_interstitial();
    // Each show asks for the next interstitial at once, so the log gains the shown line and then
    // the loading line.
    showRequestInterstitial();
}

void ADD2::showBanner() {
    auto request = loadRequest();
    append(kLoadingBanner);
    auto* service = banner_ads(engine());
    if (!service) return;
    service->request_banner(bannerID, td::BannerPosition::Top, request);
    service->on_banner_failed =
        through_handle(world(), handle(), [](ADD2& a, std::string_view m) { a.OnBannerFailed(m); });
    service->on_banner_loaded = through_handle(world(), handle(), [](ADD2& a) { a.OnBannerLoaded(); });
}

void ADD2::OnAdFailedToLoad(std::string_view message) {
    // The prefix brings the line break: "no fill" is logged as "\n>no fill".
    append(kFailurePrefix);
    append(message);
}

void ADD2::OnBannerLoaded() {
    append(kBannerLoaded);
}

void ADD2::OnBannerFailed(std::string_view message) {
    append(kFailurePrefix);
    append(message);
}

}  // namespace game
