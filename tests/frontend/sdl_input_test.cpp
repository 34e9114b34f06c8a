// SDL events into engine input frames: the mouse as finger 0, touch fingers with their own ids,
// the back key, the keys' virtual finger on the joystick knob, and positions in the reference screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include "frontend/sdl_input.h"

namespace {

using td::InputState;
using td::TouchPhase;
using td::frontend::SdlInput;

SDL_Event mouse_button(bool down, int x, int y, int clicks = 1) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = static_cast<Uint8>(clicks);
    return e;
}
SDL_Event mouse_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event key(bool down, SDL_Keycode k) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    return e;
}

struct Frames {
    SdlInput input;
    InputState previous;
    std::uint64_t n = 0;
    InputState next() {
        InputState s;
        input.fill(s, previous, n++);
        previous = s;
        return s;
    }
};

TEST(SdlInput, TheMouseIsFingerZeroInReferencePixels) {
    Frames f;
    f.input.set_window_size(640, 360);  // half the reference screen
    f.input.handle(mouse_button(true, 100, 60));
    InputState s = f.next();
    ASSERT_EQ(s.touch_count, 1);
    EXPECT_EQ(s.touch(0).finger_id, 0);
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(s.touch(0).position, (td::Vec2{200, 600}));  // y up from the bottom
    EXPECT_TRUE(s.mouse_down);
    EXPECT_EQ(s.screen_width, 1280);

    f.input.handle(mouse_motion(110, 60));
    s = f.next();
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(s.touch(0).delta, (td::Vec2{20, 0}));
    s = f.next();
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Stationary);

    f.input.handle(mouse_button(false, 110, 60));
    s = f.next();
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(s.mouse_up);
    EXPECT_EQ(f.next().touch_count, 0);
}

TEST(SdlInput, AClickWithinOneFrameStillBeginsAndEndsAndCarriesTheClickCount) {
    Frames f;
    f.input.handle(mouse_button(true, 10, 10, 2));
    f.input.handle(mouse_button(false, 10, 10, 2));
    InputState s = f.next();
    ASSERT_EQ(s.touch_count, 1);
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(s.touch(0).tap_count, 2);
    s = f.next();
    ASSERT_EQ(s.touch_count, 1);
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Ended);
}

TEST(SdlInput, TouchFingersAreSeparateTouchesWithTheirOwnIds) {
    Frames f;
    f.input.handle(finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f));
    f.input.handle(finger(SDL_FINGERDOWN, 78, 0.75f, 0.5f));
    InputState s = f.next();
    ASSERT_EQ(s.touch_count, 2);
    EXPECT_NE(s.touch(0).finger_id, s.touch(1).finger_id);
    EXPECT_NE(s.touch(0).finger_id, 0);
    EXPECT_EQ(s.touch(0).position, (td::Vec2{320, 360}));
    f.input.handle(finger(SDL_FINGERUP, 77, 0.25f, 0.5f));
    s = f.next();
    ASSERT_EQ(s.touch_count, 2);
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(s.touch(1).phase, TouchPhase::Stationary);
    EXPECT_EQ(f.next().touch_count, 1);
}

TEST(SdlInput, AsManyFingersAsTheEngineCarriesReachIt) {
    Frames f;
    for (int i = 0; i < InputState::kMaxTouches + 2; ++i)
        f.input.handle(finger(SDL_FINGERDOWN, 100 + i, 0.05f * static_cast<float>(i), 0.5f));
    const InputState s = f.next();
    ASSERT_EQ(s.touch_count, InputState::kMaxTouches);
    for (int i = 0; i < s.touch_count; ++i) {
        EXPECT_EQ(s.touch(i).phase, TouchPhase::Began);
        EXPECT_NE(s.touch(i).finger_id, SdlInput::kStickFinger);  // the keys' finger keeps its id
        for (int k = 0; k < i; ++k) EXPECT_NE(s.touch(i).finger_id, s.touch(k).finger_id);
    }
    EXPECT_EQ(f.input.refused_fingers(), 2);
}

TEST(SdlInput, EscapeAndAndroidBackAreTheBackKeyForOneFrame) {
    for (SDL_Keycode k : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        Frames f;
        f.input.handle(key(true, k));
        EXPECT_TRUE(f.next().back_key_down);
        EXPECT_FALSE(f.next().back_key_down);
    }
}

TEST(SdlInput, SteeringKeysHoldAVirtualFingerOnTheJoystickKnob) {
    Frames f;
    f.input.set_stick({200, 150}, 50);
    f.input.handle(key(true, SDLK_RIGHT));
    f.input.handle(key(true, SDLK_w));
    InputState s = f.next();
    ASSERT_EQ(s.touch_count, 1);
    EXPECT_EQ(s.touch(0).finger_id, SdlInput::kStickFinger);
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(s.touch(0).position, (td::Vec2{200, 150}));  // on the knob, so the joystick latches it
    s = f.next();
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(s.touch(0).position, (td::Vec2{250, 200}));
    EXPECT_EQ(s.axis(td::Axis::Horizontal), 1.0f);
    EXPECT_EQ(s.axis(td::Axis::Vertical), 1.0f);
    f.input.handle(key(false, SDLK_RIGHT));
    f.input.handle(key(false, SDLK_w));
    s = f.next();
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(f.next().touch_count, 0);
}

TEST(SdlInput, ThrottleKeysAndControlKeys) {
    Frames f;
    f.input.handle(key(true, SDLK_r));
    EXPECT_GT(f.input.throttle_rate(), 0.0f);
    f.input.handle(key(false, SDLK_r));
    f.input.handle(key(true, SDLK_PAGEDOWN));
    EXPECT_LT(f.input.throttle_rate(), 0.0f);
    f.input.handle(key(true, SDLK_b));
    f.next();
    EXPECT_TRUE(f.input.control_pressed(td::frontend::Control::Brake));
    EXPECT_TRUE(f.input.control_held(td::frontend::Control::Brake));
    f.next();
    EXPECT_FALSE(f.input.control_pressed(td::frontend::Control::Brake));
    f.input.handle(key(false, SDLK_b));
    f.next();
    EXPECT_TRUE(f.input.control_released(td::frontend::Control::Brake));
}

}  // namespace
