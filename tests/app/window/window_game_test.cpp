// The game in an offscreen window: SDL mouse events on a drawn button change the game's state,
// losing focus pauses a mission the way its own pause does, the window changes nothing in the
// game's outcome, and closing the window flushes the store.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "apps/touchdown/window.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/services/device.h"
#include "engine/services/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "frontend/canvas_layout.h"
#include "frontend/image.h"
#include "frontend/renderer.h"
#include "frontend/window.h"
#include "frontend_fixture.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/menu/Menu_Manager.h"
#include "game/mission/Game_Manager.h"
#include "harness/bot.h"
#include "harness/campaign.h"
#include "harness/scenario.h"

namespace {

using touchdown::WindowGame;
// A quarter of the 1280 by 720 reference canvas on each side, so the canvas fills the window with
// no letterbox band. The screenshot test expects a default offscreen() window to have exactly this
// size, and push_mouse() takes kHeight as its default.
constexpr int kWidth = 320, kHeight = 180;

using fe_test::drawn_rect;
using fe_test::offscreen;

// Queues a left button event; the game sees it at the next pump_events(), so a frames() call must
// follow. The point has its origin at the bottom left, as drawn_rect() gives it, and window_height
// must be the real height of the window or the click lands on the wrong row. The ASSERT inside
// ends this helper, not the calling test.
void push_mouse(Uint32 type, td::Vec2 window_point, Uint32 window_id, int window_height = kHeight) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window_id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(window_point.x);
    // Flips the row: in a window 180 high, a point at y 30 goes to SDL as 150. The fraction is cut
    // off, which moves the point by less than a pixel.
    e.button.y =
        static_cast<int>(static_cast<float>(window_height) - window_point.y);  // SDL counts from the top
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Queues the notification alone: the window itself neither resizes nor loses focus because of it,
// so a test that needs the real change has to make it separately.
void push_window_event(Uint8 what, Uint32 window_id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = window_id;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Runs n logic frames in the order input, logic, drawing, so an event queued before the call acts
// in its first frame. With draw_every at 4, frames 0, 4, 8 and so on are drawn; the first is drawn
// whatever the value, which leaves a fresh layout for drawn_rect().
void frames(WindowGame& game, int n, int draw_every = 1) {
    for (int i = 0; i < n; ++i) {
        game.pump_events();
        game.logic_frame();
        if (i % draw_every == 0) game.draw();
    }
}

// Gives each test a fresh data directory and an engine on it, but no window: each test opens its
// own after SetUp, with the size and settings it needs. The engine is declared after the
// directory, so it is destroyed first.
class WindowGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = fe_test::engine_on(dir.path());
        // Stored before a test loads its scene, so the value is already there when the mission
        // starts.
        engine->store().set_int(game::keys::health_Index, 100000);
    }
    fe_test::TempDir dir;
    std::unique_ptr<td::Engine> engine;
};

TEST_F(WindowGameTest, ClickingThePauseButtonWithTheMousePausesTheMission) {
    WindowGame game(*engine, offscreen());
    engine->scenes().load_now(2);
    frames(game, 120);
    game::Game_Manager* manager = game::Game_Manager::instance;
    ASSERT_NE(manager, nullptr);
    // The flag is static and not tied to one engine, so the test first makes sure it starts out
    // false; otherwise the check after the click would prove nothing.
    ASSERT_FALSE(game::Game_Manager::isPause);
    const td::SceneObject* button = engine->world().find_path("Canvas/GamePlay/PauseButton");
    ASSERT_NE(button, nullptr);
    const td::Rect r = drawn_rect(game, button);
    ASSERT_GT(r.width, 0.0f) << "the pause button is not drawn";

    // Press and release go in separate frames() calls so that the state between them can be
    // examined.
    push_mouse(SDL_MOUSEBUTTONDOWN, r.center(), fe_test::window_id(game));
    frames(game, 2);
    EXPECT_FALSE(game::Game_Manager::isPause);  // a click is down and up
    // Taken from the layout of the last frame drawn. It stays false if the button has no image
    // there, so a button that is not drawn fails the check too.
    bool drawn_pressed = false;
    for (const auto& item : game.renderer().layout().items())
        if (item.object == button && item.kind == td::frontend::UiKind::Image) drawn_pressed = item.pressed;
    EXPECT_TRUE(drawn_pressed) << "a held button looks pressed";
    push_mouse(SDL_MOUSEBUTTONUP, r.center(), fe_test::window_id(game));
    frames(game, 3);
    EXPECT_TRUE(game::Game_Manager::isPause);
    EXPECT_EQ(engine->time().time_scale, 0.0f);
    EXPECT_TRUE(engine->world().find_path("Canvas/Pause")->active_in_hierarchy());
}

