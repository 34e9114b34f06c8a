// Store_Manager: the menu scene's aircraft store and its reward offers. It shows the seven
// aircraft with their rating bars and prices, buys aircraft 1 to 4 with coins, keeps the chosen
// aircraft in the process-wide plane_number that mission scenes read, and adds to both balances
// outside missions: the six-minute life-cash bonus, rewarded videos, one-time page visits and the
// direct grants of the offer dialogs.
//
// The menu scene includes content/prefabs/store_panel.json at its root under the name "Store"
// (its buttons call "Store/StoreManager"). The prefab holds this component, the seven showcase
// models, the store panel "StorePanel" (with the carousel "StorePanel/Carousel") and the overlays
// "LifeOffer", "CoinOffer", "Social", "AlertCash" and "NetError". The scene fills in what lies
// outside it: `level`, `level_Accessories_percent`, `life_cash_menu`, `life_cash_Levels` and the
// other two `cash_Menu` labels. Widgets do not block the taps of widgets beneath them, so the
// overlays keep their buttons within x 440-840, y 300-620, where the store panel has none.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/services/date_time.h"
#include "game/core/outside_pages.h"

namespace td {
class Text;
class Slider;
class SettingsStore;
class Device;
}  // namespace td

namespace game {

class Store_Manager : public td::GameComponent {
  public:
    static constexpr int kAircraftCount = 7;
    static constexpr int kBars = 4;
    // Rating bars per aircraft and bar, in percent.
    static constexpr std::array<std::array<int, kBars>, kAircraftCount> kRatings = {{
        {50, 30, 40, 55},
        {60, 40, 60, 60},
        {65, 60, 70, 50},
        {80, 50, 80, 80},
        {85, 60, 80, 70},
        {90, 85, 90, 80},
        {100, 85, 95, 85},
    }};
    static constexpr int kFirstRunLife = 40000;
    static constexpr int kFirstRunCoins = 5000;
    static constexpr int kBonusPeriodMinutes = 6;
    static constexpr int kBonusPerPeriod = 10000;
    static constexpr int kBonusMaxPeriods = 3;
    static constexpr float kAlertSeconds = 0.5f;
    static constexpr std::string_view kNotEnoughCash = "Not Enough Cash !";
    static constexpr std::string_view kComingSoon = "Coming Soon...!";

    // --- The aircraft store ---
    std::vector<td::SceneObject*> players;
    static int& plane_number;
    std::vector<td::SceneObject*> Accessories_slider;
    std::vector<td::SceneObject*> Accessories_percent;
    std::vector<td::SceneObject*> level_Accessories_percent;
    td::SceneObject* level = nullptr;
    td::SceneObject* store_dialogue = nullptr;
    td::SceneObject* select_to_level = nullptr;
    td::Text* plane_Price = nullptr;
    std::vector<int> prices_Val = {0, 15000, 40000, 90000, 160000, 300000, 500000};
    td::SceneObject* owned = nullptr;
    td::SceneObject* price_container = nullptr;
    std::vector<td::Text*> cash_Menu;
    td::SceneObject* alert_cash = nullptr;
    td::SceneObject* cash_not_enough = nullptr;
    static Store_Manager*& instance;
    td::SceneObject* next = nullptr;
    td::SceneObject* previous = nullptr;
    bool buy_All_plane = false;

    // --- Timed bonus and reward offers ---
    td::SceneObject* ad_life_dialogue = nullptr;
    td::Text* life_cash_menu = nullptr;
    td::Text* life_cash_Store = nullptr;
    td::Text* life_cash_Levels = nullptr;
    td::SceneObject* inapp_cash_dialogue = nullptr;
    td::SceneObject* neterror = nullptr;
    static td::LocalDateTime thisTime;
    static td::LocalDateTime lastTime;
    static double diffTime;  // seconds, thisTime - lastTime
    td::SceneObject* sociall = nullptr;
    td::SceneObject* cosialoff = nullptr;
    td::SceneObject* cosialoff0 = nullptr;
    td::SceneObject* cosialoff1 = nullptr;
    td::SceneObject* cosialoff2 = nullptr;
    td::SceneObject* cosialoff3 = nullptr;
    std::vector<td::SceneObject*> purchase_c_bundle2;
    std::vector<td::SceneObject*> purchase_c_bundle3;
    static constexpr int CoinBundle1_amount = 30000;
    static constexpr int CoinBundle2_amount = 80000;
    static constexpr int CoinBundle3_amount = 200000;
    static int& healthBundle1_amount;
    static int& healthBundle2_amount;
    static int& fuel_amount;

