// The store's reward offers: rewarded videos paid when they are asked to show, the no-connection
// alert, the five one-time page visits with their keys, covers, pages and saves, the offer
// dialogs with their bundle variants, and bundle buttons that only click.
#include <string>

#include "game/core/outside_pages.h"
#include "tests/game/store/store_fixture.h"

namespace game::test {
namespace {

using StoreRewards = StoreTest;

// With no video ready the same alert guards the page visits too: the VK tap stores no key, opens
// no page and pays nothing, so both balances end at their starting 5000 and 40000.
TEST_F(StoreRewards, NoVideoReadyShowsTheAlertAndPaysNothing) {
    ads().set_rewarded_ready(false);
    open_store();
    for (const char* button : {"StorePanel/VideoCoins", "StorePanel/VideoLife"}) {
        SCOPED_TRACE(button);
        tap(button);
        EXPECT_TRUE(shown("NetError"));
        // tap() runs only three frames, about 0.05 s, so the alert is still up right after it.
        // Waiting 0.6 s lets it hide itself, so the next button has to raise its own.
        seconds(0.6);
        EXPECT_FALSE(shown("NetError"));
    }
    tap("StorePanel/Rewards");
    tap("Social/VK");
    EXPECT_TRUE(shown("NetError"));
    EXPECT_FALSE(store().has("1HiddenButton1"));
    EXPECT_TRUE(device().opened_urls().empty());
    EXPECT_EQ(store().get_int("p_Cash"), 5000);
    EXPECT_EQ(store().get_int("health_Index"), 40000);
    EXPECT_EQ(ads().rewarded_shown(), 0);
}

// The balance is read three frames after each tap, so payment cannot depend on a video finishing.
// Each video adds 10000: cash goes 5000, 15000, 25000 and life 40000, 50000, 60000.
TEST_F(StoreRewards, VideosPayAtOnceWhenTheyStart) {
    open_store();
    tap("StorePanel/VideoCoins");
    EXPECT_EQ(store().get_int("p_Cash"), 15000);
    EXPECT_EQ(ads().rewarded_shown(), 1);
    tap("StorePanel/VideoLife");
    EXPECT_EQ(store().get_int("health_Index"), 50000);
    EXPECT_EQ(ads().rewarded_shown(), 2);
    EXPECT_EQ(text("StorePanel/Life"), "50000");
    tap("StorePanel/LifePlus");
    EXPECT_TRUE(shown("LifeOffer"));
    // The offer's own video button pays the same amount as the panel's and also closes the dialog.
    tap("LifeOffer/WatchVideo");
    EXPECT_EQ(store().get_int("health_Index"), 60000);
    EXPECT_FALSE(shown("LifeOffer"));
    tap("StorePanel/CoinsPlus");
    tap("CoinOffer/WatchVideo");
    EXPECT_EQ(store().get_int("p_Cash"), 25000);
    EXPECT_FALSE(shown("CoinOffer"));
}

struct PageCase {
    const char* button;
    const char* key;
    OutsidePage page;
    int life;
    int coins;
    // True when the visit itself leaves no unsaved changes in the store.
    bool saved;
};

class StorePages : public StoreTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(StorePages, APageVisitOpensThePagePaysStoresItsKeyAndShowsTheCover) {
    const PageCase& c = GetParam();
    // Swapped in before the scene is built, so the store component works on the file from its
    // first frame.
    use_file_store();
    open_store();
    // Opening the store already writes values such as "lastTime". Saving here clears them, so the
    // later unsaved-changes check reflects the visit alone.
    store().save();
    tap("StorePanel/Rewards");
    EXPECT_TRUE(shown("Social"));
    EXPECT_FALSE(shown(std::string("Social/") + c.button + "/Cover"));
    tap(std::string("Social/") + c.button);
    EXPECT_EQ(store().get_int(c.key), 1);
    EXPECT_EQ(store().get_int("health_Index"), 40000 + c.life);
    EXPECT_EQ(store().get_int("p_Cash"), 5000 + c.coins);
    EXPECT_TRUE(shown(std::string("Social/") + c.button + "/Cover"));
    EXPECT_EQ(store().has_unsaved_changes(), !c.saved);
    ASSERT_EQ(device().opened_urls().size(), 1u);
    EXPECT_EQ(device().opened_urls()[0], page_address(c.page));
    // A page visit pays without playing a video, although the VK visit is refused when none is
    // ready.
    EXPECT_EQ(ads().rewarded_shown(), 0);