TEST_F(WindowGameTest, ClickingPlayOnTheMainMenuInAWindowOfAnotherShapeOpensTheStore) {
    // 4:3, so the canvas is scaled and letterboxed: the click must still land on what is drawn.
    constexpr int kW = 480, kH = 360;
    WindowGame game(*engine, offscreen(false, kW, kH));
    engine->scenes().load_now(1);
    frames(game, 10);
    ASSERT_FALSE(game::Menu_Manager::isPlay);
    const td::SceneObject* play = engine->world().find_path("Canvas/Menu/Play");
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->get_component<td::RectTransform>(), nullptr);  // the engine's own hit test takes it
    const td::Rect r = drawn_rect(game, play);
    ASSERT_GT(r.width, 0.0f) << "the Play button is not drawn";
    // The 16:9 canvas in a 480 by 360 window is scaled by 480 / 1280 = 0.375 to 270 rows. The 90
    // rows left over make bands of 45 at the top and the bottom.
    EXPECT_GT(r.y, 45.0f);  // above the letterbox band at the bottom

    push_mouse(SDL_MOUSEBUTTONDOWN, r.center(), fe_test::window_id(game), kH);
    frames(game, 2);
    push_mouse(SDL_MOUSEBUTTONUP, r.center(), fe_test::window_id(game), kH);
    frames(game, 2);
    EXPECT_TRUE(game::Menu_Manager::isPlay);
    // The click sets isPlay within two frames, but the panels are given 200 more to change over
    // before they are checked.
    frames(game, 200);
    EXPECT_TRUE(engine->world().find_path("Store/StorePanel")->active_in_hierarchy());
    EXPECT_FALSE(engine->world().find_path("Canvas/Menu")->active_in_hierarchy());
}