    // Scene settings beyond the fields above: the rewarded-video game identifier and the bonus
    // clock's display (the pages the page-visit rewards open are the game's outside pages,
    // game/core/outside_pages.h). When bonus_check_period is
    // above 0 the store checks the bonus that often (game seconds) while it runs, so a bonus
    // arrives by itself in the menu; bonus_timer shows the time until the next one ("05:12"), or
    // bonus_ready_text once it is due.
    std::string rewarded_game_id = "1234567";
    float bonus_check_period = 0.0f;
    td::Text* bonus_timer = nullptr;
    std::string bonus_ready_text = "00:00";

    static void describe(td::ClassBuilder<Store_Manager>& c);

    void on_load() override;
    void on_start() override;
    void update() override;
    void on_destroy() override;

    // Buttons of the store.
    void plane0_click();
    void plane1_click();
    void plane2_click();
    void plane3_click();
    void plane4_click();
    void plane5_click();
    void plane6_click();
    void Next_player();
    void Previous_player();
    void buy_plane();
    void select_level_dialogue();

    // Called by the menu.
    void plane_price_refresh();
    void active_plane_acessaries();
    void enable_plane_OnBack();
    void click_sound();

    // Internal, public because delayed calls and scenarios reach them by name.
    void plane_selection();
    void plane_prices(int p_price);
    void plane_acessaries(int p_number);
    void plane_acessaries_level(int p_number);
    void deactive_players(int execpt_p_number);
    void disable_Alert();

    // Balances.
    void Update_Life(int bar_Number);
    void Update_Cash(int pass_coins);
    void caluculate_Time_for_bonus();

    // Video rewards.
    void buy_Coins_From_View_add();
    void buy_life_From_View_add();
    void subscribeads();

    // Page-visit rewards.
    void subscribeRate();
    void subscribeInstagram();
    void subscribeVK();
    void subscribeFB();
    void subscribeYOUTUBE();

    // Direct grants.
    void reward_life();
    void reward_life_Bundle1();
    void reward_life_Bundle2();
    void reward_life_bundle1_inapp();
    void reward_life_bundle2_inapp();

    // Bundle buttons: the click only.
    void buy_CoinBundle1() { click_sound(); }
    void buy_CoinBundle2() { click_sound(); }
    void buy_CoinBundle3() { click_sound(); }
    void buy_life_bundle1_inapp() { click_sound(); }
    void buy_life_bundle2_inapp() { click_sound(); }

    // Dialogs.
    void inapp_cash();
    void close_inapp_dialogue();
    void Show_ad_life_dialogue();
    void close_ad_life_dialogue();
    void close_Purchase_life_dialogue();
    void Sociaal();
    void backkSocial();

    // Alerts.
    void errorconnnn();
    void disable_Alert2();

    // Read-only views for tests and tools.
    int coins() const { return cash; }
    int life() const { return health_val; }
    bool owns(int aircraft) const;
    // Seconds until the bonus pays its next period, 0 when it is due now.
    double seconds_to_bonus() const;

    // Whole six-minute periods in `seconds` (thisTime - lastTime), as the bonus counts them:
    // minutes rounded half to even, then cut toward zero. Negative spans give negative periods.
    static std::int64_t bonus_periods(double seconds);

  private:
    void select_aircraft(int n);
    void show_arrows();
    void choose_bundle_variants();
    void show_alert(std::string_view text);
    void write_life_labels();
    void write_cash_labels();
    void refresh_covers();
    bool video_ready();
    struct PageReward {
        std::string_view key;
        td::SceneObject* cover;
        OutsidePage page;
        int amount;
        bool coins;  // coins instead of life cash
        bool save;   // ask the store to save at once
    };
    void page_reward(const PageReward& r);
    void read_last_time();
    void store_last_time(const td::LocalDateTime& t);
    td::LocalDateTime device_now() const;
    td::SettingsStore& store() const;

    int cash = 0;
    std::array<int, kAircraftCount> owned_Plane{};
    int health_val = 40000;
    std::string cash_text_;  // the text last written into the coin labels
    std::string bonus_text_;
};

}  // namespace game
