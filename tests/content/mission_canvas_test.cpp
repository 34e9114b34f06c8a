// The mission screen as a player's finger meets it: every button of a mission scene has a rectangle
// on the screen, and in every state a player can reach (flight, pause, the low-fuel alert and its
// countdown, the complete, failed and life-cash panels, and the panels that can stack) the shown
// buttons never share one, since widgets do not block the taps of those beneath them. Then pause,
// resume, restart, menu and Continue by taps alone, and the flight controls by their keys and a
// controller's buttons, as the scene binds them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/core/keys.h"
#include "game/menu/Menu_Manager.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/plane_activator.h"
#include "tests/game/menu/menu_fixture.h"

namespace game::test {
namespace {

// Button rectangles are measured against this area, in the same units that RectTransform returns.
constexpr td::Rect kScreen{0, 0, 1280, 720};
// This is a scene index, not a mission number: mission 1 sits at index 2, so the two always differ
// by one.
constexpr int kMission1 = 2;

// The flight controls a mission shows now and then (gear near the ground, brake over a pad).
constexpr const char* kSometimesShown[] = {"FlightUI/Gear", "FlightUI/Brake"};

// Touching the edge still counts as inside: a button at x 1180 with width 100 ends at 1280 and
// passes, while one at x 1181 fails.
bool inside_screen(const td::Rect& r) {
    return r.x >= kScreen.x && r.y >= kScreen.y && r.max().x <= kScreen.max().x &&
           r.max().y <= kScreen.max().y;
}

class MissionCanvas : public MenuTest {
  public:
    Game_Manager& load_mission(int life = 40000, int scene = kMission1) {
        store().set_int(keys::health_Index, life);
        store().set_int(keys::level_played, scene - kMission1);
        engine().scenes().load_now(scene);
        frame();
        Game_Manager* gm = Game_Manager::instance;
        EXPECT_NE(gm, nullptr);
        return *gm;
    }
    Game_Manager& manager() { return *Game_Manager::instance; }

    // Runs frames until `done` holds or `seconds` of game time pass; returns whether it held.
    bool run_until(const std::function<bool()>& done, double seconds) {
        // The limit counts fixed frame steps, not the engine's own clock, so it still runs out
        // while a pause holds time_scale at 0. The condition is tested before each frame, so a
        // state already reached costs no frame, and once more at the end for what the last frame
        // brought.
        for (double t = 0.0; t < seconds && !done(); t += kMenuFrame) frame();
        return done();
    }

    // The pause button appearing is the sign that the mission has reached flight. The helper
    // returns void because the ASSERT macros need that.
    void to_flight() {
        ASSERT_TRUE(run_until([&] { return active("Canvas/GamePlay/PauseButton"); }, 2.0));
    }
    // The real road to the low-fuel alert: full throttle with the gauge nearly empty.
    void to_low_fuel() {
        to_flight();
        at("Canvas/GamePlay/Throttle").get_component<td::Slider>()->set_value(1.0f);
        // Only the gauge is lowered by hand, to bring the alert within the 12 second limit; the
        // panel itself is still opened by the game as its frames run.
        manager().fuel_index = 3;
        ASSERT_TRUE(run_until([&] { return active("Canvas/AlertFuel"); }, 12.0));
    }

    // Changes the scene it checks by switching on the flight controls above, so a caller should
    // load the mission afresh before it goes on to another state.
    void expect_apart(const std::string& state) {
        SCOPED_TRACE(state);
        // The worst case: every flight control that comes and goes is shown too.
        for (const char* path : kSometimesShown) at(path).set_active(true);
        std::vector<std::pair<std::string, td::Rect>> shown;
        for (td::Button* b : world().find_components<td::Button>()) {
            // A button that cannot run is left out: panels that are not up may lie over the same
            // place without harm.
            if (!b->can_run()) continue;
            const auto* r = b->object().get_component<td::RectTransform>();
            ASSERT_NE(r, nullptr) << b->object().path() << " is shown with no rectangle a tap could reach";
            shown.emplace_back(b->object().path(), r->screen_rect());
        }
        // With no shown button the loops below would pass without having compared anything.
        EXPECT_FALSE(shown.empty());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(inside_screen(shown[i].second)) << shown[i].first << " " << shown[i].second;
            // Starting at i + 1 compares each pair once and no button with itself: three buttons
            // give 0-1, 0-2 and 1-2.
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i].second.overlaps(shown[j].second))
                    << shown[i].first << " and " << shown[j].first << " share a rectangle";
        }
    }
};

TEST_F(MissionCanvas, EveryButtonOfTheSceneHasARectangleOnTheScreen) {
    load_mission();
    const auto all = world().find_components<td::Button>(true);
    // Guards the loop below, which would pass on an empty list.
    EXPECT_GT(all.size(), 20u);
    for (td::Button* b : all) {
        const auto* r = b->object().get_component<td::RectTransform>();
        ASSERT_NE(r, nullptr) << b->object().path() << " has no rectangle";
        EXPECT_TRUE(inside_screen(r->rect())) << b->object().path() << " " << r->rect();
        // The limit is on area, not on each side: 40 by 100 gives 4000 and passes, while 60 by 60
        // gives exactly 3600 and fails.
        EXPECT_GT(r->rect().width * r->rect().height, 60.0f * 60.0f)
            << b->object().path() << " is too small a target";
    }
}

