// The input both platforms share (frontend/device_input.h), fed as the browser feeds it: touch
// identifiers become fingers of their own, positions in CSS pixels land in the reference screen
// through the letterbox the canvas is drawn with, and a rectangle the page reports for an object
// gets a tap at its centre back onto that object.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "frontend/canvas_layout.h"
#include "frontend/device_input.h"
#include "frontend/dom_keys.h"

namespace {

using td::InputState;
using td::Key;
using td::Touch;
using td::TouchPhase;
using td::frontend::CanvasScaler;
using td::frontend::DeviceInput;

// DeviceInput's one abstract member: how many controllers a platform has.
class Input : public DeviceInput {
  public:
    int controller_count() const override { return 0; }
};

struct Frames {
    Input input;
    InputState previous;
    std::uint64_t n = 0;
    InputState next() {
        InputState s;
        input.fill(s, previous, n++);
        previous = s;
        return s;
    }
};

const Touch* with_id(const InputState& s, int id) {
    for (int i = 0; i < s.touch_count; ++i)
        if (s.touch(i).finger_id == id) return &s.touch(i);
    return nullptr;
}

// What happens to each browser touch, frame by frame: a step of events, then the phases the
// engine sees, by browser identifier (the finger ids themselves are the input's to choose).
struct Event {
    char kind;  // 'b' begin, 'm' move, 'e' end, 'c' cancel
    std::int64_t identifier;
    float x, y;
};
struct Expect {
    std::int64_t identifier;
    TouchPhase phase;
};
struct Step {
    std::vector<Event> events;
    std::vector<Expect> seen;
};
struct TouchCase {
    const char* name;
    std::vector<Step> steps;
};

TEST(DeviceInput, BrowserTouchIdentifiersAreFingersOfTheirOwn) {
    using P = TouchPhase;
    const TouchCase cases[] = {
        {"two fingers, lifted one after the other",
         {{{{'b', 0, 100, 100}, {'b', 1, 600, 300}}, {{0, P::Began}, {1, P::Began}}},
          {{{'m', 1, 610, 300}}, {{0, P::Stationary}, {1, P::Moved}}},
          {{{'e', 0, 100, 100}}, {{0, P::Ended}, {1, P::Stationary}}},
          {{{'e', 1, 610, 300}}, {{1, P::Ended}}},
          {{}, {}}}},
        {"a tap within one frame still begins, and ends in the next",
         {{{{'b', 5, 10, 10}, {'e', 5, 10, 10}}, {{5, P::Began}}}, {{}, {{5, P::Ended}}}, {{}, {}}}},
        {"the system takes a finger away",
         {{{{'b', 3, 10, 10}}, {{3, P::Began}}}, {{{'c', 3, 12, 10}}, {{3, P::Cancelled}}}, {{}, {}}}},
        {"moves and ends of a finger not touching are nothing",
         {{{{'m', 9, 10, 10}, {'e', 9, 10, 10}, {'c', 8, 1, 1}}, {}}}},
        {"an identifier used again is a new touch",
         {{{{'b', 2, 10, 10}}, {{2, P::Began}}},
          {{{'e', 2, 10, 10}, {'b', 2, 50, 50}}, {{2, P::Ended}, {2, P::Began}}},
          {{}, {{2, P::Stationary}}}}},
        {"a begin for a finger still down ends the old touch",
         {{{{'b', 4, 10, 10}}, {{4, P::Began}}},
          {{{'b', 4, 80, 80}}, {{4, P::Cancelled}, {4, P::Began}}},
          {{}, {{4, P::Stationary}}}}},
        {"large identifiers (some browsers count up for ever)",
         {{{{'b', 2147483647, 10, 10}, {'b', 2147483646, 20, 20}},
           {{2147483647, P::Began}, {2147483646, P::Began}}}}},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.name);
        Frames f;
        f.input.set_window_size(CanvasScaler::kReferenceWidth, CanvasScaler::kReferenceHeight);
        // Which engine finger each identifier was given, for as long as it touches.
        std::vector<std::pair<std::int64_t, int>> given;
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            SCOPED_TRACE("frame " + std::to_string(k));
            const Step& step = c.steps[k];
            for (const Event& e : step.events) {
                if (e.kind == 'b') f.input.touch_begin(e.identifier, e.x, e.y);
                if (e.kind == 'm') f.input.touch_move(e.identifier, e.x, e.y);
                if (e.kind == 'e' || e.kind == 'c') f.input.touch_end(e.identifier, e.x, e.y, e.kind == 'c');
            }
            const InputState s = f.next();
            ASSERT_EQ(s.touch_count, static_cast<int>(step.seen.size()));
            std::multiset<int> ids;
            for (int i = 0; i < s.touch_count; ++i) {
                EXPECT_NE(s.touch(i).finger_id, 0) << "finger 0 is the mouse's";
                EXPECT_NE(s.touch(i).finger_id, DeviceInput::kStickFinger) << "the keys' finger keeps its id";
                ids.insert(s.touch(i).finger_id);
            }
            // Fingers touching at once have different ids, and a touch keeps its id while it lasts.
            for (std::size_t i = 0; i < step.seen.size(); ++i) {
                const Expect& want = step.seen[i];
                const Touch& t = s.touch(static_cast<int>(i));
                EXPECT_EQ(t.phase, want.phase) << "touch " << i << " (identifier " << want.identifier << ")";
                if (want.phase == TouchPhase::Began) {
                    for (const auto& [identifier, id] : given)
                        EXPECT_NE(id, t.finger_id) << "reused while touching";
                    given.emplace_back(want.identifier, t.finger_id);
                } else {
                    bool known = false;
                    for (const auto& [identifier, id] : given)
                        if (identifier == want.identifier && id == t.finger_id) known = true;
                    EXPECT_TRUE(known)
                        << "identifier " << want.identifier << " came back as finger " << t.finger_id;
                }
                if (want.phase == TouchPhase::Ended || want.phase == TouchPhase::Cancelled)
                    std::erase_if(given, [&](const auto& g) { return g.second == t.finger_id; });
            }
            for (int id : ids) EXPECT_EQ(ids.count(id), 1u) << "two touches share finger " << id;
        }
    }
}