TEST_F(WindowGameTest, AnUprightPhoneIsAskedToTurnInItsLanguageAndTapsReachNothing) {
    constexpr int kW = 390, kH = 844;
    WindowGame game(*engine, offscreen(false, kW, kH));
    engine->scenes().load_now(1);
    frames(game, 5);
    // Skipped rather than failed: if the driver gave the window another width, the request to turn
    // the device need not appear.
    if (game.platform().width() != kW) GTEST_SKIP() << "this video driver does not make upright windows";
    auto& localization = engine->require_system<td::Localization>();
    for (const char* language : {"English", "Russian", "French"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(localization.set_language(language));
        frames(game, 2);
        const std::string wanted = localization.text(td::frontend::kTurnRequestKey);
        // An error text could be drawn just as faithfully as a translation and satisfy the count
        // below, so it is ruled out first.
        ASSERT_EQ(wanted.find("ERROR"), std::string::npos) << wanted;
        int requests = 0;
        for (const auto& item : game.renderer().layout().items()) {
            // Layout items that come from the scene carry their object; the turn request is the
            // front end's own text and has none. A single item with an object means the menu is
            // still laid out.
            EXPECT_EQ(item.object, nullptr) << "a widget of the menu is drawn";
            if (item.kind == td::frontend::UiKind::Text) requests += item.name == wanted;
        }
        // Exactly one: none means the language change did not reach the screen, two would draw the
        // request over itself.
        EXPECT_EQ(requests, 1);
    }
    // Where the strip would show the Play button: the tap is taken by nobody.
    const td::Vec2 play = td::frontend::CanvasScaler::fit(kW, kH).to_window(td::Vec2{1040, 470});
    // The press is aimed in reference canvas coordinates turned into window ones, since no Play
    // button is laid out here for drawn_rect() to find.
    push_mouse(SDL_MOUSEBUTTONDOWN, play, fe_test::window_id(game), kH);
    frames(game, 2);
    push_mouse(SDL_MOUSEBUTTONUP, play, fe_test::window_id(game), kH);
    frames(game, 2);
    EXPECT_FALSE(game::Menu_Manager::isPlay);
}

TEST_F(WindowGameTest, AfterAResizeTheCanvasFollowsAndClicksStillLand) {
    WindowGame game(*engine, offscreen());
    engine->scenes().load_now(2);
    frames(game, 120);
    const td::SceneObject* button = engine->world().find_path("Canvas/GamePlay/PauseButton");
    // Kept as a copy from before the resize, because the next drawn frames lay the canvas out
    // anew.
    const td::Rect before = drawn_rect(game, button);
    SDL_SetWindowSize(static_cast<SDL_Window*>(fe_test::desktop(game).window().sdl_window()), kWidth * 2,
                      kHeight * 2);
    // Pushed by hand so that the game is told of the new size even if the driver sends no event of
    // its own.
    push_window_event(SDL_WINDOWEVENT_SIZE_CHANGED, fe_test::window_id(game));
    frames(game, 2);
    if (game.platform().width() != kWidth * 2) GTEST_SKIP() << "this video driver does not resize windows";
    const td::Rect after = drawn_rect(game, button);
    // Both sides double, so the shape is the same and no band appears: the canvas scale goes from
    // 0.25 to 0.5, and positions and sizes double alike.
    EXPECT_FLOAT_EQ(after.width, before.width * 2);
    EXPECT_FLOAT_EQ(after.x, before.x * 2);
    push_mouse(SDL_MOUSEBUTTONDOWN, after.center(), fe_test::window_id(game), kHeight * 2);
    frames(game, 2);
    push_mouse(SDL_MOUSEBUTTONUP, after.center(), fe_test::window_id(game), kHeight * 2);
    frames(game, 2);
    EXPECT_TRUE(game::Game_Manager::isPause);
}

TEST_F(WindowGameTest, AMissingFontIsOneClearLineAndTheEngineIsLeftAsItWas) {
    touchdown::WindowGameConfig config = offscreen();
    // The temporary directory is new, so this file cannot exist whatever fonts the machine has.
    config.font_file = dir.path() / "no-such-font.ttf";
    try {
        WindowGame game(*engine, config);
        // Reached only if the constructor did not throw. An exception of a type other than
        // runtime_error is not caught below and fails the test as well.
        FAIL() << "a window opened without its font";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("no-such-font.ttf"), std::string::npos) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
    // The engine still has its own input and runs on.
    engine->scenes().load_now(1);
    // The constructor gave up partway, so running frames shows that the engine does not depend on
    // anything of the window that was being built.
    EXPECT_NO_THROW(engine->run_frames(3, WindowGame::kFrameTime));
}

// The button has no RectTransform, so its place exists only in the drawn layout. The click can
// land only if hit testing uses that same layout.
TEST_F(WindowGameTest, AButtonWithoutARectangleIsClickedWhereTheFlowDrewIt) {
    WindowGame game(*engine, offscreen());
    td::Text& label = fe_test::add_flowed_button(*engine, "Flowed");
    frames(game, 2);
    const td::Rect r = drawn_rect(game, &label.object());
    ASSERT_GT(r.width, 0.0f);
    push_mouse(SDL_MOUSEBUTTONDOWN, r.center(), fe_test::window_id(game));
    frames(game, 2);
    // The text must still be the first one while the button is held; it changes on release.
    EXPECT_EQ(label.text, "Tap");
    push_mouse(SDL_MOUSEBUTTONUP, r.center(), fe_test::window_id(game));
    frames(game, 2);
    EXPECT_EQ(label.text, "clicked");
}

TEST_F(WindowGameTest, APressThatLeavesTheButtonDoesNotClick) {
    WindowGame game(*engine, offscreen());
    engine->scenes().load_now(2);
    frames(game, 120);
    const td::Rect r = drawn_rect(game, engine->world().find_path("Canvas/GamePlay/PauseButton"));
    ASSERT_GT(r.width, 0.0f);
    push_mouse(SDL_MOUSEBUTTONDOWN, r.center(), fe_test::window_id(game));
    frames(game, 2);
    // Two widths past the right edge and two heights below the bottom one, since r.x and r.y are
    // the lower left corner: well outside the button in both directions.
    push_mouse(SDL_MOUSEBUTTONUP, {r.x + r.width * 3, r.y - r.height * 2}, fe_test::window_id(game));
    frames(game, 3);
    EXPECT_FALSE(game::Game_Manager::isPause);
}

TEST_F(WindowGameTest, LosingFocusPausesTheMissionAndItStaysPausedOnReturn) {
    WindowGame game(*engine, offscreen());
    engine->scenes().load_now(2);
    frames(game, 120);
    ASSERT_FALSE(game::Game_Manager::isPause);
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST, fe_test::window_id(game));
    frames(game, 2);
    EXPECT_TRUE(game::Game_Manager::isPause);
    EXPECT_TRUE(engine->world().find_path("Canvas/Pause")->active_in_hierarchy());
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED, fe_test::window_id(game));
    // Thirty frames rather than two, so that a resume that came a little after the focus returned
    // would be noticed.
    frames(game, 30);
    EXPECT_TRUE(game::Game_Manager::isPause);
    EXPECT_EQ(engine->time().time_scale, 0.0f);
}