    // The cover comes back with the next store start.
    TearDown();
    // TearDown dropped the engine and the temporary folder, so the key is written by hand, before
    // open_store(), where the cover is decided.
    SetUp();
    store().set_int(c.key, 1);
    open_store();
    // active_self() is used because nothing has opened the Social panel in this run, and shown()
    // also depends on the parents.
    EXPECT_TRUE(at(std::string("Social/") + c.button + "/Cover").active_self());
}

// The button name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Pages, StorePages,
    ::testing::Values(PageCase{"Rate", "7HiddenButton", OutsidePage::GameStore, 30000, 0, true},
                      PageCase{"Instagram", "1HiddenButton", OutsidePage::Instagram, 30000, 0, true},
                      PageCase{"VK", "1HiddenButton1", OutsidePage::VK, 20000, 0, true},
                      PageCase{"Facebook", "1HiddenButton2", OutsidePage::Facebook, 20000, 0, true},
                      PageCase{"YouTube", "1HiddenButton3", OutsidePage::YouTube, 0, 25000, false}),
    [](const auto& info) { return std::string(info.param.button); });

// The stored key does not block the method itself: two direct calls pay 40000 + 2 * 20000 = 80000.
TEST_F(StoreRewards, APageRewardReachedAgainPaysAgain) {
    auto& s = open_store();
    s.subscribeVK();
    s.subscribeVK();
    EXPECT_EQ(store().get_int("health_Index"), 80000);
}

TEST_F(StoreRewards, YouTubeClosesTheCoinDialog) {
    auto& s = open_store();
    tap("StorePanel/CoinsPlus");
    EXPECT_TRUE(shown("CoinOffer"));
    s.subscribeYOUTUBE();
    EXPECT_FALSE(shown("CoinOffer"));
}

TEST_F(StoreRewards, BundleButtonsOnlyClickAndTheVariantsFollowTheAdsSwitch) {
    store().set_string("AdStatus", "true");
    open_store();
    tap("StorePanel/CoinsPlus");
    EXPECT_TRUE(shown("CoinOffer/Bundle2"));
    EXPECT_FALSE(shown("CoinOffer/Bundle2Plain"));
    EXPECT_TRUE(shown("CoinOffer/Bundle3"));
    EXPECT_FALSE(shown("CoinOffer/Bundle3Plain"));
    // Taken after the dialog opened, so that tap's click is left out. The seven clicks are three
    // coin bundles, Close, LifePlus and two life bundles.
    const auto from = audio().log().size();
    for (const char* b : {"CoinOffer/Bundle1", "CoinOffer/Bundle2", "CoinOffer/Bundle3"}) tap(b);
    tap("CoinOffer/Close");
    tap("StorePanel/LifePlus");
    for (const char* b : {"LifeOffer/Bundle1", "LifeOffer/Bundle2"}) tap(b);
    EXPECT_EQ(clicks_since(from), 7u);
    EXPECT_EQ(store().get_int("p_Cash"), 5000);
    EXPECT_EQ(store().get_int("health_Index"), 40000);
    EXPECT_EQ(ads().rewarded_shown(), 0);
    tap("LifeOffer/Close");
    EXPECT_FALSE(shown("LifeOffer"));

    // The switch is changed while the store is open; the next opening of the dialog shows the
    // plain variants without a new store start.
    store().set_string("AdStatus", "false");
    tap("StorePanel/CoinsPlus");
    EXPECT_FALSE(shown("CoinOffer/Bundle2"));
    EXPECT_TRUE(shown("CoinOffer/Bundle2Plain"));
}

TEST_F(StoreRewards, DirectGrantsPayTheirAmountsAndCloseTheLifeOffer) {
    struct Case {
        void (Store_Manager::*op)();
        int paid;
    };
    // The first bundle pays 50000 through one method and 40000 through its "inapp" counterpart;
    // the second pays 100000 through both.
    for (const Case c :
         {Case{&Store_Manager::reward_life, 10000}, Case{&Store_Manager::reward_life_Bundle1, 50000},
          Case{&Store_Manager::reward_life_Bundle2, 100000},
          Case{&Store_Manager::reward_life_bundle1_inapp, 40000},
          Case{&Store_Manager::reward_life_bundle2_inapp, 100000}}) {
        // A fresh engine for each case keeps grants from adding up, so every case starts from
        // 40000.
        TearDown();
        SetUp();
        auto& s = open_store();
        // Opened first, so that finding it hidden afterwards shows that the grant closed it.
        s.Show_ad_life_dialogue();
        (s.*c.op)();
        EXPECT_EQ(store().get_int("health_Index"), 40000 + c.paid);
        EXPECT_FALSE(shown("LifeOffer"));
    }
}

}  // namespace
}  // namespace game::test
