// The game in an offscreen window: SDL mouse events on a drawn button change the game's state,
// losing focus pauses a mission the way its own pause does, the window changes nothing in the
// game's outcome, and closing the window flushes the store.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>

#include "apps/touchdown/bot.h"
#include "apps/touchdown/window.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/ui/rect_transform.h"
#include "frontend/canvas_layout.h"
#include "frontend/renderer.h"
#include "frontend/window.h"
#include "frontend_fixture.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/mission/Game_Manager.h"

namespace {

using touchdown::WindowGame;
// The window config, the flip of mouse coordinates and the canvas fit in drawn_rect share this
// size, so a click lands on the drawn widget just as long as they agree.
constexpr int kWidth = 320, kHeight = 180;

// Sound stays off in both modes; the bot flag is what lets the same window either wait for pushed
// events or fly by itself.
touchdown::WindowGameConfig offscreen(bool bot = false) {
    touchdown::WindowGameConfig c;
    c.width = kWidth;
    c.height = kHeight;
    c.offscreen = true;
    c.sound = false;
    c.bot = bot;
    return c;
}

// Takes a point counted from the bottom left, as drawn_rect gives it, and turns y over for SDL: in
// the 180 high window y = 150 is sent as 30. The point is cut to whole pixels. ASSERT_EQ in a
// helper leaves the helper but not the calling test, so after a failed push the test goes on and
// its later checks fail too.
void push_mouse(Uint32 type, td::Vec2 window_point, Uint32 window_id) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window_id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(window_point.x);
    e.button.y = static_cast<int>(static_cast<float>(kHeight) - window_point.y);  // SDL counts from the top
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The window id has to be that of the game's own window, since the event is addressed by it.
void push_window_event(Uint8 what, Uint32 window_id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = window_id;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Events are pumped ahead of the logic, so whatever a test pushed beforehand is taken from the
// queue in the first round. Drawing comes last and leaves the layout that drawn_rect reads.
void frames(WindowGame& game, int n) {
    for (int i = 0; i < n; ++i) {
        game.pump_events();
        game.logic_frame();
        game.draw();
    }
}

// The window rectangle the player sees for the widget on `object`.
td::Rect drawn_rect(const WindowGame& game, const td::SceneObject* object) {
    // Works on the layout of the renderer, so frames must have run first. The first image item of
    // the object is taken, and its canvas rectangle is carried over to window coordinates, the
    // ones push_mouse expects.
    for (const auto& item : game.renderer().layout().items())
        if (item.object == object && item.kind == td::frontend::UiKind::Image)
            return td::frontend::CanvasScaler::fit(kWidth, kHeight).to_window(item.rect);
    // An object with no image in the layout gives an empty rectangle; callers check for a width
    // above zero before aiming at its centre.
    return {};
}

class WindowGameTest : public ::testing::Test {
  protected:
    // The health value is stored before a test loads the mission scene, so it is already there
    // when the mission's objects are built.
    void SetUp() override {
        engine = fe_test::engine_on(dir.path());
        engine->store().set_int(game::keys::health_Index, 100000);
    }
    // Declared ahead of the engine: members are destroyed in reverse order, so the engine goes
    // while its store directory is still there.
    fe_test::TempDir dir;
    std::unique_ptr<td::Engine> engine;
};

// Goes the whole way from an SDL event to the state: the button is found in the world, its place
// is read from the drawn layout, and the press and release are sent there. The pause must show in
// the flag, in the stopped time scale and in the pause panel.
TEST_F(WindowGameTest, ClickingThePauseButtonWithTheMousePausesTheMission) {
    WindowGame game(*engine, offscreen());
    engine->scenes().load_now(2);
    frames(game, 120);
    game::Game_Manager* manager = game::Game_Manager::instance;
    ASSERT_NE(manager, nullptr);
    ASSERT_FALSE(game::Game_Manager::isPause);
    const td::SceneObject* button = engine->world().find_path("Canvas/GamePlay/PauseButton");
    ASSERT_NE(button, nullptr);
    const td::Rect r = drawn_rect(game, button);
    ASSERT_GT(r.width, 0.0f) << "the pause button is not drawn";

    push_mouse(SDL_MOUSEBUTTONDOWN, r.center(), game.window().id());
    frames(game, 2);
    EXPECT_FALSE(game::Game_Manager::isPause);  // a click is down and up
    push_mouse(SDL_MOUSEBUTTONUP, r.center(), game.window().id());
    frames(game, 3);
    EXPECT_TRUE(game::Game_Manager::isPause);
    EXPECT_EQ(engine->time().time_scale, 0.0f);
    EXPECT_TRUE(engine->world().find_path("Canvas/Pause")->active_in_hierarchy());
}

// The press lands on the button as in the click test, and just the release differs.
TEST_F(WindowGameTest, APressThatLeavesTheButtonDoesNotClick) {
    WindowGame game(*engine, offscreen());
    engine->scenes().load_now(2);
    frames(game, 120);
    const td::Rect r = drawn_rect(game, engine->world().find_path("Canvas/GamePlay/PauseButton"));
    ASSERT_GT(r.width, 0.0f);
    push_mouse(SDL_MOUSEBUTTONDOWN, r.center(), game.window().id());
    frames(game, 2);
    // Well outside the button: with x = 100, y = 150 and a size of 20 by 20 the release falls on
    // (160, 110), right of 120 and below 150.
    push_mouse(SDL_MOUSEBUTTONUP, {r.x + r.width * 3, r.y - r.height * 2}, game.window().id());
    frames(game, 3);
    EXPECT_FALSE(game::Game_Manager::isPause);
}

TEST_F(WindowGameTest, LosingFocusPausesTheMissionAndItStaysPausedOnReturn) {
    WindowGame game(*engine, offscreen());
    engine->scenes().load_now(2);
    frames(game, 120);
    ASSERT_FALSE(game::Game_Manager::isPause);
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST, game.window().id());
    frames(game, 2);
    EXPECT_TRUE(game::Game_Manager::isPause);
    EXPECT_TRUE(engine->world().find_path("Canvas/Pause")->active_in_hierarchy());
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED, game.window().id());
    // Many frames rather than a few, so that a delayed resume after the focus returns would show
    // as well.
    frames(game, 30);
    EXPECT_TRUE(game::Game_Manager::isPause);
    EXPECT_EQ(engine->time().time_scale, 0.0f);
}

