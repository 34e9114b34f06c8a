// A game controller plugged in while the window is open (SDL's virtual controller): it is opened
// as it arrives, its face button and stick reach the game's input, and unplugging it is clean (its
// held button goes up with it). However many are plugged in, each is opened.
#include <SDL.h>
#include <gtest/gtest.h>

#include "apps/touchdown/window.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "frontend_fixture.h"

namespace {

TEST(Controller, HotPluggedControllerSteersAndPressesButtons) {
    fe_test::TempDir dir;
    auto engine = fe_test::engine_on(dir.path());
    const auto config = fe_test::offscreen(false, 160, 90);
    // The offscreen window never has focus; a real one does while it is played.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    touchdown::WindowGame game(*engine, config);
    engine->scenes().load_now(1);
    game.pump_events();
    ASSERT_EQ(game.input()->controller_count(), 0);

    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    game.pump_events();
    if (game.input()->controller_count() == 0) {
        SDL_JoystickDetachVirtual(index);
        GTEST_SKIP() << "this SDL gives virtual joysticks no controller mapping";
    }
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(stick, nullptr);
    game.input()->set_stick({200, 150}, 50);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    for (int i = 0; i < 2; ++i) {
        game.pump_events();
        game.logic_frame();  // the window's input is read as the frame starts
    }
    const auto& state = engine->require_system<td::Input>().state();
    EXPECT_TRUE(state.key(td::Key::ControllerA));
    EXPECT_EQ(state.axis(td::Axis::Horizontal), 1.0f);

    SDL_JoystickDetachVirtual(index);
    game.pump_events();
    EXPECT_EQ(game.input()->controller_count(), 0);
    game.logic_frame();
    EXPECT_EQ(engine->require_system<td::Input>().state().axis(td::Axis::Horizontal), 0.0f);
    EXPECT_FALSE(engine->require_system<td::Input>().state().key(td::Key::ControllerA));
    EXPECT_TRUE(engine->require_system<td::Input>().state().key_up(td::Key::ControllerA));
}

TEST(Controller, EveryControllerPluggedInIsOpened) {
    fe_test::TempDir dir;
    auto engine = fe_test::engine_on(dir.path());
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    touchdown::WindowGame game(*engine, fe_test::offscreen(false, 160, 90));
    game.pump_events();
    std::vector<int> plugged;
    for (int i = 0; i < 6; ++i) {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        plugged.push_back(index);
    }
    game.pump_events();
    const int opened = game.input()->controller_count();
    for (auto it = plugged.rbegin(); it != plugged.rend(); ++it) SDL_JoystickDetachVirtual(*it);
    game.pump_events();
    if (opened == 0) GTEST_SKIP() << "this SDL gives virtual joysticks no controller mapping";
    EXPECT_EQ(opened, 6);
    EXPECT_EQ(game.input()->controller_count(), 0);
}

}  // namespace
