// The bundled advertising services: configured load results arrive through the callbacks on the
// next frame, never inside the request; interstitials open and close; rewarded readiness follows
// initialisation and configuration; and every call lands in the log with its frame.
#include "engine/services/local_ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/engine.h"

namespace td {
namespace {

// Fixture whose five callbacks all append to one list, so a test can check the order of banner and
// interstitial events against each other as well as their number.
class Ads : public ::testing::Test {
  protected:
    void SetUp() override {
        // The game sees only the interfaces.
        BannerInterstitialService& s = *banner_interstitial_service(engine);
        // The callbacks are set through the interface but live on the same object as ads, so a
        // test may replace one through ads, as the retry test does.
        s.on_banner_loaded = [this] { events.push_back("banner_loaded"); };
        // The message arrives as a view, so it is copied into a string that outlives the callback.
        s.on_banner_failed = [this](std::string_view m) {
            events.push_back("banner_failed:" + std::string(m));
        };
        s.on_interstitial_loaded = [this] { events.push_back("interstitial_loaded"); };
        s.on_interstitial_failed = [this](std::string_view m) {
            events.push_back("interstitial_failed:" + std::string(m));
        };
        s.on_interstitial_opened = [this] { events.push_back("opened"); };
        s.on_interstitial_closed = [this] { events.push_back("closed"); };
    }

    Engine engine;
    // Initialised from engine, so engine must stay declared above it. The reference is to the
    // system that the engine was given, the one the service lookups find.
    LocalAds& ads = engine.add_system<LocalAds>(engine);
    std::vector<std::string> events;
};

// Both lookups give null on an engine without such a system, so a caller has to check the pointer
// before using it.
TEST(AdServices, AreAbsentWithoutAnImplementation) {
    Engine engine;
    EXPECT_EQ(banner_interstitial_service(engine), nullptr);
    EXPECT_EQ(rewarded_video_service(engine), nullptr);
}

TEST_F(Ads, TheEngineHandsOutBothInterfacesOfTheOneSystem) {
    // The two interfaces are separate bases of LocalAds and may sit at different addresses, so the
    // cast selects the matching base before the pointers are compared.
    EXPECT_EQ(banner_interstitial_service(engine), static_cast<BannerInterstitialService*>(&ads));
    EXPECT_EQ(rewarded_video_service(engine), static_cast<RewardedVideoService*>(&ads));
}

TEST_F(Ads, LoadResultsArriveOnTheNextFrameWithTheMessage) {
    struct Case {
        const char* name;
        bool banner_loads;
        bool interstitial_loads;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"both load", true, true, {"banner_loaded", "interstitial_loaded"}},
        {"both fail", false, false, {"banner_failed:Network error", "interstitial_failed:No fill here"}},
        {"banner only", true, false, {"banner_loaded", "interstitial_failed:No fill here"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one engine and one event list, so what the previous case recorded is
        // dropped first.
        events.clear();
        ads.set_banner_loads(c.banner_loads, "Network error");
        ads.set_interstitial_loads(c.interstitial_loads, "No fill here");
        engine.frame(0.1f);
        ads.request_banner("banner-unit", BannerPosition::Top);
        ads.request_interstitial("inter-unit", {"device-a", "device-b"});
        // Nothing may be reported from inside the request calls. From the second case on, the
        // checks below also show that a new request starts out unloaded, whatever the case before
        // left behind.
        EXPECT_TRUE(events.empty());
        EXPECT_FALSE(ads.interstitial_loaded());
        EXPECT_FALSE(ads.banner_visible());
        engine.frame(0.1f);
        // Answers come in the order of the requests, banner first. In the "banner only" case that
        // gives "banner_loaded", then "interstitial_failed:No fill here".
        EXPECT_EQ(events, c.expected);
        EXPECT_EQ(ads.interstitial_loaded(), c.interstitial_loads);
        EXPECT_EQ(ads.banner_visible(), c.banner_loads);
        engine.run_frames(3, 0.1f);
        EXPECT_EQ(events.size(), 2u);  // each request is answered once
    }
    EXPECT_EQ(ads.test_device_ids(), (std::vector<std::string>{"device-a", "device-b"}));
    EXPECT_EQ(ads.banner_position(), BannerPosition::Top);
}

TEST_F(Ads, AFailedLoadMayRetryFromItsCallback) {
    ads.set_banner_loads(false, "Timeout");
    int failures = 0;
    // Replaces the fixture's callback, so these failures are counted here and do not reach events.
    ads.on_banner_failed = [&](std::string_view) {
        // A request made while an answer is being delivered waits for the next frame; otherwise
        // the first frame would already count 3. Frame 1 gives failures = 1 and asks again, frame
        // 2 gives 2 and asks again, and frame 3 gives 3, where 3 < 3 is false and the chain ends.
        if (++failures < 3) ads.request_banner("banner-unit", BannerPosition::Bottom);
    };
    ads.request_banner("banner-unit", BannerPosition::Bottom);
    engine.frame(0.1f);
    EXPECT_EQ(failures, 1);
    engine.frame(0.1f);
    EXPECT_EQ(failures, 2);
    engine.run_frames(5, 0.1f);
    EXPECT_EQ(failures, 3);
}

TEST_F(Ads, BannerShowsWhenLoadedUnlessHiddenAndDestroyCancels) {
    ads.request_banner("banner-unit", BannerPosition::Bottom);
    // Hiding is remembered while the load is pending: the banner still loads but stays invisible
    // until show_banner.
    ads.hide_banner();
    engine.frame(0.1f);
    EXPECT_TRUE(ads.banner_loaded());
    EXPECT_FALSE(ads.banner_visible());
    ads.show_banner();
    EXPECT_TRUE(ads.banner_visible());
    ads.destroy_banner();
    EXPECT_FALSE(ads.banner_visible());
    EXPECT_FALSE(ads.banner_loaded());

    events.clear();
    ads.request_banner("banner-unit", BannerPosition::Bottom);
    // Destroying between request and answer drops the pending request, so neither the loaded nor
    // the failed callback comes.
    ads.destroy_banner();
    engine.run_frames(2, 0.1f);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ads.banner_loaded());
}

TEST_F(Ads, AnInterstitialOpensAtOnceClosesNextFrameAndIsUsedUp) {
    ads.request_interstitial("inter-unit", {});
    engine.frame(0.1f);
    ASSERT_TRUE(ads.interstitial_loaded());
    // Removes the "interstitial_loaded" entry, so the list holds only what showing causes.
    events.clear();
    // Unlike a load result, the opening is reported inside the call itself; the closing waits for
    // the next frame. The ad counts as used from the moment it opens, so loaded is already false
    // while showing is true.
    ads.show_interstitial();
    EXPECT_EQ(events, (std::vector<std::string>{"opened"}));
    EXPECT_TRUE(ads.interstitial_showing());
    EXPECT_FALSE(ads.interstitial_loaded());
    engine.frame(0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "closed"}));
    EXPECT_FALSE(ads.interstitial_showing());
    // Nothing loaded: showing does nothing.
    ads.show_interstitial();
    engine.frame(0.1f);
    EXPECT_EQ(events.size(), 2u);
    // A destroyed request never answers.
    ads.request_interstitial("inter-unit", {});
    ads.destroy_interstitial();
    engine.run_frames(2, 0.1f);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FALSE(ads.interstitial_loaded());
}

