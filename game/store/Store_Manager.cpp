// Store_Manager: aircraft showcase, purchases, the chosen aircraft, balances, the timed bonus and
// the reward offers of the menu scene.
#include "game/store/Store_Manager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/services/device.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/ads/ad_services.h"
#include "game/audio/PlaySound.h"
#include "game/core/keys.h"
#include "game/core/messages.h"
#include "game/core/outside_pages.h"
#include "game/core/shared_state.h"
#include "game/mission/Game_Manager.h"

namespace game {

// Runs the menu's aircraft store together with the player's coin and life balances. on_load seeds
// and reads the stored keys, on_start fills the screen, and update keeps the coin labels and the
// bonus countdown current. The chosen aircraft lives in plane_number; arrows and cards change it
// and then call plane_selection, which brings the model, price panel and ratings into line.
// Rewards and the timed bonus pass through Update_Life or Update_Cash, which change a balance and
// store it in one step. update reads cash back from its key, so a change kept only in the member
// is lost.
void Store_Manager::describe(td::ClassBuilder<Store_Manager>& c) {
    c.field("players", &Store_Manager::players);
    c.static_field("plane_number", &Store_Manager::plane_number);
    c.field("Accessories_slider", &Store_Manager::Accessories_slider);
    c.field("Accessories_percent", &Store_Manager::Accessories_percent);
    c.field("level_Accessories_percent", &Store_Manager::level_Accessories_percent);
    c.field("level", &Store_Manager::level);
    c.field("store_dialogue", &Store_Manager::store_dialogue);
    c.field("select_to_level", &Store_Manager::select_to_level);
    c.field("plane_Price", &Store_Manager::plane_Price);
    c.field("prices_Val", &Store_Manager::prices_Val);
    c.field("owned", &Store_Manager::owned);
    c.field("price_container", &Store_Manager::price_container);
    c.field("cash_Menu", &Store_Manager::cash_Menu);
    c.field("alert_cash", &Store_Manager::alert_cash);
    c.field("cash_not_enough", &Store_Manager::cash_not_enough);
    c.field("next", &Store_Manager::next);
    c.field("previous", &Store_Manager::previous);
    c.field("buy_All_plane", &Store_Manager::buy_All_plane);

    c.field("ad_life_dialogue", &Store_Manager::ad_life_dialogue);
    c.field("life_cash_menu", &Store_Manager::life_cash_menu);
    c.field("life_cash_Store", &Store_Manager::life_cash_Store);
    c.field("life_cash_Levels", &Store_Manager::life_cash_Levels);
    c.field("inapp_cash_dialogue", &Store_Manager::inapp_cash_dialogue);
    c.field("neterror", &Store_Manager::neterror);
    c.field("sociall", &Store_Manager::sociall);
    c.field("cosialoff", &Store_Manager::cosialoff);
    c.field("cosialoff0", &Store_Manager::cosialoff0);
    c.field("cosialoff1", &Store_Manager::cosialoff1);
    c.field("cosialoff2", &Store_Manager::cosialoff2);
    c.field("cosialoff3", &Store_Manager::cosialoff3);
    c.field("purchase_c_bundle2", &Store_Manager::purchase_c_bundle2);
    c.field("purchase_c_bundle3", &Store_Manager::purchase_c_bundle3);
    c.static_field("healthBundle1_amount", &Store_Manager::healthBundle1_amount);
    c.static_field("healthBundle2_amount", &Store_Manager::healthBundle2_amount);
    c.static_field("fuel_amount", &Store_Manager::fuel_amount);

    c.field("rewarded_game_id", &Store_Manager::rewarded_game_id);
    c.field("bonus_check_period", &Store_Manager::bonus_check_period);
    c.field("bonus_timer", &Store_Manager::bonus_timer);
    c.field("bonus_ready_text", &Store_Manager::bonus_ready_text);

    c.op<&Store_Manager::plane0_click>("plane0_click");
    c.op<&Store_Manager::plane1_click>("plane1_click");
    c.op<&Store_Manager::plane2_click>("plane2_click");
    c.op<&Store_Manager::plane3_click>("plane3_click");
    c.op<&Store_Manager::plane4_click>("plane4_click");
    c.op<&Store_Manager::plane5_click>("plane5_click");
    c.op<&Store_Manager::plane6_click>("plane6_click");
    c.op<&Store_Manager::Next_player>("Next_player");
    c.op<&Store_Manager::Previous_player>("Previous_player");
    c.op<&Store_Manager::buy_plane>("buy_plane");
    c.op<&Store_Manager::select_level_dialogue>("select_level_dialogue");
    c.op<&Store_Manager::plane_price_refresh>("plane_price_refresh");
    c.op<&Store_Manager::active_plane_acessaries>("active_plane_acessaries");
    c.op<&Store_Manager::enable_plane_OnBack>("enable_plane_OnBack");
    c.op<&Store_Manager::click_sound>("click_sound");
    c.op<&Store_Manager::plane_selection>("plane_selection");
    c.op<&Store_Manager::plane_prices>("plane_prices");
    c.op<&Store_Manager::plane_acessaries>("plane_acessaries");
    c.op<&Store_Manager::plane_acessaries_level>("plane_acessaries_level");
    c.op<&Store_Manager::deactive_players>("deactive_players");
    c.op<&Store_Manager::disable_Alert>("disable_Alert");

    c.op<&Store_Manager::Update_Life>("Update_Life");
    c.op<&Store_Manager::Update_Cash>("Update_Cash");
    c.op<&Store_Manager::caluculate_Time_for_bonus>("caluculate_Time_for_bonus");
    c.op<&Store_Manager::buy_Coins_From_View_add>("buy_Coins_From_View_add");
    c.op<&Store_Manager::buy_life_From_View_add>("buy_life_From_View_add");
    c.op<&Store_Manager::subscribeads>("subscribeads");
    c.op<&Store_Manager::subscribeRate>("subscribeRate");
    c.op<&Store_Manager::subscribeInstagram>("subscribeInstagram");
    c.op<&Store_Manager::subscribeVK>("subscribeVK");
    c.op<&Store_Manager::subscribeFB>("subscribeFB");
    c.op<&Store_Manager::subscribeYOUTUBE>("subscribeYOUTUBE");
    c.op<&Store_Manager::reward_life>("reward_life");
    c.op<&Store_Manager::reward_life_Bundle1>("reward_life_Bundle1");
    c.op<&Store_Manager::reward_life_Bundle2>("reward_life_Bundle2");
    c.op<&Store_Manager::reward_life_bundle1_inapp>("reward_life_bundle1_inapp");
    c.op<&Store_Manager::reward_life_bundle2_inapp>("reward_life_bundle2_inapp");
    c.op<&Store_Manager::buy_CoinBundle1>("buy_CoinBundle1");
    c.op<&Store_Manager::buy_CoinBundle2>("buy_CoinBundle2");
    c.op<&Store_Manager::buy_CoinBundle3>("buy_CoinBundle3");
    c.op<&Store_Manager::buy_life_bundle1_inapp>("buy_life_bundle1_inapp");
    c.op<&Store_Manager::buy_life_bundle2_inapp>("buy_life_bundle2_inapp");
    c.op<&Store_Manager::inapp_cash>("inapp_cash");
    c.op<&Store_Manager::close_inapp_dialogue>("close_inapp_dialogue");
    c.op<&Store_Manager::Show_ad_life_dialogue>("Show_ad_life_dialogue");
    c.op<&Store_Manager::close_ad_life_dialogue>("close_ad_life_dialogue");
    c.op<&Store_Manager::close_Purchase_life_dialogue>("close_Purchase_life_dialogue");
    c.op<&Store_Manager::Sociaal>("Sociaal");
    c.op<&Store_Manager::backkSocial>("backkSocial");
    c.op<&Store_Manager::errorconnnn>("errorconnnn");
    c.op<&Store_Manager::disable_Alert2>("disable_Alert2");
}

// These references bind to fields of the shared state, so a write through them is seen by code
// that reads shared().store directly, as segal_mov does with plane_number. The values outlive any
// one instance of the component.
int& Store_Manager::plane_number = shared().store.plane_number;
Store_Manager*& Store_Manager::instance = shared().store.instance;
int& Store_Manager::healthBundle1_amount = shared().store.healthBundle1_amount;
int& Store_Manager::healthBundle2_amount = shared().store.healthBundle2_amount;
int& Store_Manager::fuel_amount = shared().store.fuel_amount;
td::LocalDateTime Store_Manager::thisTime;
td::LocalDateTime Store_Manager::lastTime;
double Store_Manager::diffTime = 0.0;

namespace {

void show(td::SceneObject* o, bool on) {
    if (o) o->set_active(on);
}

// Null stands for an index outside the list, so a scene may fill a list only in part; show,
// set_label and text_of all accept null.
template <class T>
T* at(const std::vector<T*>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : nullptr;
}

// Decimal text of `value` in `buf`, without touching the heap.
struct Decimal {
    // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room.
    // view() points into this buffer, which has no terminating null, so a view must not outlive
    // its Decimal.
    char buf[16];
    std::size_t len = 0;
    explicit Decimal(int value) {
        len = static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, value).ptr - buf);
    }
    std::string_view view() const { return {buf, len}; }
};

