// The ad façade and the rewarded-video caller: the on-screen log line by line, the test devices
// of a request, shows that run ahead of the loads, failures, the scene's instance, and the two
// placeholder operations.
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "game/core/keys.h"
#include "tests/game/mission/flow_fixture.h"

namespace game::test {
namespace {

// The log lines, spelled here rather than taken from the façade.
const std::string kLoadingInterstitial = "\n>Загружаем полноэкранный баннер...";
// Despite its wording, which speaks of a successful load, this line is written when the
// interstitial is shown; the load itself logs nothing.
const std::string kInterstitialShown = "\n>Полноэкранная реклама загружена успешно!";
const std::string kLoadingBanner = "\n>Загружаем баннер...";
const std::string kBannerLoaded = "\n>Баннер успешно загружен!";

class AdsFacade : public FlowTest {
  protected:
    // The fields are filled in before the first frame, because the façade's start, which sends the
    // first interstitial request, runs in that frame. The test mode has to be chosen here for the
    // same reason.
    ADD2& facade(bool test_mode = false) {
        td::SceneObject& holder = object("Ads");
        auto& a = holder.add_component<ADD2>();
        a.itsTest = test_mode;
        a.deviceID = "DEVICE-42";
        a.interstitialBannerID = "unit/interstitial";
        a.bannerID = "unit/banner";
        log_label = &object("AdLog", &holder).add_component<td::Text>();
        // Text that is there beforehand shows that the façade appends to the label instead of
        // replacing it.
        log_label->set_text("ads:");
        a.consoleText = log_label;
        return a;
    }
    // The service calls of these kinds since `from`, as "what detail".
    std::vector<std::string> calls(std::size_t from, std::initializer_list<const char*> kinds) {
        // Keeps the order of the service's log and drops the other kinds, so a test can compare a
        // sequence without listing unrelated calls. A call without a detail gets no trailing
        // space: "show_interstitial" alone, but "show_interstitial not loaded" with one.
        std::vector<std::string> out;
        const auto& log = ads().log();
        for (std::size_t i = from; i < log.size(); ++i)
            for (const char* k : kinds)
                if (log[i].what == k)
                    out.push_back(log[i].what + (log[i].detail.empty() ? "" : " " + log[i].detail));
        return out;
    }
    // Points to the label of the façade built last; null until facade() has run.
    td::Text* log_label = nullptr;
};

// The whole text is compared after each step, so a line that is missing, doubled or out of place
// fails at the step that caused it.
TEST_F(AdsFacade, LogsEveryStepInOrder) {
    ADD2& a = facade();
    frame();  // start: the first interstitial is requested
    EXPECT_EQ(log_label->text, "ads:" + kLoadingInterstitial);
    frame();  // it loads, which logs nothing
    EXPECT_EQ(log_label->text, "ads:" + kLoadingInterstitial);

    // One show writes two lines at once: the shown one, then the loading one for the interstitial
    // that is to replace it.
    a.showInterstitialBanner();
    EXPECT_EQ(log_label->text, "ads:" + kLoadingInterstitial + kInterstitialShown + kLoadingInterstitial);
    a.showBanner();
    EXPECT_EQ(log_label->text,
              "ads:" + kLoadingInterstitial + kInterstitialShown + kLoadingInterstitial + kLoadingBanner);
    // The banner's answer arrives with the next frame, which is why the loaded line was not yet
    // there.
    frame();
    EXPECT_EQ(log_label->text, "ads:" + kLoadingInterstitial + kInterstitialShown + kLoadingInterstitial +
                                   kLoadingBanner + kBannerLoaded);
    EXPECT_TRUE(ads().banner_visible());
    EXPECT_EQ(ads().banner_position(), td::BannerPosition::Top);
    EXPECT_EQ(calls(0, {"request_banner"}), std::vector<std::string>{"request_banner unit/banner top"});
}

TEST_F(AdsFacade, FailedLoadsAppendTheServicesMessageAndTheNextShowGoesAhead) {
    // Set before the façade exists, since its first request already has to fail.
    ads().set_interstitial_loads(false, "Network error 2");
    ads().set_banner_loads(false, "No fill");
    ADD2& a = facade();
    // One frame sends the request and the next brings the refusal.
    frames(2);
    EXPECT_EQ(log_label->text, "ads:" + kLoadingInterstitial + "\n>Network error 2");

    a.showBanner();
    frame();
    EXPECT_EQ(log_label->text,
              "ads:" + kLoadingInterstitial + "\n>Network error 2" + kLoadingBanner + "\n>No fill");

    // The shown line is written although nothing had loaded; the façade shows and reloads anyway.
    const std::size_t from = ads().log().size();
    // Emptied so that the comparison below holds just the lines of this show; the position in the
    // service's log was noted for the same purpose.
    log_label->set_text("");
    a.showInterstitialBanner();
    EXPECT_EQ(log_label->text, kInterstitialShown + kLoadingInterstitial);
    EXPECT_EQ(
        calls(from, {"show_interstitial", "request_interstitial"}),
        (std::vector<std::string>{"show_interstitial not loaded", "request_interstitial unit/interstitial"}));
    frame();
    EXPECT_EQ(log_label->text, kInterstitialShown + kLoadingInterstitial + "\n>Network error 2");
}

// Checks the device list as the façade builds it and then as it arrives with the three requests:
// the one at start, the one after a show and the banner's.
TEST_F(AdsFacade, RequestsNameTheTestDevicesOnlyInTestMode) {
    struct Case {
        bool test_mode;
        std::vector<std::string> devices;
    };
    const Case cases[] = {{false, {}}, {true, {"SIMULATOR", "DEVICE-42"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test_mode ? "test mode" : "live");
        start_process();
        ADD2& a = facade(c.test_mode);
        EXPECT_EQ(a.loadRequest(), c.devices);
        frame();
        EXPECT_EQ(ads().test_device_ids(), c.devices) << "the start's request";
        frame();
        a.showInterstitialBanner();
        EXPECT_EQ(ads().test_device_ids(), c.devices) << "the request after a show";
        start_process();
        ADD2& b = facade(c.test_mode);
        // No frame has run for this façade, so its start has not requested anything and the list
        // can only come from the banner's request.
        b.showBanner();
        EXPECT_EQ(ads().test_device_ids(), c.devices) << "the banner's request";
    }
}

// Both shows fall between two frames. The first uses up the loaded interstitial and requests
// another; the second finds that one still loading, hands it over anyway and requests again.
TEST_F(AdsFacade, ShowingTwiceBeforeTheReloadHandsOverTheUnloadedOneAndStartsAThird) {
    ADD2& a = facade();
    frames(2);
    ASSERT_TRUE(ads().interstitial_loaded());
    const std::size_t from = ads().log().size();

    a.showInterstitialBanner();
    a.showInterstitialBanner();
    EXPECT_EQ(
        calls(from, {"show_interstitial", "request_interstitial"}),
        (std::vector<std::string>{"show_interstitial", "request_interstitial unit/interstitial",
                                  "show_interstitial not loaded", "request_interstitial unit/interstitial"}));
    // One request from the start and one from each of the two shows.
    EXPECT_EQ(calls(0, {"request_interstitial"}).size(), 3u);
    EXPECT_EQ(log_label->text, "ads:" + kLoadingInterstitial + kInterstitialShown + kLoadingInterstitial +
                                   kInterstitialShown + kLoadingInterstitial);
    frame();
    EXPECT_TRUE(ads().interstitial_loaded()) << "the third one loads for the next show";
}

class AdsInstance : public FlowTest {};

// The lookup has to follow the current scene: nothing, an inactive façade, two different façades
// in a row, and nothing again after one had been found.
TEST_F(AdsInstance, IsNullWithoutAFacadeAndFindsTheNewScenesAfterAChange) {
    // One slot per scene, filled by the scene's builder when it is loaded; the scenes without an
    // active façade leave theirs null.
    std::vector<ADD2*> built(4, nullptr);
    auto scene = [&](const char* name, bool with_facade, bool inactive_facade) {
        // The position the scene is about to get. The loads below use 0 to 3, which needs a scene
        // list that was empty before.
        const int index = static_cast<int>(engine().scenes().count());
        // The builder runs at load time, after this helper has returned, so the flags and the
        // index are captured by copy. The list of façades lives in the test itself and can be held
        // by reference.
        engine().scenes().add(td::SceneDef{name, "", [&, with_facade, inactive_facade, index](td::World& w) {
                                               if (inactive_facade) {
                                                   td::SceneObject& off = w.create_object("AdsOff");
                                                   off.set_active(false);
                                                   off.add_component<ADD2>();
                                               }
                                               if (with_facade)
                                                   built[static_cast<std::size_t>(index)] =
                                                       &w.create_object("Ads").add_component<ADD2>();
                                           }});
    };
    scene("Plain", false, false);
    scene("HiddenAds", false, true);
    scene("AdsA", true, false);
    scene("AdsB", true, false);

    engine().scenes().load_now(0);
    EXPECT_EQ(ADD2::Instance(world()), nullptr);
    engine().scenes().load_now(1);
    EXPECT_EQ(ADD2::Instance(world()), nullptr) << "an inactive façade is not the scene's";
    engine().scenes().load_now(2);
    EXPECT_EQ(ADD2::Instance(world()), built[2]);
    engine().scenes().load_now(3);
    EXPECT_EQ(ADD2::Instance(world()), built[3]) << "the cache must not outlive its scene";
    engine().scenes().load_now(0);
    EXPECT_EQ(ADD2::Instance(world()), nullptr);
}

// Calls the operations by name, as a scene's wiring would, and compares store, ad service, sounds
// and objects with what they were before.
TEST_F(AdsInstance, VideoCallerOperationsChangeNothing) {
    // Ad status and health get known values first, so that a reward paid out by mistake would show
    // in the health.
    store().set_string(keys::AdStatus, "true");
    store().set_int(keys::health_Index, 40000);
    td::SceneObject& holder = object("VideoAds");
    auto& caller = holder.add_component<callVideoAd>();
    td::SceneObject& panel = object("Panel");
    frames(2);
    ASSERT_EQ(callVideoAd::instance, &caller);

    // Counted after two frames, so what the components do on start is not mistaken for an effect
    // of the operations.
    const auto keys_before = store().keys();
    const std::size_t ad_calls = ads().log().size();
    const std::size_t sounds = audio().log().size();
    const std::size_t objects = world().object_count();
    // The argument 0 is tried next to 1, so a branch on its value would come to light.
    for (auto [op, arg] :
         {std::pair{"callVideo", 1}, std::pair{"callMediation", 1}, std::pair{"callVideo", 0}}) {
        const td::OpInfo* info = caller.class_info().find_op(op);
        ASSERT_NE(info, nullptr) << op;
        info->invoke(caller, td::Arg::of(arg));
        // Gives an effect put off to the next frame the chance to appear before the checks.
        frame();
    }
    EXPECT_EQ(store().keys(), keys_before);
    EXPECT_EQ(store().get_int(keys::health_Index), 40000);
    EXPECT_EQ(ads().log().size(), ad_calls);
    EXPECT_EQ(ads().rewarded_shown(), 0);
    EXPECT_EQ(audio().log().size(), sounds);
    EXPECT_EQ(world().object_count(), objects);
    EXPECT_TRUE(holder.active_self());
    EXPECT_TRUE(panel.active_self());
}

}  // namespace
}  // namespace game::test