// The inner block ends the window game before the store is read again. The fixture's engine is
// still alive then, so the marker cannot have reached the file through the engine's destruction.
TEST_F(WindowGameTest, ClosingTheWindowMidMissionFlushesTheStore) {
    {
        WindowGame game(*engine, offscreen());
        engine->scenes().load_now(2);
        frames(game, 60);
        engine->store().set_int("window_test_marker", 7);
        // Queued before run() starts, so the loop finds its reason to end already waiting; without
        // it the call would have nothing to stop it.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&quit), 1);
        std::ostringstream out, err;
        EXPECT_EQ(game.run(out, err), 0);
    }
    auto reopened = td::SettingsStore::open(touchdown::store_file(dir.path()));
    EXPECT_EQ(reopened.get_int("window_test_marker"), 7);
}

// What the game ends up with after the bot flies mission 1 for `frame_count` frames.
struct Outcome {
    std::string store;
    float x = 0, y = 0, z = 0;
    bool complete = false, failed = false;
    int sprites = 0;
    bool operator==(const Outcome&) const = default;
};

// Boils a run down to plain values, so that they outlive the engine they came from. The manager's
// flags and count are static and have to be read before another run changes them.
Outcome outcome_of(td::Engine& engine) {
    Outcome o;
    std::ostringstream s;
    // Entries are joined in the order of the visit: key k with the number 7 and no text becomes
    // "k=7;". A difference in order therefore counts as a difference too.
    engine.store().visit([&](const td::SettingsStore::Entry& e) {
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

// Flies the mission twice, once by stepping pilot and engine by hand and once through the window's
// loop. Each run has its own directory and engine, so the second does not begin with the store of
// the first.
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
        // The pilot steps before the engine, so its input is in place for the frame that follows.
        for (int i = 0; i < kFrames; ++i) {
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
        frames(game, kFrames);
        windowed = outcome_of(*engine);
    }
    // Compared without a tolerance, positions included: a window that altered the step or the
    // order of the work even slightly would drift apart over 1500 frames.
    EXPECT_EQ(windowed.store, headless.store);
    EXPECT_EQ(windowed.x, headless.x);
    EXPECT_EQ(windowed.y, headless.y);
    EXPECT_EQ(windowed.z, headless.z);
    EXPECT_EQ(windowed.complete, headless.complete);
    EXPECT_EQ(windowed.failed, headless.failed);
    EXPECT_EQ(windowed.sprites, headless.sprites);
    // Two runs in which nothing happened would agree as well. No sprites and no completion give 0
    // and fail here; a completed mission alone gives 1 and passes.
    EXPECT_GT(headless.sprites + static_cast<int>(headless.complete), 0) << "the bot did not get anywhere";
}

}  // namespace
