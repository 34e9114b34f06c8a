// The menu's canvas as a player's finger meets it: in every state a player can reach, each shown
// button has its own rectangle on the screen, no two shown buttons overlap (widgets do not block
// the taps of those beneath them), and every button calls something. Then the road from the main
// menu to a mission, by taps alone.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/loading/sliderMgr.h"
#include "game/store/Store_Manager.h"
#include "menu_fixture.h"

namespace game::test {
namespace {

// Brings a freshly loaded menu into each named state, gathers the shown buttons, cuts their
// rectangles to this screen and compares every pair. The clipping is meaningful as long as this
// size matches the screen the headless engine lays the canvas out for. Each state starts in a new
// process with its own stored life cash, so no panel or balance carries over from the one before.
// The last two tests use taps and the back key instead of calling handlers, so they also depend on
// each button being active and having a rectangle at the moment of the tap.
constexpr td::Rect kScreen{0, 0, 1280, 720};

// Intersects the rectangle with the screen. With x 1200 and width 200, the right edge is cut from
// 1400 to 1280 and 80 remains; with x 1300, the difference is negative and becomes 0, which marks
// it as off the screen.
td::Rect clip_to_screen(const td::Rect& r) {
    const float x0 = std::max(r.x, kScreen.x), y0 = std::max(r.y, kScreen.y);
    const float x1 = std::min(r.x + r.width, kScreen.x + kScreen.width);
    const float y1 = std::min(r.y + r.height, kScreen.y + kScreen.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
// The comparisons are strict, so buttons that merely touch do not overlap: one spanning 0 to 100
// and one starting at 100 are apart.
bool overlap(const td::Rect& a, const td::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class MenuLayout : public MenuTest {
  public:
    // Every shown button's path and on-screen rectangle (buttons wholly off the screen left out).
    std::vector<std::pair<std::string, td::Rect>> shown_buttons() {
        std::vector<std::pair<std::string, td::Rect>> out;
        for (td::Button* b : world().find_components<td::Button>()) {
            // A button that cannot run takes no tap, so it may share its place with a shown one.
            if (!b->can_run()) continue;
            auto* r = b->object().get_component<td::RectTransform>();
            EXPECT_NE(r, nullptr) << b->object().path() << " has no rectangle a tap could reach";
            // The expectation above records the failure without stopping the test, so the null
            // must be stepped over here.
            if (!r) continue;
            const td::Rect on_screen = clip_to_screen(r->screen_rect());
            if (on_screen.width > 0 && on_screen.height > 0) out.emplace_back(b->object().path(), on_screen);
        }
        return out;
    }
    // Compares each pair once, starting j after i. An empty list fails, since a state that shows
    // no button would otherwise pass unchecked.
    void expect_apart(const std::string& state) {
        SCOPED_TRACE(state);
        const auto buttons = shown_buttons();
        EXPECT_FALSE(buttons.empty());
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(overlap(buttons[i].second, buttons[j].second))
                    << buttons[i].first << " and " << buttons[j].first << " share a rectangle";
    }
};

TEST_F(MenuLayout, EveryButtonOfTheSceneCallsSomething) {
    load_menu();
    const auto all = world().find_components<td::Button>(true);
    EXPECT_GT(all.size(), 40u);
    for (td::Button* b : all)
        EXPECT_GT(b->binding_count(td::ButtonEvent::Click) + b->binding_count(td::ButtonEvent::PointerDown),
                  0u)
            << b->object().path();
}

TEST_F(MenuLayout, ShownButtonsNeverShareARectangleInAnyStateAPlayerReaches) {
    struct State {
        const char* name;
        // Written to the store before loading: with 5000 the life-cash offer comes up, with 40000
        // it stays away.
        int life;
        std::function<void(MenuLayout&, Menu_Manager&)> reach;
    };
    auto store_open = [](MenuLayout& t, Menu_Manager& m) {
        m.play();
        // play needs about four seconds to run through the swap, the loading cover and the release
        // of the back key.
        t.run(4.1);
    };
    auto levels_open = [store_open](MenuLayout& t, Menu_Manager& m) {
        store_open(t, m);
        m.select_level_dialogue();
        t.frame();
    };
    const std::vector<State> states = {
        {"main menu", 40000, [](MenuLayout&, Menu_Manager&) {}},
        {"main menu with the life-cash offer", 5000, [](MenuLayout&, Menu_Manager&) {}},
        {"settings", 40000,
         [](MenuLayout& t, Menu_Manager& m) {
             m.setting();
             t.frame();
         }},
        {"settings with the life-cash offer", 5000,
         [](MenuLayout& t, Menu_Manager& m) {
             m.setting();
             t.frame();
         }},
        {"quit dialogue", 40000,
         [](MenuLayout& t, Menu_Manager&) {
             t.press_back();
             t.run(1.1);
         }},
        {"store", 40000, store_open},
        {"store with the coin offer", 40000,
         [store_open](MenuLayout& t, Menu_Manager& m) {
             store_open(t, m);
             // Store_Manager::instance is there because the loop below loads the menu before
             // calling reach.
             Store_Manager::instance->inapp_cash();
         }},
        {"store with the life-cash offer", 40000,
         [store_open](MenuLayout& t, Menu_Manager& m) {
             store_open(t, m);
             Store_Manager::instance->Show_ad_life_dialogue();
         }},
        {"store with the page rewards", 40000,
         [store_open](MenuLayout& t, Menu_Manager& m) {
             store_open(t, m);
             Store_Manager::instance->Sociaal();
         }},
        {"store on the last carousel page", 40000,
         [store_open](MenuLayout& t, Menu_Manager& m) {
             store_open(t, m);
             for (int i = 0; i < 2; ++i) {
                 // Page 0 hides one arrow; step with the one shown.
                 t.tap(t.active("Store/StorePanel/CarouselNext") ? "Store/StorePanel/CarouselNext"
                                                                 : "Store/StorePanel/CarouselPrev");
                 t.run(1.0);
             }
         }},
        {"mission selection", 40000, levels_open},
        {"mission selection with the video offer", 40000,
         [levels_open](MenuLayout& t, Menu_Manager& m) {
             levels_open(t, m);
             // A new store has mission 1 alone unlocked, so picking mission 2 brings up the video
             // offer.
             m.level2_Button();
         }},
        {"mission selection with the life-cash offer", 5000,
         [levels_open](MenuLayout& t, Menu_Manager& m) {
             levels_open(t, m);
             m.load_level();
         }},
    };
    for (const State& s : states) {
        new_process();
        // Comes after new_process, which empties the store, and before load_menu, which would
        // otherwise write the first-run balance.
        store().set_int(keys::health_Index, s.life);
        Menu_Manager& m = load_menu();
        s.reach(*this, m);
        expect_apart(s.name);
    }
}

TEST_F(MenuLayout, APlayerTapsFromTheMainMenuIntoTheFirstMission) {
    load_menu();
    tap("Canvas/Menu/Play");
    // The store is up after one second. The loading cover stays until about 3.1 s, but it does not
    // block the next tap.
    run(2.5);
    EXPECT_TRUE(active("Store/StorePanel"));
    tap("Store/StorePanel/SelectMission");
    EXPECT_TRUE(active("Canvas/Levels"));
    EXPECT_EQ(menu().level_number, 1);
    tap("Canvas/Levels/Missions/Mission2");
    // A locked mission becomes the selected one even though the offer opens, which is why mission
    // 1 is tapped again before Start.
    EXPECT_EQ(menu().level_number, 2);
    EXPECT_TRUE(active("Canvas/Levels/VideoOffer"));
    tap("Canvas/Levels/VideoOffer/NoThanks");
    EXPECT_FALSE(active("Canvas/Levels/VideoOffer"));
    tap("Canvas/Levels/Missions/Mission1");
    tap("Canvas/Levels/Start");
    EXPECT_TRUE(active("Canvas/MissionLoading"));
    run(2.1);
    // Scene 1 is the menu and the missions follow it, so mission 1 is scene 2.
    EXPECT_EQ(sliderMgr::levelIndex, 2);
    // Limited to 120 frames, or two seconds, so a load that hangs fails at the check below instead
    // of looping forever.
    for (int i = 0; i < 120 && engine().scenes().active_index() != 2; ++i) frame();
    EXPECT_EQ(engine().scenes().active_index(), 2);
}

TEST_F(MenuLayout, SettingsAndQuitAreReachedByTaps) {
    load_menu();
    tap("Canvas/Menu/Settings");
    // The icon shows the present state: tapping SoundOn turns the sound off and puts SoundOff in
    // its place.
    tap("Canvas/Settings/SoundOn");
    EXPECT_EQ(store().get_int(keys::SFX), 0);
    EXPECT_TRUE(active("Canvas/Settings/SoundOff"));
    tap("Canvas/Settings/SoundOff");
    EXPECT_EQ(store().get_int(keys::SFX), 1);
    tap("Canvas/Settings/MusicOn");
    EXPECT_EQ(store().get_int(keys::BackgroundSound), 0);
    tap("Canvas/Settings/Language/Russian");
    EXPECT_EQ(store().get_string(keys::localization), "Russian");
    tap("Canvas/Settings/Back");
    run(1.1);
    EXPECT_TRUE(active("Canvas/Menu"));
    press_back();
    // The quit dialogue replaces the menu one second after the back key, so its button cannot be
    // tapped earlier.
    run(1.1);
    tap("Canvas/Quit/Yes");
    EXPECT_TRUE(engine().quit_requested());
}

}  // namespace
}  // namespace game::test