TEST_F(MissionCanvas, ShownButtonsNeverShareARectangleInAnyStateAPlayerReaches) {
    // The life cash has to be known before the scene loads, so it is kept apart from the steps in
    // reach, which run on the loaded mission.
    struct State {
        const char* name;
        int life;
        std::function<void(MissionCanvas&)> reach;
    };
    auto pause = [](MissionCanvas& t) {
        t.to_flight();
        t.tap("Canvas/GamePlay/PauseButton");
        ASSERT_TRUE(t.active("Canvas/Pause"));
    };
    // The outcome is set through the manager's fields instead of flown; two frames then let the
    // game react and open the panel.
    auto complete = [](MissionCanvas& t) {
        t.to_flight();
        t.manager().sprite_obj_count = 4;
        t.manager().isComplete = true;
        t.frames(2);
        ASSERT_TRUE(t.active("Canvas/Complete"));
    };
    // Does not wait for flight itself, so that it can follow either plain flight or the low-fuel
    // alert in the states below.
    auto failed = [](MissionCanvas& t) {
        t.manager().isFailed = true;
        t.frames(2);
        ASSERT_TRUE(t.active("Canvas/Failed"));
    };
    const std::vector<State> states = {
        {"flight", 40000, [](MissionCanvas& t) { t.to_flight(); }},
        {"pause", 40000, pause},
        {"low-fuel alert", 40000, [](MissionCanvas& t) { t.to_low_fuel(); }},
        {"pause over the low-fuel alert", 40000,
         [](MissionCanvas& t) {
             // The alert is left open, so its buttons and those of the pause panel are compared
             // together.
             t.to_low_fuel();
             t.tap("Canvas/GamePlay/PauseButton");
             ASSERT_TRUE(t.active("Canvas/Pause"));
         }},
        {"the countdown after the low-fuel alert", 40000,
         [](MissionCanvas& t) {
             t.to_low_fuel();
             t.tap("Canvas/AlertFuel/Close");
             ASSERT_TRUE(t.active("Canvas/FuelCounter"));
         }},
        {"complete", 40000, complete},
        {"failed", 40000,
         [failed](MissionCanvas& t) {
             t.to_flight();
             failed(t);
         }},
        {"failed over the low-fuel alert", 40000,
         [failed](MissionCanvas& t) {
             t.to_low_fuel();
             failed(t);
         }},
        {"complete over the low-fuel alert", 40000,
         [](MissionCanvas& t) {
             t.to_low_fuel();
             t.manager().isComplete = true;
             t.frames(2);
             ASSERT_TRUE(t.active("Canvas/Complete"));
         }},
        {"life cash too short for the fee", 0,
         [](MissionCanvas& t) { ASSERT_TRUE(t.run_until([&] { return t.active("Canvas/Alert"); }, 1.0)); }},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        // The steps of one state leave flags set and controls shown, so each state begins again
        // from a new process and a new load.
        new_process();
        load_mission(s.life);
        s.reach(*this);
        expect_apart(s.name);
    }
}

TEST_F(MissionCanvas, EveryMissionFliesWithItsButtonsApart) {
    for (int scene = kMission1; scene <= Game_Manager::kLastMissionScene; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        new_process();
        load_mission(400000, scene);
        // A seagull mission shows its controls once the opening sequence is over.
        ASSERT_TRUE(run_until([&] { return active("Canvas/GamePlay/PauseButton"); }, 20.0));
        expect_apart("flight");
    }
}

TEST_F(MissionCanvas, PauseResumeRestartAndMenuAreReachedByTaps) {
    load_mission();
    to_flight();
    tap("Canvas/GamePlay/PauseButton");
    EXPECT_TRUE(Game_Manager::isPause);
    EXPECT_EQ(engine().time().time_scale, 0.0f);
    tap("Canvas/Pause/Resume");
    EXPECT_FALSE(Game_Manager::isPause);
    EXPECT_FALSE(active("Canvas/Pause"));
    EXPECT_TRUE(active("Canvas/GamePlay"));
    EXPECT_EQ(engine().time().time_scale, 1.0f);

    tap("Canvas/GamePlay/PauseButton");
    // Kept only to compare addresses; it is not dereferenced after the restart, when the object
    // may be gone.
    const Game_Manager* first = Game_Manager::instance;
    tap("Canvas/Pause/Restart");
    EXPECT_TRUE(active("Canvas/Loading"));
    // The loading screen comes first and the new scene some frames later, so the wait ends only
    // when an instance exists and is not the old one.
    ASSERT_TRUE(run_until([&] { return Game_Manager::instance && Game_Manager::instance != first; }, 10.0));
    EXPECT_EQ(engine().scenes().active_index(), kMission1);

    to_flight();
    tap("Canvas/GamePlay/PauseButton");
    tap("Canvas/Pause/Menu");
    ASSERT_TRUE(run_until([&] { return Menu_Manager::instance != nullptr; }, 10.0));
    EXPECT_EQ(engine().scenes().active_index(), kMenuScene);
}

