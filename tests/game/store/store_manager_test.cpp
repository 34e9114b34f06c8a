// Store_Manager's aircraft store: first-run values, the showcase and its arrows, prices and
// purchases, the alert, the choice kept or dropped on leaving, the rating bars and the hand-over
// to mission selection, driven by taps on the store prefab's buttons where a player would tap.
#include <climits>

#include "engine/ui/slider.h"
#include "game/mission/Game_Manager.h"
#include "tests/game/store/store_fixture.h"

namespace game::test {
namespace {

using Store = StoreTest;

// Nothing is stored beforehand, so the balances and the clock text checked here come from the
// store's own start, which has run by the time open_store returns from its first frame.
TEST_F(Store, FreshInstallWritesFirstRunValuesAndShowsAircraftZeroOwned) {
    auto& s = open_store();
    EXPECT_EQ(store().get_int("p_Cash"), 5000);
    EXPECT_EQ(store().get_int("health_Index"), 40000);
    // SetUp puts the device clock at kNoon before the scene is built, so this text is kNoon
    // written out and has to change along with that constant.
    EXPECT_EQ(store().get_string("lastTime"), "12/23/2026 12:00:00");
    EXPECT_EQ(Store_Manager::plane_number, 0);
    EXPECT_EQ(s.coins(), 5000);
    EXPECT_EQ(text("StorePanel/Coins"), "5000");
    EXPECT_EQ(text("StorePanel/Life"), "40000");
    EXPECT_TRUE(shown("Showcase/Aircraft0"));
    EXPECT_TRUE(shown("StorePanel/Owned"));
    EXPECT_FALSE(shown("StorePanel/PriceTag"));
    EXPECT_FALSE(shown("StorePanel/Previous"));
    EXPECT_FALSE(shown("AlertCash"));
    EXPECT_FALSE(shown("LifeOffer"));
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(s.owns(k)) << k;
    EXPECT_EQ(text("StorePanel/Ratings/Bar1/Percent"), "50 %");
    EXPECT_EQ(text("StorePanel/Ratings/Bar4/Percent"), "55 %");
}

TEST_F(Store, StoredBalancesAreKeptAndTheChoiceStartsAtZeroOnEveryLoad) {
    store().set_int("p_Cash", 123);
    store().set_int("health_Index", 20000);
    // plane_number is static and can hold a value before a scene exists. Planting 4 ahead of the
    // load means the 0 checked below must come from the load itself.
    Store_Manager::plane_number = 4;
    open_store();
    EXPECT_EQ(store().get_int("p_Cash"), 123);
    EXPECT_EQ(store().get_int("health_Index"), 20000);
    EXPECT_EQ(Store_Manager::plane_number, 0);
    EXPECT_EQ(text("StorePanel/Coins"), "123");
}

TEST_F(Store, ArrowsStepThroughTheSevenAircraftAndHideAtTheEnds) {
    auto& s = open_store();
    for (int k = 1; k <= 6; ++k) {
        // tap asserts that the button is shown before pressing it, so each pass also proves that
        // Next was still there for the step from k - 1 to k.
        tap("StorePanel/Next");
        EXPECT_EQ(Store_Manager::plane_number, k);
        // Checking all seven models, not just the new one, catches a step that shows the next
        // aircraft without hiding the last. On failure the two digits printed are the chosen
        // aircraft and the model, so "34" is model 4 while 3 is chosen.
        for (int m = 0; m < 7; ++m)
            EXPECT_EQ(shown("Showcase/Aircraft" + std::to_string(m)), m == k) << k << m;
        EXPECT_TRUE(shown("StorePanel/Previous"));
        EXPECT_EQ(shown("StorePanel/Next"), k < 6);
        EXPECT_TRUE(shown("StorePanel/PriceTag"));
        EXPECT_EQ(text("StorePanel/PriceTag/Price"),
                  std::to_string(s.prices_Val[static_cast<std::size_t>(k)]));
    }
    // A press that still arrives at the end stays on the last aircraft.
    s.Next_player();
    EXPECT_EQ(Store_Manager::plane_number, 6);
    EXPECT_EQ(text("StorePanel/Ratings/Bar1/Percent"), "100 %");
    EXPECT_EQ(text("StorePanel/Ratings/Bar2/Percent"), "85 %");
    EXPECT_EQ(text("StorePanel/Ratings/Bar3/Percent"), "95 %");
    EXPECT_EQ(text("StorePanel/Ratings/Bar4/Percent"), "85 %");
    // The slider runs on the same 0 to 100 scale as the percent text, so a full bar is 100 and not
    // 1.
    EXPECT_FLOAT_EQ(at("StorePanel/Ratings/Bar1").get_component<td::Slider>()->value, 100.0f);
    // The walk back starts on aircraft 6: the first tap must give 5 and the sixth 0. Previous has
    // to stay visible until that last tap.
    for (int k = 5; k >= 0; --k) {
        tap("StorePanel/Previous");
        EXPECT_EQ(Store_Manager::plane_number, k);
    }
    EXPECT_FALSE(shown("StorePanel/Previous"));
    // The button is hidden at aircraft 0 and a tap would fail its assertion, so the method is
    // called directly to show that the number does not drop to -1.
    s.Previous_player();
    EXPECT_EQ(Store_Manager::plane_number, 0);
}

// One purchase attempt. The name becomes the end of the test's name, so it has to be unique and
// made of letters, digits and underscores.
struct BuyCase {
    const char* name;
    int coins_over_price;  // balance minus the price of aircraft 2
    bool bought;
};

class StoreBuy : public StoreTest, public ::testing::WithParamInterface<BuyCase> {};

// The test counts on the prefab pricing aircraft 2 at 40000. "one_short" starts with 39999 and
// must be refused, "exact" with 40000 and must end at 0, "more" with 42500 and must keep 2500.
TEST_P(StoreBuy, AircraftTwoIsBoughtExactlyWhenTheCoinsCoverItsPrice) {
    const BuyCase& c = GetParam();
    store().set_int("p_Cash", 40000 + c.coins_over_price);
    // Set so that SelectMission depends on ownership alone here: it must be hidden while aircraft
    // 2 is unowned and appear once it is bought.
    shared().menu.isPlay = true;
    open_store();
    tap("StorePanel/Next");
    tap("StorePanel/Next");
    ASSERT_EQ(Store_Manager::plane_number, 2);
    EXPECT_FALSE(shown("StorePanel/SelectMission"));
    // The mark is taken after the two arrow taps, so the single click expected below belongs to
    // Buy.
    const auto clicks = audio().log().size();
    tap("StorePanel/PriceTag/Buy");
    EXPECT_EQ(clicks_since(clicks), 1u);
    if (c.bought) {
        EXPECT_EQ(store().get_int("p_Cash"), c.coins_over_price);
        EXPECT_EQ(store().get_int("plane_2"), 1);
        EXPECT_TRUE(shown("StorePanel/Owned"));
        EXPECT_FALSE(shown("StorePanel/PriceTag"));
        EXPECT_TRUE(shown("StorePanel/SelectMission"));
        EXPECT_FALSE(shown("AlertCash"));
        EXPECT_EQ(text("StorePanel/Coins"), std::to_string(c.coins_over_price));
    } else {
        EXPECT_EQ(store().get_int("p_Cash"), 40000 + c.coins_over_price);
        // A refused purchase must not write the key at all, which is why its presence is checked
        // and not its value.
        EXPECT_FALSE(store().has("plane_2"));
        EXPECT_TRUE(shown("AlertCash"));
        EXPECT_EQ(text("AlertCash/Text"), "Not Enough Cash !");
        // Long enough for the hide that was scheduled with the alert to run.
        seconds(0.6);
        EXPECT_FALSE(shown("AlertCash"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreBuy,
                         ::testing::Values(BuyCase{"exact", 0, true}, BuyCase{"one_short", -1, false},
                                           BuyCase{"more", 2500, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Store, AircraftFiveAndSixCannotBeBought) {
    struct Case {
        int aircraft;
        int coins;
        const char* alert;
    };
    // The balance picks the message: with 1000 coins the price is not covered and the cash text
    // appears, while 400000 or 600000 covers it and the aircraft is still refused. The coins stay
    // untouched either way.
    for (const Case c : {Case{5, 1000, "Not Enough Cash !"}, Case{5, 400000, "Coming Soon...!"},
                         Case{6, 1000, "Not Enough Cash !"}, Case{6, 600000, "Coming Soon...!"}}) {
        SCOPED_TRACE(c.aircraft);
        // Each case gets a new engine. TearDown comes first because the test framework has already
        // called SetUp, and the balance has to be stored after SetUp since it goes into the new
        // engine's store.
        TearDown();
        SetUp();
        store().set_int("p_Cash", c.coins);
        auto& s = open_store();
        for (int k = 0; k < c.aircraft; ++k) tap("StorePanel/Next");
        tap("StorePanel/PriceTag/Buy");
        EXPECT_TRUE(shown("AlertCash"));
        EXPECT_EQ(text("AlertCash/Text"), c.alert);
        EXPECT_EQ(store().get_int("p_Cash"), c.coins);
        EXPECT_FALSE(s.owns(c.aircraft));
        seconds(0.6);
        EXPECT_FALSE(shown("AlertCash"));
        // The text can be read while the alert is hidden. It must be back to the cash message by
        // then, or a later refusal for lack of coins could show the wrong words.
        EXPECT_EQ(text("AlertCash/Text"), "Not Enough Cash !");
    }
}

TEST_F(Store, TheFirstOfTwoScheduledHidesRemovesTheAlert) {
    store().set_int("p_Cash", 0);
    open_store();
    tap("StorePanel/Next");
    tap("StorePanel/PriceTag/Buy");
    seconds(0.3);
    tap("StorePanel/PriceTag/Buy");
    EXPECT_TRUE(shown("AlertCash"));
    // By now about 0.65 seconds have passed since the first press (two taps of three frames, 0.3
    // and 0.25) but only about 0.3 since the second. The alert is gone because the first press's
    // hide still runs; the second press does not postpone it.
    seconds(0.25);
    EXPECT_FALSE(shown("AlertCash"));
}

TEST_F(Store, LeavingTheStoreKeepsAnOwnedChoiceAndDropsAnUnownedOne) {
    store().set_int("plane_4", 1);
    auto& s = open_store();
    EXPECT_TRUE(s.owns(4));
    s.plane3_click();
    s.enable_plane_OnBack();
    EXPECT_EQ(Store_Manager::plane_number, 0);
    // Dropping the unowned aircraft 3 must switch the model back as well as the number, or the
    // showcase would disagree with the choice.
    for (int m = 0; m < 7; ++m) EXPECT_EQ(shown("Showcase/Aircraft" + std::to_string(m)), m == 0);
    s.plane4_click();
    s.enable_plane_OnBack();
    EXPECT_EQ(Store_Manager::plane_number, 4);
    for (int m = 0; m < 7; ++m) EXPECT_EQ(shown("Showcase/Aircraft" + std::to_string(m)), m == 4);
}

TEST_F(Store, StoredOwnershipOfAnUnbuyableAircraftShowsItOwned) {
    store().set_int("plane_5", 1);
    // Any value other than 0 counts as owned, both for the price tag and for leaving the store.
    store().set_int("plane_3", 7);
    shared().menu.isPlay = true;
    auto& s = open_store();
    // Aircraft 5 cannot be bought, but the display goes by the stored key alone, so it is treated
    // like an owned one, mission button included.
    s.plane5_click();
    EXPECT_TRUE(shown("StorePanel/Owned"));
    EXPECT_FALSE(shown("StorePanel/PriceTag"));
    EXPECT_TRUE(shown("StorePanel/SelectMission"));
    s.plane3_click();
    s.enable_plane_OnBack();
    EXPECT_EQ(Store_Manager::plane_number, 3);
}

TEST_F(Store, BuyAllPlaneOwnsOneToFour) {
    // open_store lays this field over the Store_Manager component in the prefab, so it is already
    // set when the first frame runs.
    auto& s = open_store({{"buy_All_plane", true}});
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(s.owns(k), k <= 4) << k;
        EXPECT_EQ(store().get_int("plane_" + std::to_string(k)), k <= 4 ? 1 : 0) << k;
    }
}

TEST_F(Store, CoinsShownFollowTheStoreEveryFrameAndNegativeCoinsCountAsNone) {
    auto& s = open_store();
    // Written straight to the store, past Store_Manager, so the label can change only if a frame
    // reads the balance again.
    store().set_int("p_Cash", 77000);
    frames(1);
    EXPECT_EQ(text("StorePanel/Coins"), "77000");
    store().set_int("p_Cash", -500);
    frames(1);
    EXPECT_EQ(s.coins(), 0);
    EXPECT_EQ(text("StorePanel/Coins"), "0");
    tap("StorePanel/Next");
    tap("StorePanel/PriceTag/Buy");
    EXPECT_TRUE(shown("AlertCash"));
    EXPECT_EQ(store().get_int("p_Cash"), -500);
    // The grant counts from 0 and not from the stored -500, so the result is 10000 and not 9500.
    s.Update_Cash(10000);
    EXPECT_EQ(store().get_int("p_Cash"), 10000);
}

TEST_F(Store, SelectMissionPreselectsMissionOneOrTheNextMissionWhenContinuing) {
    struct Case {
        bool continuing;
        int unlocked;
        std::vector<int> sent;
    };
    // When not continuing, mission 1 is sent. When continuing, the unlocked number is sent for 2,
    // 5 and 20, while 1, 21 and 22 send nothing. The probe does listen for levels 1 and 21, so
    // their empty lists mean the store made no call.
    for (const Case& c : {Case{false, 1, {1}}, Case{true, 2, {2}}, Case{true, 5, {5}}, Case{true, 20, {20}},
                          Case{true, 21, {}}, Case{true, 22, {}}, Case{true, 1, {}}}) {
        SCOPED_TRACE(c.unlocked);
        TearDown();
        SetUp();
        // TearDown calls reset_shared_state, so the flag is set again for each case; without it
        // SelectMission stays hidden and the tap fails.
        shared().menu.isPlay = true;
        auto& s = open_store();
        Game_Manager::isLevel_Continue = c.continuing;
        Game_Manager::current_Level_unlocked = c.unlocked;
        s.plane_price_refresh();
        tap("StorePanel/SelectMission");
        EXPECT_EQ(menu_probe().selected, c.sent);
        EXPECT_FALSE(shown("StorePanel"));
    }
}

TEST_F(Store, SelectMissionButtonShowsOnlyWhenTheStoreWasEnteredToPlay) {
    auto& s = open_store();
    EXPECT_FALSE(shown("StorePanel/SelectMission"));
    shared().menu.isPlay = true;
    // Aircraft 0 is owned, so the flag was the one condition missing, and this refresh brings the
    // button up.
    s.plane_price_refresh();
    EXPECT_TRUE(shown("StorePanel/SelectMission"));
}

TEST_F(Store, OperationsIgnoreAircraftNumbersOutsideTheList) {
    auto& s = open_store();
    // Just below the list, just above it, and the value at which adding one in Next_player would
    // overflow if done before a range check.
    for (int n : {-1, 7, INT_MAX}) {
        s.plane_prices(n);
        s.plane_acessaries(n);
        s.plane_acessaries_level(n);
        // The calls above take the number as an argument; those below read this static, so it is
        // set out of range too.
        Store_Manager::plane_number = n;
        s.plane_selection();
        s.buy_plane();
        s.enable_plane_OnBack();
        s.Next_player();
        s.Previous_player();
    }
    EXPECT_EQ(store().get_int("p_Cash"), 5000);
    // Still aircraft 0's rating: a bad number is ignored, not clamped to aircraft 6, whose bar
    // reads 100 %.
    EXPECT_EQ(text("StorePanel/Ratings/Bar1/Percent"), "50 %");
}

}  // namespace
}  // namespace game::test
