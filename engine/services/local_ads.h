// LocalAds: the bundled advertising services, with no network. Each run configures whether
// banners and interstitials load (and the failure message when not) and whether a rewarded video
// is ready; requests are answered through the callbacks at the start of the next frame, the way a
// real network answers later. Every call and every answer is appended to a log that tests and the
// scripted driver read.
//
// Behaviour:
//   - a requested banner is shown as soon as it loads unless hide_banner came first; show_banner
//     and hide_banner switch it at any time; destroy_banner drops it and any pending answer;
//   - show_interstitial on a loaded interstitial calls on_interstitial_opened at once and
//     on_interstitial_closed at the start of the next frame, and uses it up; on one that is not
//     loaded it does nothing but log;
//   - is_ready is true only after initialize, while set_rewarded_ready says so.
// The queries interstitial_loaded and is_ready are not logged: games poll them every frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/system.h"
#include "engine/services/ads.h"

namespace td {

struct AdCall {
    std::string what;    // e.g. "request_interstitial", "show_rewarded", "banner_failed"
    std::string detail;  // e.g. the ad unit id, the failure message
    std::uint64_t frame = 0;
};

class LocalAds : public EngineSystem, public BannerInterstitialService, public RewardedVideoService {
  public:
    explicit LocalAds(Engine& engine);
    LocalAds(const LocalAds&) = delete;
    LocalAds& operator=(const LocalAds&) = delete;

    // ---- configuration for the run ----
    void set_banner_loads(bool loads, std::string failure_message = "No fill");
    void set_interstitial_loads(bool loads, std::string failure_message = "No fill");
    void set_rewarded_ready(bool ready) { rewarded_ready_ = ready; }

    // ---- BannerInterstitialService ----
    void initialize(std::string_view app_id) override;
    using BannerInterstitialService::request_banner;
    void request_banner(std::string_view ad_unit_id, BannerPosition position,
                        const std::vector<std::string>& test_device_ids) override;
    void show_banner() override;
    void hide_banner() override;
    void destroy_banner() override;
    void request_interstitial(std::string_view ad_unit_id,
                              const std::vector<std::string>& test_device_ids) override;
    bool interstitial_loaded() const override { return interstitial_loaded_; }
    void show_interstitial() override;
    void destroy_interstitial() override;

    // ---- RewardedVideoService ----
    void initialize(std::string_view game_id, bool test_mode) override;
    bool is_ready() const override { return rewarded_initialized_ && rewarded_ready_; }
    void show() override;

    // ---- state for tests and the driver ----
    bool banner_loaded() const { return banner_loaded_; }
    bool banner_visible() const { return banner_loaded_ && banner_shown_; }
    BannerPosition banner_position() const { return banner_position_; }
    bool interstitial_showing() const { return interstitial_showing_; }
    // The test devices named by the last banner or interstitial request.
    const std::vector<std::string>& test_device_ids() const { return test_device_ids_; }
    int rewarded_shown() const { return rewarded_shown_; }

    const std::vector<AdCall>& log() const { return log_; }
    void clear_log() { log_.clear(); }

    void begin_frame(Engine& engine) override;

  private:
    struct Pending {
        bool active = false;
        std::uint64_t requested_frame = 0;
    };

    void add(std::string what, std::string detail);
    std::uint64_t frame() const;
    bool due(const Pending& p) const;

    Engine& engine_;
    std::vector<AdCall> log_;
    std::vector<std::string> test_device_ids_;
    std::string banner_failure_ = "No fill";
    std::string interstitial_failure_ = "No fill";
    Pending banner_pending_;
    Pending interstitial_pending_;
    Pending close_pending_;
    BannerPosition banner_position_ = BannerPosition::Bottom;
    int rewarded_shown_ = 0;
    bool banner_loads_ = true;
    bool interstitial_loads_ = true;
    bool rewarded_ready_ = true;
    bool rewarded_initialized_ = false;
    bool banner_loaded_ = false;
    bool banner_shown_ = false;
    bool interstitial_loaded_ = false;
    bool interstitial_showing_ = false;
};

}  // namespace td