TEST_F(MissionCanvas, TheFlightControlsAnswerTheirKeysAndAControllersButtons) {
    load_mission();
    to_flight();
    for (const char* path : kSometimesShown) at(path).set_active(true);
    struct Case {
        const char* button;
        td::Key key;
    };
    const Case cases[] = {
        {"FlightUI/Gear", td::Key::G},         {"FlightUI/Gear", td::Key::ControllerA},
        {"FlightUI/Brake", td::Key::B},        {"FlightUI/Brake", td::Key::ControllerB},
        {"FlightUI/Boost", td::Key::Space},    {"FlightUI/Boost", td::Key::ControllerX},
        {"FlightUI/Hold", td::Key::H},         {"FlightUI/Hold", td::Key::ControllerY},
        {"FlightUI/CameraSwitch", td::Key::C}, {"FlightUI/CameraSwitch", td::Key::ControllerRightShoulder},
    };
    // What each press does to the button is written on a label of the test's own.
    td::Text& seen = world().create_object("KeyProbe").add_component<td::Text>();
    for (const char* path :
         {"FlightUI/Gear", "FlightUI/Brake", "FlightUI/Boost", "FlightUI/Hold", "FlightUI/CameraSwitch"}) {
        auto* b = at(path).get_component<td::Button>();
        b->add_binding(td::ButtonEvent::PointerDown, "KeyProbe", "Text", "set_text",
                       std::string("string:down ") + path);
        b->add_binding(td::ButtonEvent::Click, "KeyProbe", "Text", "set_text",
                       std::string("string:click ") + path);
        b->add_binding(td::ButtonEvent::PointerUp, "KeyProbe", "Text", "set_text",
                       std::string("string:up ") + path);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " by " + std::string(td::key_name(c.key)));
        seen.text.clear();
        // The flight hides the gear and the brake when they are of no use; here they are shown.
        at(c.button).set_active(true);
        input().press_key(c.key);
        frame();
        EXPECT_EQ(seen.text, std::string("click ") + c.button) << "down, then the click";
        at(c.button).set_active(true);
        input().release_key(c.key);
        frame();
        EXPECT_EQ(seen.text, std::string("up ") + c.button);
    }

    // What they do in the game: the hold is held while its key is, the boost toggles.
    auto* activator = world().find_components<plane_activator>().front();
    input().press_key(td::Key::H);
    frame();
    EXPECT_TRUE(activator->buttonHold);
    input().release_key(td::Key::H);
    frame();
    EXPECT_FALSE(activator->buttonHold);
    // The throttle rises while R or Page Up is held, or the right trigger pulled, and falls for F,
    // Page Down and the left trigger: 0.6 of its range a second.
    auto* throttle = at("Canvas/GamePlay/Throttle").get_component<td::Slider>();
    struct Push {
        td::Key key;
        const char* axis;
        float sign;
    };
    throttle->set_value(0.5f);
    for (const Push& p :
         {Push{td::Key::R, nullptr, 1}, Push{td::Key::PageUp, nullptr, 1}, Push{td::Key::F, nullptr, -1},
          Push{td::Key::PageDown, nullptr, -1}, Push{td::Key::Count, "Right Trigger", 1},
          Push{td::Key::Count, "Left Trigger", -1}}) {
        SCOPED_TRACE(p.axis ? p.axis : std::string(td::key_name(p.key)));
        if (p.axis)
            input().set_axis(p.axis, 1.0f);
        else
            input().press_key(p.key);
        frame();
        const float before = throttle->value;
        frames(10);
        EXPECT_NEAR(throttle->value - before, p.sign * 0.6f * 10 * kMenuFrame, 1e-4f);
        if (p.axis)
            input().set_axis(p.axis, 0.0f);
        else
            input().release_key(p.key);
        frame();
    }
}

TEST_F(MissionCanvas, ContinueOnTheCompletePanelLeadsToTheStoreWithTheNextMission) {
    store().set_int(keys::level_Unlocked, 1);
    load_mission();
    to_flight();
    manager().sprite_obj_count = 2;
    manager().isComplete = true;
    frames(2);
    tap("Canvas/Complete/Continue");
    EXPECT_TRUE(Game_Manager::isLevel_Continue);
    ASSERT_TRUE(run_until([&] { return Menu_Manager::instance != nullptr; }, 10.0));
    // One more frame lets the new menu act on the Continue request before its level and panel are
    // read.
    frame();
    EXPECT_EQ(menu().level_number, 2);
    EXPECT_TRUE(active("Store/StorePanel"));
}

}  // namespace
}  // namespace game::test