TEST(DeviceInput, MoreTouchesThanTheEngineCarriesAreRefusedAndCounted) {
    Frames f;
    for (int i = 0; i < InputState::kMaxTouches + 3; ++i)
        f.input.touch_begin(1000 + i, 10.0f * static_cast<float>(i), 10.0f);
    EXPECT_EQ(f.next().touch_count, InputState::kMaxTouches);
    EXPECT_EQ(f.input.refused_fingers(), 3);
    // A refused finger's end is nothing; the others still end.
    for (int i = 0; i < InputState::kMaxTouches + 3; ++i) f.input.touch_end(1000 + i, 0.0f, 0.0f, false);
    const InputState s = f.next();
    ASSERT_EQ(s.touch_count, InputState::kMaxTouches);
    for (int i = 0; i < s.touch_count; ++i) EXPECT_EQ(s.touch(i).phase, TouchPhase::Ended);
    EXPECT_EQ(f.next().touch_count, 0);
}

// A phone in landscape, a tablet, a desktop browser window and a square one (letterboxed above and
// below), at their device pixel ratios.
struct Screen {
    int css_w, css_h;
    float ratio;
};
constexpr Screen kScreens[] = {{844, 390, 3.0f}, {1024, 768, 2.0f}, {1280, 720, 1.0f}, {600, 600, 1.5f}};

TEST(DeviceInput, PositionsInCssPixelsLandWhereTheCanvasDrawsAtAnyPixelRatio) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(std::to_string(screen.css_w) + "x" + std::to_string(screen.css_h));
        // The canvas draws in device pixels; pointers come in CSS pixels.
        const CanvasScaler drawn =
            CanvasScaler::fit(static_cast<int>(static_cast<float>(screen.css_w) * screen.ratio),
                              static_cast<int>(static_cast<float>(screen.css_h) * screen.ratio));
        Frames f;
        f.input.set_window_size(screen.css_w, screen.css_h);
        for (const td::Vec2 ref :
             {td::Vec2{0, 0}, td::Vec2{640, 360}, td::Vec2{1280, 720}, td::Vec2{1040, 470}}) {
            // Where the canvas draws the reference point, in CSS pixels from the top left.
            const td::Vec2 device = drawn.to_window(ref);
            const float x = device.x / screen.ratio;
            const float y = static_cast<float>(screen.css_h) - device.y / screen.ratio;
            f.input.touch_begin(1, x, y);
            const InputState s = f.next();
            ASSERT_EQ(s.touch_count, 1);
            EXPECT_NEAR(s.touch(0).position.x, ref.x, 1.5f);
            EXPECT_NEAR(s.touch(0).position.y, ref.y, 1.5f);
            f.input.touch_end(1, x, y, false);
            f.next();
        }
    }
}

TEST(DeviceInput, ATapAtTheCentreOfAPageRectangleLandsInTheObjectsRectangle) {
    // The page's hook reports an object's reference rectangle in CSS pixels, y down; a test taps
    // its centre with the browser's touch events.
    const td::Rect objects[] = {{952, 456, 256, 80}, {0, 0, 40, 40}, {1240, 680, 40, 40}, {600, 300, 1, 1}};
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(std::to_string(screen.css_w) + "x" + std::to_string(screen.css_h));
        const CanvasScaler shown = CanvasScaler::fit(screen.css_w, screen.css_h);
        Frames f;
        f.input.set_window_size(screen.css_w, screen.css_h);
        for (const td::Rect& r : objects) {
            const td::Rect page = shown.to_window_top_down(r, static_cast<float>(screen.css_h));
            EXPECT_GE(page.y, -1e-3f);
            EXPECT_LE(page.y + page.height, static_cast<float>(screen.css_h) + 1e-3f);
            f.input.touch_begin(7, page.x + page.width / 2, page.y + page.height / 2);
            const InputState s = f.next();
            ASSERT_EQ(s.touch_count, 1);
            EXPECT_NEAR(s.touch(0).position.x, r.x + r.width / 2, 1e-2f);
            EXPECT_NEAR(s.touch(0).position.y, r.y + r.height / 2, 1e-2f);
            f.input.touch_end(7, 0, 0, false);
            f.next();
        }
    }
}