TEST_F(WindowGameTest, ClosingTheWindowMidMissionFlushesTheStore) {
    {
        // The inner block destroys the window before the file is read, while the engine stays
        // alive. What is read back was therefore saved by closing the window, not by destroying
        // the engine.
        WindowGame game(*engine, offscreen());
        engine->scenes().load_now(2);
        frames(game, 60);
        engine->store().set_int("window_test_marker", 7);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&quit), 1);
        std::ostringstream out, err;
        // The quit event is already queued, so run() ends by itself; without it the loop would
        // have nothing to stop it.
        EXPECT_EQ(game.run(out, err), 0);
    }
    // A second store opened from the file. The engine's own store still holds the marker in
    // memory, so asking that one would prove nothing about the disk.
    auto reopened = td::SettingsStore::open(touchdown::store_file(dir.path()));
    EXPECT_EQ(reopened.get_int("window_test_marker"), 7);
}

TEST_F(WindowGameTest, ClosingTheWindowWhenTheStoreCannotBeSavedSaysWhatWasLostAndFails) {
    WindowGame game(*engine, offscreen());
    engine->scenes().load_now(2);
    frames(game, 60);
    engine->store().set_int("window_test_marker", 7);
    // The data folder is gone and a plain file has its name: nothing can be saved there.
    std::filesystem::remove_all(dir.path());
    // The temporary stream is closed at the end of this statement, so the plain file is in place
    // before run() tries to save.
    std::ofstream(dir.path()) << "x";
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    std::ostringstream out, err;
    EXPECT_EQ(game.run(out, err), 1);
    const std::string said = err.str();
    EXPECT_NE(said.find("could not save " + touchdown::store_file(dir.path()).string()), std::string::npos)
        << said;
    EXPECT_NE(said.find("\"window_test_marker\""), std::string::npos) << said;
    EXPECT_NE(said.find(" are lost"), std::string::npos) << said;
    // The first line break found must be the last character, which allows one finished line and
    // nothing after it.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "more than one line: " << said;
    EXPECT_FALSE(engine->store().has_unsaved_changes()) << "a lost save is not tried again at exit";
}

// The test plays the part of an outside driver: it runs the engine's frames itself and calls the
// callback after each, which presents the frame and answers whether to go on.
TEST_F(WindowGameTest, FramesDrivenFromElsewhereArePresentedUntilTheWindowCloses) {
    WindowGame game(*engine, offscreen(true));
    const touchdown::BetweenFrames between_frames = game.between_frames_callback();
    engine->scenes().load_now(1);
    for (int i = 0; i < 5; ++i) {
        engine->frame(WindowGame::kFrameTime);
        EXPECT_TRUE(between_frames());
    }
    EXPECT_EQ(game.frames(), 5u);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    engine->frame(WindowGame::kFrameTime);
    EXPECT_FALSE(between_frames()) << "the driver is told to stop";
    // No second quit event is queued, so this answer has to come from what the window remembers.
    EXPECT_FALSE(between_frames()) << "and stays told";
    // Once closed, the engine runs on without the window.
    EXPECT_NO_THROW(engine->run_frames(3, WindowGame::kFrameTime));
    EXPECT_EQ(game.frames(), 5u);
}