void set_label(td::Text* label, std::string_view text) {
    if (label) label->set_text(text);
}

td::Text* text_of(td::SceneObject* o) {
    return o ? o->get_component<td::Text>() : nullptr;
}

// Balances saturate instead of wrapping when a stored value is already near the limit.
int add_saturated(int a, int b) {
    // Added in 64 bits so the sum itself cannot overflow: 2147480000 + 10000 is held at
    // 2147483647.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// Nearest whole number, halves to the even neighbour.
double round_half_even(double x) {
    // floor keeps the fraction between 0 and 1 for negative input too. 2.5 gives 2, 3.5 gives 4,
    // and -0.5 gives 0.
    const double lower = std::floor(x);
    const double diff = x - lower;
    if (diff < 0.5) return lower;
    if (diff > 0.5) return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

std::string percent_text(int value) {
    return std::to_string(value) + " %";
}

}  // namespace

td::SettingsStore& Store_Manager::store() const {
    return engine().store();
}

td::LocalDateTime Store_Manager::device_now() const {
    // Without a device clock the last bonus time is returned, so the elapsed time is 0 and no
    // bonus falls due.
    if (auto* device = engine().system<td::Device>()) return device->now();
    return lastTime;
}

bool Store_Manager::owns(int aircraft) const {
    // Aircraft 0 is owned from the outset, whatever owned_Plane holds; on_load fills that array
    // from 1 upwards.
    if (aircraft == 0) return true;
    return aircraft > 0 && aircraft < kAircraftCount && owned_Plane[static_cast<std::size_t>(aircraft)] != 0;
}

// ---- lifecycle ----

void Store_Manager::on_load() {
    instance = this;
    // The number lives in shared state and would otherwise carry over from an earlier load.
    plane_number = 0;
    auto& s = store();
    // Writes the stored keys of aircraft 1 to 4, so it has to come before the loop that reads
    // them. The keys stay set even if the flag is off on a later load.
    if (buy_All_plane)
        for (int i = 1; i <= 4; ++i) s.set_int(keys::plane_owned[static_cast<std::size_t>(i)], 1);
    // Any stored value other than 0 counts as owned, so the price display and the choice kept on
    // leaving the store agree about an aircraft.
    for (int i = 1; i < kAircraftCount; ++i)
        owned_Plane[static_cast<std::size_t>(i)] =
            s.get_int(keys::plane_owned[static_cast<std::size_t>(i)]) != 0;
    // Only a missing key is seeded, so a balance spent down to 0 stays 0. health_val is read after
    // this and therefore picks up the first-run amount.
    if (!s.has(keys::health_Index)) s.set_int(keys::health_Index, kFirstRunLife);
    if (!s.has(keys::p_Cash)) s.set_int(keys::p_Cash, kFirstRunCoins);
    health_val = s.get_int(keys::health_Index);
    if (!s.has(keys::lastTime)) store_last_time(device_now());
    read_last_time();
    cash_text_.reserve(16);
    bonus_text_.reserve(16);
}

void Store_Manager::on_destroy() {
    // A newer store may already have registered itself; its pointer is left alone.
    if (instance == this) instance = nullptr;
}

void Store_Manager::on_start() {
    if (auto* video = rewarded_video(engine())) video->initialize(rewarded_game_id, false);

    refresh_covers();
    choose_bundle_variants();
    if (store().has(keys::lastTime)) read_last_time();
    // A balance under 10000 counts as empty here: 9999 is shown as 0 and the life offer opens.
    // This method leaves the stored key as it is.
    if (health_val < 10000) {
        health_val = 0;
        write_life_labels();
        show(ad_life_dialogue, true);
    } else {
        write_life_labels();
        show(ad_life_dialogue, false);
    }

    plane_acessaries(plane_number);
    if (auto* p = at(players, plane_number)) p->set_active(true);
    show(previous, false);
    plane_prices(plane_number);

    write_cash_labels();
    show(alert_cash, false);

    if (bonus_check_period > 0.0f)
        invoke_repeating("caluculate_Time_for_bonus", bonus_check_period, bonus_check_period);
}

void Store_Manager::update() {
    // Read back on every update, so coins credited elsewhere show up as well. A negative stored
    // value counts as 0.
    cash = std::max(0, store().get_int(keys::p_Cash));
    const Decimal d(cash);
    // The labels are written together, so one that already shows the amount is taken as proof for
    // all, and unchanged text is not set again.
    bool shown = false;
    for (auto* label : cash_Menu)
        if (label && label->text == d.view()) shown = true;
    if (!shown)
        for (auto* label : cash_Menu) set_label(label, d.view());

    if (auto* p0 = at(players, 0); p0 && p0->active_in_hierarchy()) show(previous, false);

    if (bonus_timer) {
        const double left = seconds_to_bonus();
        char buf[16];
        std::string_view text = bonus_ready_text;
        if (left > 0.0) {
            // For 754 seconds the digits come from 754 / 600 = 1, 754 / 60 % 10 = 2, 34 / 10 = 3
            // and 754 % 10 = 4, giving 12:34. Rounding up keeps a last part of a second from
            // showing as 00:00.
            const int total = static_cast<int>(std::ceil(left));
            buf[0] = static_cast<char>('0' + total / 600 % 10);
            buf[1] = static_cast<char>('0' + total / 60 % 10);
            buf[2] = ':';
            buf[3] = static_cast<char>('0' + total % 60 / 10);
            buf[4] = static_cast<char>('0' + total % 10);
            text = {buf, 5};
        }
        if (bonus_timer->text != text) bonus_timer->set_text(text);
    }
}

void Store_Manager::write_cash_labels() {
    const Decimal d(cash);
    for (auto* label : cash_Menu) set_label(label, d.view());
}

void Store_Manager::write_life_labels() {
    const Decimal d(health_val);
    set_label(life_cash_menu, d.view());
    set_label(life_cash_Store, d.view());
    set_label(life_cash_Levels, d.view());
}

// A cover appears once its reward key is non-zero. page_reward writes the same keys, so each
// pairing of key and cover here must match the one in the subscribe methods.
void Store_Manager::refresh_covers() {
    auto& s = store();
    show(cosialoff0, s.get_int(keys::rate_reward) != 0);
    show(cosialoff, s.get_int(keys::instagram_reward) != 0);
    show(cosialoff1, s.get_int(keys::vk_reward) != 0);
    show(cosialoff2, s.get_int(keys::facebook_reward) != 0);
    show(cosialoff3, s.get_int(keys::youtube_reward) != 0);
}

void Store_Manager::choose_bundle_variants() {
    // At most one variant of each bundle shows: entry 0 when the stored text is exactly "true",
    // entry 1 for anything else.
    const bool first = store().get_string(keys::AdStatus) == "true";
    for (auto* list : {&purchase_c_bundle2, &purchase_c_bundle3}) {
        show(at(*list, 0), first);
        show(at(*list, 1), !first);
    }
}

// ---- the aircraft store ----

void Store_Manager::click_sound() {
    if (auto* s = PlaySound::instance) s->PlayButtonSound();
}

// Switches between an owned and a priced panel. The button to the levels needs both an owned
// aircraft and menu.isPlay, and aircraft 0 counts as owned without a look at owned_Plane. A
// missing price leaves the old label text in place.
void Store_Manager::plane_prices(int p) {
    if (p < 0 || p >= kAircraftCount) return;
    const bool is_play = shared().menu.isPlay;
    const auto i = static_cast<std::size_t>(p);
    if (p == 0) {
        if (!prices_Val.empty()) set_label(plane_Price, Decimal(prices_Val[0]).view());
        show(owned, true);
        show(select_to_level, is_play);
        show(price_container, false);
    } else if (owned_Plane[i] != 0) {
        show(owned, true);
        show(price_container, false);
        show(select_to_level, is_play);
    } else {
        if (i < prices_Val.size()) set_label(plane_Price, Decimal(prices_Val[i]).view());
        show(owned, false);
        show(select_to_level, false);
        show(price_container, true);
    }
}

void Store_Manager::plane_price_refresh() {
    plane_prices(plane_number);
}

void Store_Manager::show_alert(std::string_view text) {
    show(alert_cash, true);
    set_label(text_of(cash_not_enough), text);
    invoke("disable_Alert", kAlertSeconds);
}

// The outcome depends on the number: 1 to 4 can be bought, 5 and 6 only raise an alert, and 0 or a
// number without a price does nothing beyond the click sound.
void Store_Manager::buy_plane() {
    click_sound();
    const int n = plane_number;
    if (n < 1 || n >= kAircraftCount || static_cast<std::size_t>(n) >= prices_Val.size()) return;
    const auto i = static_cast<std::size_t>(n);
    const int price = prices_Val[i];
    if (n <= 4) {
        if (cash < price) {
            show_alert(kNotEnoughCash);
            return;
        }
        // A price equal to the balance passes the test above and leaves 0. The new balance is
        // stored at once because the next update reads cash back from the key; the labels follow
        // there too.
        cash -= price;
        store().set_int(keys::p_Cash, cash);
        owned_Plane[i] = 1;
        store().set_int(keys::plane_owned[i], 1);
        show(owned, true);
        if (shared().menu.isPlay) show(select_to_level, true);
        show(price_container, false);
    } else if (n == 5) {
        show_alert(cash < price ? kNotEnoughCash : kComingSoon);
    } else {
        show(alert_cash, true);
        // When the coins fall short no text is set here; the label keeps what it has, which
        // disable_Alert resets to kNotEnoughCash after an alert.
        if (cash >= price) set_label(text_of(cash_not_enough), kComingSoon);
        invoke("disable_Alert", kAlertSeconds);
    }
}

void Store_Manager::disable_Alert() {
    show(alert_cash, false);
    set_label(text_of(cash_not_enough), kNotEnoughCash);
}

void Store_Manager::select_aircraft(int n) {
    click_sound();
    plane_number = n;
    plane_selection();
    show_arrows();
}

// The arrows' own steps keep them in line with the choice; a card or the reset on leaving jumps to
// any aircraft, and without this could leave no arrow at all (from aircraft 6 back to 0) or one that
// steps past the last aircraft.
void Store_Manager::show_arrows() {
    // The bound is the number of listed models, not kAircraftCount. With seven, 0 shows only next,
    // 6 only previous, and 3 both.
    const int count = static_cast<int>(players.size());
    if (plane_number < 0 || plane_number >= count) return;
    show(next, plane_number < count - 1);
    show(previous, plane_number > 0);
}

void Store_Manager::plane0_click() {
    select_aircraft(0);
}
void Store_Manager::plane1_click() {
    select_aircraft(1);
}
void Store_Manager::plane2_click() {
    select_aircraft(2);
}
void Store_Manager::plane3_click() {
    select_aircraft(3);
}
void Store_Manager::plane4_click() {
    select_aircraft(4);
}
void Store_Manager::plane5_click() {
    select_aircraft(5);
}
void Store_Manager::plane6_click() {
    select_aircraft(6);
}

// Works from plane_number, which callers set first. Running it again for the same number gives the
// same screen, so the arrow methods may switch the models themselves beforehand.
void Store_Manager::plane_selection() {
    const int n = plane_number;
    if (n < 0 || n >= kAircraftCount) return;
    if (auto* p = at(players, n)) p->set_active(true);
    plane_prices(n);
    plane_acessaries(n);
    deactive_players(n);
}

void Store_Manager::deactive_players(int e) {
    td::SceneObject* keep = at(players, e);
    for (auto* p : players)
        if (p && p != keep) p->set_active(false);
}

// The arrows are hidden at the ends; a press that still arrives there (a scripted call, a tap in
// the frame the arrow hides) stays put instead of stepping off the list.
void Store_Manager::Next_player() {
    const int count = static_cast<int>(players.size());
    if (plane_number < 0 || plane_number >= count - 1) return;
    show(at(players, plane_number), false);
    // Tested before the step: with seven models, going from 5 to 6 finds 5 < 5 false and hides the
    // arrow on arrival.
    show(next, plane_number < count - 2);
    show(previous, true);
    ++plane_number;
    show(at(players, plane_number), true);
    plane_selection();
    click_sound();
}

void Store_Manager::Previous_player() {
    const int count = static_cast<int>(players.size());
    if (plane_number <= 0 || plane_number >= count) return;
    show(at(players, plane_number), false);
    show(previous, plane_number > 1);
    show(next, true);
    --plane_number;
    show(at(players, plane_number), true);
    plane_selection();
    click_sound();
}

void Store_Manager::enable_plane_OnBack() {
    const int n = plane_number;
    if (n < 1 || n >= kAircraftCount) return;
    // The shared number is read elsewhere as the player's choice, so an aircraft merely looked at
    // must not stay chosen. With 3 on view and not owned, model 0 returns, plane_number becomes 0
    // and the arrows are set for it.
    if (owned_Plane[static_cast<std::size_t>(n)] == 1) {
        show(at(players, n), true);
        deactive_players(n);
    } else {
        deactive_players(0);
        show(at(players, 0), true);
        plane_number = 0;
        show_arrows();
    }
}

void Store_Manager::plane_acessaries(int n) {
    if (n < 0 || n >= kAircraftCount) return;
    const auto& row = kRatings[static_cast<std::size_t>(n)];
    for (int i = 0; i < kBars; ++i) {
        const int value = row[static_cast<std::size_t>(i)];
        // The sliders take the rating as it stands, so their range must use the same units as
        // kRatings. A bar or label missing from the scene is skipped on its own.
        if (auto* o = at(Accessories_slider, i))
            if (auto* slider = o->get_component<td::Slider>()) slider->set_value(static_cast<float>(value));
        set_label(text_of(at(Accessories_percent, i)), percent_text(value));
    }
}

void Store_Manager::plane_acessaries_level(int n) {
    if (n < 0 || n >= kAircraftCount) return;
    const auto& row = kRatings[static_cast<std::size_t>(n)];
    for (int i = 0; i < kBars; ++i)
        set_label(text_of(at(level_Accessories_percent, i)), percent_text(row[static_cast<std::size_t>(i)]));
}

void Store_Manager::active_plane_acessaries() {
    plane_acessaries_level(plane_number);
}

void Store_Manager::select_level_dialogue() {
    click_sound();
    show(store_dialogue, false);
    show(level, true);
    if (instance) instance->active_plane_acessaries();
    td::SceneObject* menu = world().find_any("Main_Menu");
    if (!menu) return;
    // Continuing sends the button message for levels 2 to 20 only; an unlocked level outside that
    // range sends none. Without a continue the message is the one for level 1.
    if (Game_Manager::isLevel_Continue) {
        const int n = Game_Manager::current_Level_unlocked;
        if (n >= 2 && n <= 20) world().broadcast(*menu, messages::level_button(n));
    } else {
        world().broadcast(*menu, messages::level_button(1));
    }
}

// ---- balances and the timed bonus ----

void Store_Manager::Update_Life(int amount) {
    // The key gets the sum as it is, while the member and labels stop at 0: 10000 with an amount
    // of -15000 stores -5000, shows 0 and opens the life offer. A sum above 0 closes the offer.
    const int sum = add_saturated(health_val, amount);
    health_val = sum;
    store().set_int(keys::health_Index, sum);
    if (sum <= 0) health_val = 0;
    write_life_labels();
    const bool want = sum <= 0;
    if (ad_life_dialogue && ad_life_dialogue->active_self() != want) ad_life_dialogue->set_active(want);
}

// No label is written here, as the next update does that from the stored key. The coin dialog is
// closed as part of the change, so callers need not do it.
void Store_Manager::Update_Cash(int amount) {
    cash = add_saturated(cash, amount);
    store().set_int(keys::p_Cash, cash);
    show(inapp_cash_dialogue, false);
}

// Counts whole bonus periods in a time span, using rounded minutes: 90 seconds make 2 minutes, and
// so do 150. An unfinished period is dropped, and a span that runs backwards gives a count of 0 or
// less.
std::int64_t Store_Manager::bonus_periods(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    const double m = round_half_even(seconds / 60.0);
    // Clamped first, because converting a double outside the integer's range is undefined.
    const auto minutes = static_cast<std::int64_t>(std::clamp(m, -1e15, 1e15));
    return (minutes - minutes % kBonusPeriodMinutes) / kBonusPeriodMinutes;
}

double Store_Manager::seconds_to_bonus() const {
    const double elapsed =
        static_cast<double>(td::to_epoch_seconds(device_now()) - td::to_epoch_seconds(lastTime));
    // The same test as in caluculate_Time_for_bonus, so the countdown reads ready when the next
    // check would pay.
    if (bonus_periods(elapsed) != 0) return 0.0;
    // Rounded minutes reach one period half a minute early.
    return (kBonusPeriodMinutes - 0.5) * 60.0 - elapsed;
}

void Store_Manager::caluculate_Time_for_bonus() {
    thisTime = device_now();
    diffTime = static_cast<double>(td::to_epoch_seconds(thisTime) - td::to_epoch_seconds(lastTime));
    std::int64_t d = bonus_periods(diffTime);
    // lastTime stays as it was, so time goes on adding up over the checks until a period is full.
    if (d == 0) return;
    // Moved forward and stored before the payment, so the same span is not paid twice. Minutes
    // beyond the last full period are dropped with it.
    lastTime = thisTime;
    store_last_time(thisTime);
    d = std::clamp<std::int64_t>(d, 1, kBonusMaxPeriods);
    Update_Life(static_cast<int>(d) * kBonusPerPeriod);
}

void Store_Manager::store_last_time(const td::LocalDateTime& t) {
    // The text has to stay in a format parse_date_time reads, or read_last_time would restart the
    // clock on each load.
    store().set_string(keys::lastTime, td::format_date_time(t));
}

// Only this store writes "lastTime", but a text it cannot read back (edited, another format, the
// wrong type) must not stop the bonus for good: the clock restarts from now and pays nothing yet.
void Store_Manager::read_last_time() {
    if (auto t = td::parse_date_time(store().get_string(keys::lastTime))) {
        lastTime = *t;
        return;
    }
    lastTime = device_now();
    store_last_time(lastTime);
}

// ---- reward offers ----

bool Store_Manager::video_ready() {
    // A missing video service counts as not ready. The offers rely on this when they call show()
    // on the service without a null test of their own.
    auto* video = rewarded_video(engine());
    return video && video->is_ready();
}

void Store_Manager::buy_Coins_From_View_add() {
    // The void call both raises the network alert and ends the method, so without a ready video
    // nothing is credited.
    if (!video_ready()) return errorconnnn();
    rewarded_video(engine())->show();
    click_sound();
    Update_Cash(10000);
}

void Store_Manager::buy_life_From_View_add() {
    if (!video_ready()) return errorconnnn();
    rewarded_video(engine())->show();
    click_sound();
    Update_Life(10000);
    close_ad_life_dialogue();
}

void Store_Manager::subscribeads() {
    if (!video_ready()) return errorconnnn();
    // No call to close the life offer is needed: Update_Life hides it itself once the sum is above
    // 0.
    Update_Life(10000);
    rewarded_video(engine())->show();
}

// Every page-visit reward: the video service's readiness stands in for the network check, the
// page opens, the reward is paid whether or not it was taken before, and the cover follows the key.
void Store_Manager::page_reward(const PageReward& r) {
    if (!video_ready()) return errorconnnn();
    open_page(engine(), r.page);
    if (r.coins) {
        Update_Cash(r.amount);
    } else {
        Update_Life(r.amount);
    }
    store().set_int(r.key, 1);
    if (r.save) store().save();
    show(r.cover, store().get_int(r.key) != 0);
}

void Store_Manager::subscribeRate() {
    page_reward({keys::rate_reward, cosialoff0, OutsidePage::GameStore, 30000, false, true});
}
void Store_Manager::subscribeInstagram() {
    page_reward({keys::instagram_reward, cosialoff, OutsidePage::Instagram, 30000, false, true});
}
void Store_Manager::subscribeVK() {
    page_reward({keys::vk_reward, cosialoff1, OutsidePage::VK, 20000, false, true});
}
void Store_Manager::subscribeFB() {
    page_reward({keys::facebook_reward, cosialoff2, OutsidePage::Facebook, 20000, false, true});
}
void Store_Manager::subscribeYOUTUBE() {
    // Both flags are the reverse of those in the other four offers, so this one pays into the
    // other balance and differs in whether it saves at once.
    page_reward({keys::youtube_reward, cosialoff3, OutsidePage::YouTube, 25000, true, false});
}

void Store_Manager::reward_life() {
    Update_Life(10000);
    close_ad_life_dialogue();
}

void Store_Manager::reward_life_Bundle1() {
    Update_Life(50000);
    close_ad_life_dialogue();
}

void Store_Manager::reward_life_Bundle2() {
    Update_Life(100000);
    close_ad_life_dialogue();
}

void Store_Manager::reward_life_bundle1_inapp() {
    // The amount is read from shared state at the time of the call. The dialog is hidden directly,
    // so no click sounds, unlike in close_ad_life_dialogue.
    Update_Life(healthBundle1_amount);
    show(ad_life_dialogue, false);
}

void Store_Manager::reward_life_bundle2_inapp() {
    Update_Life(healthBundle2_amount);
    show(ad_life_dialogue, false);
}

// ---- dialogs and alerts ----

void Store_Manager::inapp_cash() {
    click_sound();
    // Chosen again on each opening, because AdStatus may have changed since on_start.
    choose_bundle_variants();
    show(inapp_cash_dialogue, true);
}

void Store_Manager::close_inapp_dialogue() {
    click_sound();
    show(inapp_cash_dialogue, false);
}

void Store_Manager::Show_ad_life_dialogue() {
    click_sound();
    show(ad_life_dialogue, true);
}

void Store_Manager::close_ad_life_dialogue() {
    click_sound();
    show(ad_life_dialogue, false);
}

void Store_Manager::close_Purchase_life_dialogue() {
    close_ad_life_dialogue();
}

void Store_Manager::Sociaal() {
    click_sound();
    show(sociall, true);
}

void Store_Manager::backkSocial() {
    show(sociall, false);
    click_sound();
}

void Store_Manager::errorconnnn() {
    show(neterror, true);
    // A separate operation from disable_Alert, so the network and cash alerts each hide on their
    // own timer.
    invoke("disable_Alert2", kAlertSeconds);
}

void Store_Manager::disable_Alert2() {
    show(neterror, false);
}

}  // namespace game