// Readiness needs both conditions: initialize has been called and the configured flag is on. The
// flag starts on, since initialize alone is enough here. Calling show while not ready is harmless
// and not counted, which is why rewarded_shown stays at 0 before initialisation and at 1 after the
// flag is turned off.
TEST_F(Ads, RewardedVideoIsReadyOnlyAfterInitialisationAndWhileConfiguredSo) {
    RewardedVideoService& video = *rewarded_video_service(engine);
    EXPECT_FALSE(video.is_ready());
    video.show();
    EXPECT_EQ(ads.rewarded_shown(), 0);
    video.initialize("game-42", true);
    EXPECT_TRUE(video.is_ready());
    video.show();
    EXPECT_EQ(ads.rewarded_shown(), 1);
    ads.set_rewarded_ready(false);
    EXPECT_FALSE(video.is_ready());
    video.show();
    EXPECT_EQ(ads.rewarded_shown(), 1);
    ads.set_rewarded_ready(true);
    EXPECT_TRUE(video.is_ready());
}

// Calls and their answers share one log in order of occurrence. The frame number starts at 0 and
// grows with each engine.frame, so calls made before the first frame carry 0, and an answer
// carries the number of the frame that delivered it, one more than its request.
TEST_F(Ads, EveryCallIsLoggedWithItsDetailAndFrame) {
    auto& banner = *banner_interstitial_service(engine);
    auto& video = *rewarded_video_service(engine);
    ads.set_interstitial_loads(false, "No fill");
    banner.initialize("app-1");
    banner.request_banner("banner-unit", BannerPosition::Bottom);
    engine.frame(0.1f);  // frame 1: banner answer
    banner.request_interstitial("inter-unit", {"dev"});
    (void)banner.interstitial_loaded();  // queries are not logged
    engine.frame(0.1f);                  // frame 2: interstitial answer
    // The load was set to fail, so this call is logged with "not loaded" and produces no opened or
    // closed entry.
    banner.show_interstitial();
    banner.hide_banner();
    banner.show_banner();
    banner.destroy_banner();
    banner.destroy_interstitial();
    video.initialize("game-42", false);
    (void)video.is_ready();
    video.show();
    ads.set_rewarded_ready(false);
    video.show();

    struct Expected {
        const char* what;
        const char* detail;
        std::uint64_t frame;
    };
    // The detail holds the main argument of a call: the banner's unit is joined with its position
    // in lower case, while the interstitial's device ids are left out. A call that could not act
    // gives the reason instead, as in "not ready".
    const Expected expected[] = {
        {"initialize", "app-1", 0},
        {"request_banner", "banner-unit bottom", 0},
        {"banner_loaded", "", 1},
        {"request_interstitial", "inter-unit", 1},
        {"interstitial_failed", "No fill", 2},
        {"show_interstitial", "not loaded", 2},
        {"hide_banner", "", 2},
        {"show_banner", "", 2},
        {"destroy_banner", "", 2},
        {"destroy_interstitial", "", 2},
        {"initialize_rewarded", "game-42", 2},
        {"show_rewarded", "", 2},
        {"show_rewarded", "not ready", 2},
    };
    // The sizes must agree before the loop, which indexes the log by the length of the expected
    // table and would read past the end of a shorter one.
    ASSERT_EQ(ads.log().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ads.log()[i].what, expected[i].what);
        EXPECT_EQ(ads.log()[i].detail, expected[i].detail);
        EXPECT_EQ(ads.log()[i].frame, expected[i].frame);
    }
    ads.clear_log();
    // Frames with no pending request add nothing to the log.
    engine.run_frames(3, 0.1f);
    EXPECT_TRUE(ads.log().empty());
}

}  // namespace
}  // namespace td