TEST_F(WindowGameTest, ClosingTheWindowStopsTheBotsRoadBetweenTwoFrames) {
    touchdown::WindowGameConfig config = offscreen(true);
    config.paced = false;
    WindowGame game(*engine, config);
    const touchdown::BetweenFrames presents = game.between_frames_callback();
    constexpr std::uint64_t kClosedAt = 40;
    // Hides the frames() helper inside this test; here the campaign runs the frames and the lambda
    // counts them.
    std::uint64_t frames = 0;
    const touchdown::CampaignResult road =
        touchdown::run_campaign(*engine, touchdown::CampaignConfig{}, nullptr, [&] {
            // The quit event is queued in the 40th call, before presents() handles events, so that
            // same call returns false. The campaign has then run 40 frames and the window has
            // shown 39.
            if (++frames == kClosedAt) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                // The result goes unchecked because ASSERT macros return void and cannot be used
                // in a lambda that returns bool.
                SDL_PushEvent(&quit);
            }
            return presents();
        });
    EXPECT_TRUE(road.interrupted);
    EXPECT_FALSE(road.complete);
    EXPECT_EQ(road.frames, kClosedAt) << "no frame ran after the window closed";
    EXPECT_EQ(frames, kClosedAt);
    EXPECT_EQ(game.frames(), kClosedAt - 1) << "the frame it closed in is not drawn";
}

TEST_F(WindowGameTest, F12WritesAScreenshotOfTheNextFrameToTheDataDirectory) {
    touchdown::WindowGameConfig config = offscreen();
    config.screenshot_dir = dir.path() / "shots";
    WindowGame game(*engine, config);
    engine->scenes().load_now(1);
    frames(game, 3);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F12;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    // One frame is enough: frames() handles the key before it draws, so the picture is taken from
    // the drawing in the same pass.
    frames(game, 1);
    ASSERT_TRUE(std::filesystem::exists(config.screenshot_dir)) << game.screenshot_note();
    int shots = 0;
    for (const auto& entry : std::filesystem::directory_iterator(config.screenshot_dir)) {
        ++shots;
        const auto picture = td::frontend::read_png(entry.path());
        EXPECT_EQ(picture.width, kWidth);
        EXPECT_EQ(picture.height, kHeight);
        EXPECT_NE(game.screenshot_note().find(entry.path().filename().string()), std::string::npos);
    }
    EXPECT_EQ(shots, 1);
}

// What the game ends up with after the bot flies mission 1 for `frame_count` frames.
struct Outcome {
    // Every entry of the store in one string, so that a difference shows up in the failure message
    // as readable keys and values.
    std::string store;
    float x = 0, y = 0, z = 0;
    bool complete = false, failed = false;
    int sprites = 0;
    // Compares member by member, the floats exactly: the two runs must agree to the last bit, not
    // just closely.
    bool operator==(const Outcome&) const = default;
};

// Call it while the engine's scene is still loaded and before another engine runs: the mission
// flags are statics that the next run changes. Without an aircraft in the scene the position stays
// at zero.
Outcome outcome_of(td::Engine& engine) {
    Outcome o;
    std::ostringstream s;
    engine.store().visit([&](const td::SettingsStore::Entry& e) {
        // Writes both values of an entry without asking which is in use: a key with 7 and an empty
        // string gives "key=7;". Two stores match only if they are visited in the same order.
        s << e.key << "=" << e.int_value << e.string_value << ";";
    });
    o.store = s.str();
    if (const td::SceneObject* plane = engine.world().find_path("Aircraft/Aircraft0")) {
        const td::Vec3 p = plane->transform().position();
        o.x = p.x, o.y = p.y, o.z = p.z;
    }
    o.complete = game::Game_Manager::isComplete;
    o.failed = game::Game_Manager::isFailed;
    o.sprites = game::Game_Manager::sprite_obj_count;
    return o;
}

