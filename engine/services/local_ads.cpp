// LocalAds: configured answers delivered a frame after each request, and the call log.
#include "engine/services/local_ads.h"

#include "engine/runtime/engine.h"

namespace td {

// Ends up in the detail of a logged request_banner, so a request for unit "abc" at the top is
// logged as "abc top". Any value other than Top reads "bottom".
const char* to_string(BannerPosition position) {
    return position == BannerPosition::Top ? "top" : "bottom";
}

// The engine's one LocalAds stands behind this accessor and the next, so banner, interstitial and
// rewarded calls land in the same log in the order they were made.
BannerInterstitialService* banner_interstitial_service(Engine& engine) {
    return engine.system<LocalAds>();
}

RewardedVideoService* rewarded_video_service(Engine& engine) {
    return engine.system<LocalAds>();
}

LocalAds::LocalAds(Engine& engine) : engine_(engine) {}

std::uint64_t LocalAds::frame() const {
    return engine_.time().frame_count;
}

// The comparison is strict: a request made in frame 10 is answered in frame 11 at the earliest,
// even when begin_frame has not yet looked at it in frame 10.
bool LocalAds::due(const Pending& p) const {
    return p.active && frame() > p.requested_frame;
}

void LocalAds::add(std::string what, std::string detail) {
    log_.push_back({std::move(what), std::move(detail), frame()});
}

void LocalAds::set_banner_loads(bool loads, std::string failure_message) {
    banner_loads_ = loads;
    banner_failure_ = std::move(failure_message);
}

void LocalAds::set_interstitial_loads(bool loads, std::string failure_message) {
    interstitial_loads_ = loads;
    interstitial_failure_ = std::move(failure_message);
}

// Logs and nothing more. The rewarded video stays unready after this overload, because the
// two-argument initialize sets the flag that is_ready reads.
void LocalAds::initialize(std::string_view app_id) {
    add("initialize", std::string(app_id));
}

void LocalAds::request_banner(std::string_view ad_unit_id, BannerPosition position,
                              const std::vector<std::string>& test_device_ids) {
    add("request_banner", std::string(ad_unit_id) + " " + to_string(position));
    // Banner and interstitial requests share this list, so the later request of either kind
    // replaces it.
    test_device_ids_ = test_device_ids;
    // A new request replaces the banner there was.
    banner_loaded_ = false;
    // The load answer leaves this flag alone, so a hide_banner made while the request is pending
    // still holds once the banner arrives.
    banner_shown_ = true;
    banner_position_ = position;
    banner_pending_ = {true, frame()};
}

void LocalAds::show_banner() {
    add("show_banner", "");
    banner_shown_ = true;
}

void LocalAds::hide_banner() {
    add("hide_banner", "");
    banner_shown_ = false;
}

void LocalAds::destroy_banner() {
    add("destroy_banner", "");
    banner_loaded_ = false;
    banner_shown_ = false;
    // Clearing the request as well means that neither on_banner_loaded nor on_banner_failed
    // follows.
    banner_pending_ = {};
}

void LocalAds::request_interstitial(std::string_view ad_unit_id,
                                    const std::vector<std::string>& test_device_ids) {
    add("request_interstitial", std::string(ad_unit_id));
    test_device_ids_ = test_device_ids;
    // An interstitial that was loaded but not shown is given up here; until the new answer comes,
    // show_interstitial logs "not loaded".
    interstitial_loaded_ = false;
    interstitial_pending_ = {true, frame()};
}

void LocalAds::show_interstitial() {
    if (!interstitial_loaded_) {
        add("show_interstitial", "not loaded");
        return;
    }
    add("show_interstitial", "");
    interstitial_loaded_ = false;
    interstitial_showing_ = true;
    // The state is complete before the opened callback runs, so the callback already sees the
    // interstitial as showing and may request the next one.
    close_pending_ = {true, frame()};
    if (on_interstitial_opened) on_interstitial_opened();
}

// Leaves close_pending_ alone, so an interstitial already on screen still reports its close on the
// next frame.
void LocalAds::destroy_interstitial() {
    add("destroy_interstitial", "");
    interstitial_loaded_ = false;
    interstitial_pending_ = {};
}

void LocalAds::initialize(std::string_view game_id, bool test_mode) {
    add("initialize_rewarded", std::string(game_id) + (test_mode ? " test" : ""));
    rewarded_initialized_ = true;
}

// Showing does not use the video up: is_ready stays true and each further call counts again.
void LocalAds::show() {
    if (!is_ready()) {
        add("show_rewarded", "not ready");
        return;
    }
    add("show_rewarded", "");
    ++rewarded_shown_;
}

void LocalAds::begin_frame(Engine&) {
    // Each answer clears its pending flag before the callback, so a callback may request again;
    // that request is answered on the following frame.
    if (due(close_pending_)) {
        close_pending_ = {};
        interstitial_showing_ = false;
        add("interstitial_closed", "");
        if (on_interstitial_closed) on_interstitial_closed();
    }
    if (due(banner_pending_)) {
        banner_pending_ = {};
        if (banner_loads_) {
            banner_loaded_ = true;
            add("banner_loaded", "");
            if (on_banner_loaded) on_banner_loaded();
        } else {
            const std::string message = banner_failure_;  // the callback may reconfigure
            add("banner_failed", message);
            if (on_banner_failed) on_banner_failed(message);
        }
    }
    if (due(interstitial_pending_)) {
        interstitial_pending_ = {};
        if (interstitial_loads_) {
            interstitial_loaded_ = true;
            add("interstitial_loaded", "");
            if (on_interstitial_loaded) on_interstitial_loaded();
        } else {
            // Copied because a callback that calls set_interstitial_loads would overwrite the
            // member while the message is in use.
            const std::string message = interstitial_failure_;
            add("interstitial_failed", message);
            if (on_interstitial_failed) on_interstitial_failed(message);
        }
    }
}

}  // namespace td
