// SDL events into engine input frames: the mouse as finger 0, touch fingers with their own ids,
// the back key, keys by name, the keys' virtual finger on the joystick knob, a lost focus, the
// placed button under a touch, and positions in the reference screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include "frontend/sdl_input.h"

#include <string>
#include <vector>

namespace {

using td::InputState;
using td::TouchPhase;
using td::frontend::SdlInput;

// Coordinates are window pixels with y down from the top, as SDL reports them.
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
// SDL gives finger positions as fractions of the window, 0 to 1, unlike the mouse's pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// The zeroed event leaves key.repeat at 0, so this is a first press unless the caller sets the
// flag.
SDL_Event key(bool down, SDL_Keycode k) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    return e;
}

// Plays the game loop's part: a test queues events with input.handle, then each next() closes one
// frame. A new Frames starts with no touches or keys carried over.
struct Frames {
    SdlInput input;
    InputState previous;
    std::uint64_t n = 0;
    InputState next() {
        InputState s;
        // fill gets the state of the frame before and a number that rises by one each call, so a
        // skipped or repeated next() would shift every phase the tests expect.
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
    // The scale is 1280 / 640 = 2, so x is 100 * 2 = 200 and y is (360 - 60) * 2 = 600.
    EXPECT_EQ(s.touch(0).position, (td::Vec2{200, 600}));  // y up from the bottom
    EXPECT_TRUE(s.mouse_down);
    EXPECT_EQ(s.screen_width, 1280);

    f.input.handle(mouse_motion(110, 60));
    s = f.next();
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Moved);
    // Deltas are scaled like positions: 10 window pixels become 20.
    EXPECT_EQ(s.touch(0).delta, (td::Vec2{20, 0}));
    // No event came in between, so the held touch turns Stationary rather than repeating its last
    // move.
    s = f.next();
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Stationary);

    f.input.handle(mouse_button(false, 110, 60));
    s = f.next();
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(s.mouse_up);
    // The Ended touch is reported for one frame and then dropped.
    EXPECT_EQ(f.next().touch_count, 0);
}

TEST(SdlInput, AClickWithinOneFrameStillBeginsAndEndsAndCarriesTheClickCount) {
    Frames f;
    f.input.handle(mouse_button(true, 10, 10, 2));
    // Both events arrive before the first next(), so the release has to wait: reporting it at once
    // would hide the press from code that looks for Began.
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
    // Id 0 belongs to the mouse, so a touch finger must not take it.
    EXPECT_NE(s.touch(0).finger_id, 0);
    // 0.25 * 1280 = 320 across and (1 - 0.5) * 720 = 360 up.
    EXPECT_EQ(s.touch(0).position, (td::Vec2{320, 360}));
    f.input.handle(finger(SDL_FINGERUP, 77, 0.25f, 0.5f));
    s = f.next();
    ASSERT_EQ(s.touch_count, 2);
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(s.touch(1).phase, TouchPhase::Stationary);
    // The lifted finger is gone and the one still down remains.
    EXPECT_EQ(f.next().touch_count, 1);
}

TEST(SdlInput, AsManyFingersAsTheEngineCarriesReachIt) {
    Frames f;
    // Two fingers more than fit are put down; the extra two are counted as refused below instead
    // of displacing earlier ones.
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
        // A fresh Frames for each key, so the first key's press cannot make the second one pass.
        Frames f;
        f.input.handle(key(true, k));
        EXPECT_TRUE(f.next().back_key_down);
        // No key-up was sent, so the flag marks the press and not the holding.
        EXPECT_FALSE(f.next().back_key_down);
    }
}