TEST(WindowAndHeadless, TheSameFlightGivesTheSameStoreAndState) {
    constexpr int kFrames = 1500;
    Outcome headless, windowed;
    {
        fe_test::TempDir dir;
        auto engine = fe_test::engine_on(dir.path());
        engine->scenes().load_now(2);
        game::shared().store.plane_number = 0;
        touchdown::BotPilot pilot(*engine);
        std::string why;
        ASSERT_TRUE(pilot.attach(why)) << why;
        for (int i = 0; i < kFrames; ++i) {
            // The bot steps before the frame that uses its input. The exact comparison at the end
            // relies on the window's logic_frame() keeping the same order.
            pilot.step();
            engine->frame(WindowGame::kFrameTime);
        }
        headless = outcome_of(*engine);
    }
    {
        fe_test::TempDir dir;
        auto engine = fe_test::engine_on(dir.path());
        WindowGame game(*engine, offscreen(true));
        engine->scenes().load_now(2);
        // All 1500 logic frames run but only 375 are drawn, so the outcome must not depend on how
        // often the window draws.
        frames(game, kFrames, 4);
        windowed = outcome_of(*engine);
    }
    EXPECT_EQ(windowed.store, headless.store);
    EXPECT_EQ(windowed.x, headless.x);
    EXPECT_EQ(windowed.y, headless.y);
    EXPECT_EQ(windowed.z, headless.z);
    EXPECT_EQ(windowed.complete, headless.complete);
    EXPECT_EQ(windowed.failed, headless.failed);
    EXPECT_EQ(windowed.sprites, headless.sprites);
    // Two runs in which nothing happened would match as well, so the flight must have collected
    // something or finished the mission.
    EXPECT_GT(headless.sprites + static_cast<int>(headless.complete), 0) << "the bot did not get anywhere";
}

TEST(WindowAndHeadless, TheSameScenarioGivesTheSameStoreAndState) {
    // Both runs store "lastTime" from the device clock: on the real clock they differ whenever the
    // two runs straddle a second.
    const td::LocalDateTime kSameClock{2026, 6, 1, 12, 0, 0};
    const auto scenario_file = std::filesystem::path(TOUCHDOWN_GOLDEN_DIR) / ".." / "scenarios" /
                               "menu_play_to_mission1_by_taps.json";
    std::ifstream in(scenario_file);
    // Stops here with the path in the message; parsing a file that did not open would throw a less
    // helpful error.
    ASSERT_TRUE(in) << scenario_file;
    const auto scenario = nlohmann::json::parse(in);
    Outcome headless, windowed;
    {
        fe_test::TempDir dir;
        auto engine = fe_test::engine_on(dir.path());
        engine->require_system<td::Device>().set_clock(kSameClock);
        std::ostringstream out, err;
        ASSERT_EQ(touchdown::run_scenario(*engine, scenario, "headless", true, out, err), 0) << err.str();
        headless = outcome_of(*engine);
    }
    {
        fe_test::TempDir dir;
        auto engine = fe_test::engine_on(dir.path());
        engine->require_system<td::Device>().set_clock(kSameClock);
        touchdown::WindowGameConfig config = offscreen(true);
        config.paced = false;
        WindowGame game(*engine, config);
        std::ostringstream out, err;
        // Every frame the scenario runs is drawn.
        ASSERT_EQ(touchdown::run_scenario(*engine, scenario, "windowed", true, out, err, {}, 0,
                                          game.between_frames_callback()),
                  0)
            << err.str();
        // Shows that the callback really ran during the scenario; otherwise this would be a second
        // headless run that matches for no good reason.
        EXPECT_GT(game.frames(), 60u);
        windowed = outcome_of(*engine);
    }
    // Already part of the comparison below, but checked first because strings print readably,
    // while Outcome has no printer of its own.
    EXPECT_EQ(windowed.store, headless.store);
    EXPECT_EQ(windowed, headless);
}

}  // namespace