TEST(DeviceInput, AnUprightWindowTakesNoTouchesOrClicks) {
    // A phone held upright shows only the request to turn it.
    Frames f;
    f.input.set_window_size(390, 844);
    f.input.touch_begin(1, 200, 400);
    f.input.mouse_press(200, 400, 1);
    EXPECT_EQ(f.next().touch_count, 0);
    // Turned: the same touches count.
    f.input.set_window_size(844, 390);
    f.input.touch_begin(2, 400, 200);
    EXPECT_EQ(f.next().touch_count, 1);
}

TEST(DeviceInput, FocusLossAndTheBackKeyLastOneFrame) {
    Frames f;
    f.input.lose_focus();
    f.input.press_back();
    InputState s = f.next();
    EXPECT_TRUE(s.focus_lost);
    EXPECT_TRUE(s.back_key_down);
    s = f.next();
    EXPECT_FALSE(s.focus_lost);
    EXPECT_FALSE(s.back_key_down);
}

struct KeyCase {
    const char* dom;
    int key;    // td::Key, or -1 for none
    int steer;  // DeviceInput::Steer, or -1
    bool back;
};

TEST(DomKeys, BrowserKeyNamesAreTheGamesKeys) {
    using S = DeviceInput::Steer;
    const auto k = [](Key key) { return static_cast<int>(key); };
    const auto st = [](S s) { return static_cast<int>(s); };
    const KeyCase cases[] = {
        {"g", k(Key::G), -1, false},
        {"G", k(Key::G), -1, false},
        {"a", k(Key::A), st(S::Left), false},
        {"D", k(Key::D), st(S::Right), false},
        {"w", k(Key::W), st(S::Up), false},
        {"s", k(Key::S), st(S::Down), false},
        {"7", k(Key::Digit7), -1, false},
        {" ", k(Key::Space), -1, false},
        {"Enter", k(Key::Enter), -1, false},
        {"Escape", k(Key::Escape), -1, true},
        {"ArrowUp", k(Key::Up), st(S::Up), false},
        {"ArrowLeft", k(Key::Left), st(S::Left), false},
        {"PageDown", k(Key::PageDown), -1, false},
        {"F5", -1, -1, false},
        {"Shift", -1, -1, false},
        {"é", -1, -1, false},
        {"", -1, -1, false},
        {"BrowserBack", -1, -1, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string("key \"") + c.dom + "\"");
        const td::frontend::DomKey d = td::frontend::dom_key(c.dom);
        EXPECT_EQ(d.key ? static_cast<int>(*d.key) : -1, c.key);
        EXPECT_EQ(d.steer ? static_cast<int>(*d.steer) : -1, c.steer);
        EXPECT_EQ(d.back, c.back);
        // Keys the game does not take are left to the browser (F5 reloads, Tab moves focus...).
        EXPECT_EQ(d.taken(), c.key >= 0 || c.steer >= 0 || c.back);
    }
}

TEST(DomKeys, AHeldKeyRepeatingCountsOnceAndTheBackKeyOncePerPress) {
    Frames f;
    td::frontend::feed_dom_key(f.input, "Escape", true, false);
    td::frontend::feed_dom_key(f.input, "g", true, false);
    InputState s = f.next();
    EXPECT_TRUE(s.back_key_down);
    EXPECT_TRUE(s.keys_down & td::key_bit(Key::G));
    td::frontend::feed_dom_key(f.input, "Escape", true, true);
    td::frontend::feed_dom_key(f.input, "g", true, true);
    s = f.next();
    EXPECT_FALSE(s.back_key_down);
    EXPECT_FALSE(s.keys_down & td::key_bit(Key::G));
    EXPECT_TRUE(s.keys_held & td::key_bit(Key::G));
    td::frontend::feed_dom_key(f.input, "g", false, false);
    s = f.next();
    EXPECT_TRUE(s.keys_up & td::key_bit(Key::G));
    EXPECT_FALSE(s.keys_held & td::key_bit(Key::G));
}

TEST(DomKeys, ArrowsSteerTheVirtualFingerOnTheKnob) {
    Frames f;
    f.input.set_stick({200, 200}, 50);
    td::frontend::feed_dom_key(f.input, "ArrowRight", true, false);
    InputState s = f.next();
    const Touch* t = with_id(s, DeviceInput::kStickFinger);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, TouchPhase::Began);
    // Out over the keys' ramp, then held at the full push.
    for (int i = 0; i < DeviceInput::kRampFrames; ++i) s = f.next();
    t = with_id(s, DeviceInput::kStickFinger);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->position, (td::Vec2{250, 200}));
    EXPECT_FLOAT_EQ(s.axes[static_cast<std::size_t>(td::Axis::Horizontal)], 1.0f);
    td::frontend::feed_dom_key(f.input, "ArrowRight", false, false);
    for (int i = 0; i < DeviceInput::kReturnFrames; ++i) s = f.next();
    t = with_id(s, DeviceInput::kStickFinger);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase, TouchPhase::Ended);
}

}  // namespace