TEST(SdlInput, SteeringKeysHoldAVirtualFingerOnTheJoystickKnob) {
    Frames f;
    // The knob's centre is (200, 150) and its full throw 50, both in reference pixels.
    f.input.set_stick({200, 150}, 50);
    f.input.handle(key(true, SDLK_RIGHT));
    f.input.handle(key(true, SDLK_w));
    InputState s = f.next();
    ASSERT_EQ(s.touch_count, 1);
    EXPECT_EQ(s.touch(0).finger_id, SdlInput::kStickFinger);
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(s.touch(0).position, (td::Vec2{200, 150}));  // on the knob, so the joystick latches it
    // Held, the finger moves out a step a frame and stays at the full throw.
    float last = 0.0f;
    // The Began frame, these kRampFrames - 2 moves and the frame after the loop add up to
    // kRampFrames, the steps the ramp takes from 0 to 1.
    for (int i = 1; i < SdlInput::kRampFrames - 1; ++i) {
        s = f.next();
        ASSERT_EQ(s.touch(0).phase, TouchPhase::Moved) << "frame " << i;
        // last is the offset from the centre, so each frame must move strictly further out.
        EXPECT_GT(s.touch(0).position.x, 200 + last) << "frame " << i;
        EXPECT_LT(s.touch(0).position.x, 250.0f) << "frame " << i;
        last = s.touch(0).position.x - 200;
        EXPECT_FLOAT_EQ(s.axis(td::Axis::Horizontal), s.axis(td::Axis::Vertical));
    }
    s = f.next();
    // Each axis reaches its own full throw, 200 + 50 and 150 + 50: a diagonal is not shortened to
    // a circle of radius 50.
    EXPECT_EQ(s.touch(0).position, (td::Vec2{250, 200}));
    EXPECT_EQ(s.axis(td::Axis::Horizontal), 1.0f);
    EXPECT_EQ(s.axis(td::Axis::Vertical), 1.0f);
    EXPECT_EQ(f.next().touch(0).phase, TouchPhase::Stationary);
    // Let go, it returns to the middle within a few frames and lifts.
    f.input.handle(key(false, SDLK_RIGHT));
    // Both keys go up before the next frame, so the two axes return together.
    f.input.handle(key(false, SDLK_w));
    int returning = 0;
    // The loop stops at the first frame that is not Moved and leaves it in s, where the checks
    // below expect the lift.
    for (s = f.next(); s.touch_count == 1 && s.touch(0).phase == TouchPhase::Moved; s = f.next()) ++returning;
    // The level reaches 0 on frame kReturnFrames, and that frame is the Ended one, which leaves
    // one fewer Moved.
    EXPECT_EQ(returning, SdlInput::kReturnFrames - 1);
    ASSERT_EQ(s.touch_count, 1);
    EXPECT_EQ(s.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(f.next().touch_count, 0);
}

// The keys' level: out over the ramp, back (or across) faster, never past the target, the same
// steps for the same key frames.
TEST(SdlInput, TheKeyRampRisesStepByStepAndReturnsFaster) {
    struct Case {
        float from, to, expected;
    };
    // The change per frame: up when moving away from the middle, back when returning to it or
    // crossing over.
    const float up = 1.0f / SdlInput::kRampFrames, back = 1.0f / SdlInput::kReturnFrames;
    // The clamped cases are 0.1 toward 0, where a whole back step would pass the middle, and 1 -
    // up / 2 toward 1, where a whole up step would pass 1. From 0.5 toward -1 the faster back step
    // applies.
    for (const Case& c : {Case{0, 1, up}, Case{0, -1, -up}, Case{0.5f, 1, 0.5f + up}, Case{1, 1, 1},
                          Case{1, 0, 1 - back}, Case{-1, 0, -1 + back}, Case{0.1f, 0, 0},
                          Case{0.5f, -1, 0.5f - back}, Case{1 - up * 0.5f, 1, 1}, Case{0, 0, 0}}) {
        EXPECT_FLOAT_EQ(SdlInput::ramp(c.from, c.to), c.expected) << c.from << " toward " << c.to;
    }
    float level = 0;
    // The limit of 100 ends the loop if the ramp stalls. As level < 1.0f is an exact test, a sum
    // that rounding left just short of 1 would show up as an extra frame.
    int frames = 0;
    while (level < 1.0f && frames < 100) level = SdlInput::ramp(level, 1), ++frames;
    EXPECT_EQ(frames, SdlInput::kRampFrames);
}

TEST(SdlInput, KeysAreReportedByNameHeldGoneDownAndGoneUp) {
    struct Case {
        SDL_Keycode sym;
        td::Key key;
    };
    const Case cases[] = {{SDLK_g, td::Key::G},         {SDLK_r, td::Key::R},
                          {SDLK_SPACE, td::Key::Space}, {SDLK_PAGEDOWN, td::Key::PageDown},
                          {SDLK_7, td::Key::Digit7},    {SDLK_LEFT, td::Key::Left}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(td::key_name(c.key)));
        // Each case starts with no keys held, which the exact comparison of keys_held needs.
        Frames f;
        f.input.handle(key(true, c.sym));
        InputState s = f.next();
        EXPECT_TRUE(s.key(c.key));
        EXPECT_TRUE(s.key_down(c.key));
        // keys_held is a bit mask, so equality with a single bit also rules out stray keys.
        EXPECT_EQ(s.keys_held, td::key_bit(c.key)) << "no other key";
        // Held keys repeat their down events; only the first one counts.
        SDL_Event repeat = key(true, c.sym);
        repeat.key.repeat = 1;
        f.input.handle(repeat);
        s = f.next();
        EXPECT_TRUE(s.key(c.key));
        EXPECT_FALSE(s.key_down(c.key));
        f.input.handle(key(false, c.sym));
        s = f.next();
        EXPECT_FALSE(s.key(c.key));
        EXPECT_TRUE(s.key_up(c.key));
        // Like key_down, key_up lasts one frame.
        EXPECT_FALSE(f.next().key_up(c.key));
    }
    // Pressed and let go between two frames: both, and not held.
    Frames f;
    // Edges are kept apart from the held state: after both events the key is up, yet neither edge
    // may be lost.
    f.input.handle(key(true, SDLK_c));
    f.input.handle(key(false, SDLK_c));
    const InputState s = f.next();
    EXPECT_TRUE(s.key_down(td::Key::C));
    EXPECT_TRUE(s.key_up(td::Key::C));
    EXPECT_FALSE(s.key(td::Key::C));
    // A key the engine does not name is not input.
    EXPECT_FALSE(f.input.handle(key(true, SDLK_F5)));
}

TEST(SdlInput, AFocusLossIsOneFrameOfFocusLost) {
    Frames f;
    // Called directly rather than through an SDL event; the flag clears by itself on the next
    // frame.
    f.input.lose_focus();
    EXPECT_TRUE(f.next().focus_lost);
    EXPECT_FALSE(f.next().focus_lost);
}

TEST(SdlInput, ThePickerNamesThePlacedButtonWhereATouchBeginsAndEnds) {
    Frames f;
    std::vector<td::Vec2> asked;
    // The picker answers 7 for any point, so a -1 below shows that it was not asked, and asked
    // records the points it was given.
    f.input.set_button_picker([&](td::Vec2 p) {
        asked.push_back(p);
        return 7;
    });
    f.input.handle(mouse_button(true, 100, 620));
    EXPECT_EQ(f.next().touch(0).placed_button, 7);
    f.input.handle(mouse_motion(110, 620));
    EXPECT_EQ(f.next().touch(0).placed_button, -1);  // moving: not asked
    f.input.handle(mouse_button(false, 110, 620));
    EXPECT_EQ(f.next().touch(0).placed_button, 7);
    // Two calls over three frames: the begin and the end. It must hold before asked is indexed.
    ASSERT_EQ(asked.size(), 2u);
    // No window size was set and the positions come out unscaled: y is 720 - 620 = 100.
    EXPECT_EQ(asked[0], (td::Vec2{100, 100}));
    EXPECT_EQ(asked[1], (td::Vec2{110, 100}));
}

}  // namespace
