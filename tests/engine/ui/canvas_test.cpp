// The canvas: its back-to-front order, what a finger touches (the topmost raycast target, so a cover
// blocks the button under it and a label does not), which button takes the press among nested ones,
// and a scroll view that takes a finger from the button it came down on once it drags, with a drag
// event on every move.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "receiver.h"
#include "tests/support/alloc_counter.h"

namespace td::test {

// Logs the horizontal position of the scroll view on its object at each drag event.
class DragProbe : public GameComponent {
  public:
    std::vector<std::string> log;

    // The names given here are the operation strings that the scroll view's bindings use to find
    // these methods.
    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.template op<&DragProbe::began>("began");
        c.template op<&DragProbe::moved>("moved");
        c.template op<&DragProbe::ended>("ended");
    }
    void began() { note("began"); }
    void moved() { note("moved"); }
    void ended() { note("ended"); }

  private:
    // The position is read at the moment of the event, which is how the tests tell whether the
    // content had already moved. The ScrollView is used without a check, so the probe must sit on
    // an object that has one.
    void note(const char* what) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s %.3f", what,
                      get_component<ScrollView>()->horizontal_normalized_position);
        log.emplace_back(buf);
    }
};

namespace {

using Calls = std::vector<std::string>;
constexpr float kDt = 1.0f / 60;

// The fixture feeds scripted touches through the Input system to the Canvas system and reads the
// outcome from one receiver on an object named Log. Each button made here binds its down, up and
// click events to that receiver with a text naming the event and the button, so the order of the
// log is the order of events.
class CanvasTest : public ::testing::Test {
  public:  // the case tables build their scenes through these
    void SetUp() override {
        register_ui_test_classes();
        ClassRegistry::global().add<DragProbe>("DragProbe");
        // Input owns the scripted source; script is a borrowed pointer to it and is good while
        // that source stays installed.
        script = engine.add_system<Input>(std::make_unique<ScriptedInput>()).source_as<ScriptedInput>();
        canvas = &engine.add_system<Canvas>();
        reset();
    }
    // Clearing the scene removes the old Log object too, so it is made anew and the pointer
    // renewed. It must exist before a button resolves its bindings to it.
    void reset() {
        world().clear_scene();
        log = &world().create_object("Log").add_component<UiReceiver>();
    }
    World& world() { return engine.world(); }

    SceneObject& widget(const char* name, Rect r, SceneObject* parent = nullptr) {
        SceneObject& o = world().create_object(name, parent);
        o.add_component<RectTransform>().set_rect(r);
        return o;
    }
    // The raycast flag decides whether the picture stops a finger or lets it through to what lies
    // behind.
    Image& image(SceneObject& o, bool raycast = true) {
        auto& i = o.add_component<Image>();
        i.raycast_target = raycast;
        return i;
    }
    // Logs "down NAME", "up NAME" and "NAME" (the click).
    Button& button(SceneObject& o) {
        auto& b = o.add_component<Button>();
        const std::string n = o.name();
        b.add_binding(ButtonEvent::PointerDown, "Log", "UiReceiver", "take_string", "string:down " + n);
        b.add_binding(ButtonEvent::PointerUp, "Log", "UiReceiver", "take_string", "string:up " + n);
        b.add_binding(ButtonEvent::Click, "Log", "UiReceiver", "take_string", "string:" + n);
        return b;
    }
    // The image gives the button a picture that catches the finger; the object's name becomes the
    // text in the log.
    SceneObject& image_button(const char* name, Rect r, SceneObject* parent = nullptr) {
        SceneObject& o = widget(name, r, parent);
        image(o);
        button(o);
        return o;
    }
    void tap(Vec2 p) {
        engine.frame(kDt);  // newcomers join the walks
        script->tap(p);
        // Three frames let the queued tap play out, down and up, before the log is read.
        engine.run_frames(3, kDt);
    }
    // The calls logged since the last look, without the "string:" of each.
    Calls taken() {
        Calls out;
        // The prefix "string:" has seven characters. Each entry must come from take_string, since
        // substr throws on a shorter one such as "hit".
        for (auto& c : log->calls) out.push_back(c.substr(7));
        log->calls.clear();
        return out;
    }
    // What one complete tap logs: down, then up, then the click.
    static Calls clicked(const std::string& n) { return {"down " + n, "up " + n, n}; }

    Engine engine;
    ScriptedInput* script = nullptr;
    Canvas* canvas = nullptr;
    UiReceiver* log = nullptr;
};

TEST_F(CanvasTest, TheListGoesBackToFrontAndLeavesOutHiddenAndZeroAreaSubtrees) {
    SceneObject& a = world().create_object("A");
    world().create_object("A1", &a);
    SceneObject& a2 = world().create_object("A2", &a);
    world().create_object("A2a", &a2);
    SceneObject& hidden = world().create_object("Hidden");
    world().create_object("Under", &hidden);
    hidden.set_active(false);
    // Width 0 makes the picture's area zero, so Flat is left out together with its child. Holder
    // has no area either but shows no picture, so it stays and its child is listed.
    SceneObject& flat = widget("Flat", {10, 10, 0, 50});  // a picture without area covers nothing
    image(flat);
    world().create_object("UnderFlat", &flat);
    SceneObject& holder = widget("Holder", {10, 10, 0, 0});  // no widget: only a container
    world().create_object("H1", &holder);

    std::vector<CanvasEntry> order;
    list_canvas(world(), order);
    std::vector<std::string> listed;
    for (const auto& e : order) listed.push_back(e.object->name() + ":" + std::to_string(e.depth));
    EXPECT_EQ(listed,
              (std::vector<std::string>{"Log:0", "A:0", "A1:1", "A2:1", "A2a:2", "Holder:0", "H1:1"}));
}

// One arrangement around the button Back. The function gets the fixture passed in and builds
// through its public helpers, after Back exists.
struct BlockCase {
    const char* what;
    std::function<void(CanvasTest&, SceneObject& back)> add;
    Calls expected;  // for a tap on the middle of Back
};

TEST_F(CanvasTest, TheTopmostRaycastTargetTakesTheTapAndNothingBeneathIt) {
    // Covers x from 50 to 150, so it holds the first tap at (100, 50) and misses the second at
    // (180, 50), while Back, 200 wide, holds both.
    const Rect over{50, 0, 100, 100};
    const BlockCase cases[] = {
        {"nothing in front", [](CanvasTest&, SceneObject&) {}, clicked("Back")},
        {"an image in front", [&](CanvasTest& t, SceneObject&) { t.image(t.widget("Cover", over)); }, {}},
        {"an image in front that lets fingers through",
         [&](CanvasTest& t, SceneObject&) { t.image(t.widget("Cover", over), false); }, clicked("Back")},
        {"an image in front on an inactive object",
         [&](CanvasTest& t, SceneObject&) {
             SceneObject& c = t.widget("Cover", over);
             t.image(c);
             c.set_active(false);
         },
         clicked("Back")},
        {"an image in front, disabled",
         [&](CanvasTest& t, SceneObject&) { t.image(t.widget("Cover", over)).set_enabled(false); },
         clicked("Back")},
        {"an image in front inside an inactive panel",
         [&](CanvasTest& t, SceneObject&) {
             SceneObject& panel = t.world().create_object("Panel");
             t.image(t.widget("Cover", over, &panel));
             // The cover itself stays active and enabled; its inactive parent is enough to take it
             // out of the finger's way.
             panel.set_active(false);
         },
         clicked("Back")},
        {"an image in front scaled to nothing",
         [&](CanvasTest& t, SceneObject&) {
             t.image(t.widget("Cover", over));
             // The rectangle keeps its size, but a scale of zero leaves it no area on screen.
             t.world().find_path("Cover")->get_component<RectTransform>()->scale = {0, 0, 1};
         },
         clicked("Back")},
        {"a label in front",
         [&](CanvasTest& t, SceneObject&) { t.widget("Caption", over).add_component<Text>().text = "Hi"; },
         clicked("Back")},
        {"a label in front set to catch fingers",
         [&](CanvasTest& t, SceneObject&) {
             // A label lets fingers through unless told otherwise, so the flag has to be set for
             // it to block. A slider is the reverse and blocks by default.
             t.widget("Caption", over).add_component<Text>().raycast_target = true;
         },
         {}},
        {"an image behind it",
         [&](CanvasTest& t, SceneObject& back) {
             SceneObject& panel = t.widget("Panel", {0, 0, 400, 400});
             t.image(panel);
             // Back was created before Panel and would lie behind it as a sibling; as its child it
             // comes later in the list and takes the tap.
             back.set_parent(&panel);  // the panel is drawn first, its child on top
         },
         clicked("Back")},
        {"another button in front", [&](CanvasTest& t, SceneObject&) { t.image_button("Front", over); },
         clicked("Front")},
        {"a button without an image in front (its plate)",
         [&](CanvasTest& t, SceneObject&) { t.button(t.widget("Plate", over)); }, clicked("Plate")},
        {"a slider in front",
         [&](CanvasTest& t, SceneObject&) { t.widget("Volume", over).add_component<Slider>(); },
         {}},
        {"a slider in front that lets fingers through",
         [&](CanvasTest& t, SceneObject&) {
             t.widget("Volume", over).add_component<Slider>().raycast_target = false;
         },
         clicked("Back")},
        {"a picture on the button itself (a child)",
         [&](CanvasTest& t, SceneObject& back) { t.image(t.widget("Icon", over, &back)); }, clicked("Back")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        SceneObject& back = image_button("Back", {0, 0, 200, 100});
        // The row's change comes after Back is made, so a new top-level object follows Back in
        // scene order and lies in front of it.
        c.add(*this, back);
        tap({100, 50});
        EXPECT_EQ(taken(), c.expected);
        tap({180, 50});  // beside what lies in front: the button is still there
        EXPECT_EQ(taken(), clicked("Back"));
    }
}

TEST_F(CanvasTest, ThePressGoesToTheNearestButtonOnTheTouchedObjectOrAboveIt) {
    struct Case {
        const char* what;
        std::function<void(Button& inner)> change;
        Calls expected;
    };
    // Being disabled or taking no touch input hands the press on to the outer button. Not being
    // interactable does not: the inner button still claims the finger, and nothing is logged.
    const Case cases[] = {
        {"the inner button", [](Button&) {}, clicked("Inner")},
        {"a disabled inner button is passed over", [](Button& b) { b.set_enabled(false); }, clicked("Outer")},
        {"so is one that takes no fingers", [](Button& b) { b.touch_input = false; }, clicked("Outer")},
        {"a non-interactable inner button keeps the press and does nothing",
         [](Button& b) { b.interactable = false; },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        SceneObject& outer = image_button("Outer", {0, 0, 400, 200});
        SceneObject& inner = image_button("Inner", {100, 50, 200, 100}, &outer);
        // The icon has no button of its own, so a touch on it has to search upwards: Inner first,
        // then Outer.
        image(widget("Icon", {150, 75, 50, 50}, &inner));
        c.change(*inner.get_component<Button>());
        tap({170, 95});  // on the icon
        EXPECT_EQ(taken(), c.expected);
        // (20, 20) lies on Outer alone, which shows that the change to Inner left Outer working.
        tap({20, 20});
        EXPECT_EQ(taken(), clicked("Outer"));
    }
}

TEST_F(CanvasTest, TwoFingersComingDownTogetherPressTheirOwnButtons) {
    image_button("Left", {0, 0, 100, 100});
    image_button("Right", {200, 0, 100, 100});
    engine.frame(kDt);
    script->touch_begin(0, {50, 50});
    script->touch_begin(1, {250, 50});
    // Both touches arrive in the same frame, so one pass must serve two fingers and keep each with
    // its own button.
    engine.frame(kDt);
    EXPECT_EQ(taken(), (Calls{"down Left", "down Right"}));
    script->touch_end(0);
    script->touch_end(1);
    engine.run_frames(2, kDt);
    // On lifting together, one finger's up and click are finished before the other's begin.
    EXPECT_EQ(taken(), (Calls{"up Left", "Left", "up Right", "Right"}));
}

TEST_F(CanvasTest, AButtonPressedThroughTheCanvasAllocatesNothing) {
    SceneObject& b = widget("Quiet", {0, 0, 100, 100});
    image(b);
    auto& other = world().create_object("Other").add_component<OtherReceiver>();
    // This button is bound to a counter instead of the string log, whose growing vector would
    // itself allocate.
    b.add_component<Button>().add_binding(ButtonEvent::Click, "Other", "OtherReceiver", "hit");
    for (int i = 0; i < 3; ++i) image(widget("Decor", {500, 500, 10, 10}));
    tap({50, 50});  // warms the canvas list and the input queue up
    // The tap is queued before the counter starts, so that only the work of the frames is
    // measured.
    script->tap({50, 50});
    AllocationCounter counter;
    engine.run_frames(3, kDt);
    EXPECT_EQ(counter.allocations(), 0);
    // One hit from the warming tap and one from the counted tap.
    EXPECT_EQ(other.hits, 2);
}

class CanvasDragTest : public CanvasTest {
  protected:
    // A view 1000 px wide over 3000 px of content (2000 px of travel) at the middle, a card on it.
    void build() {
        SceneObject& o = widget("View", {0, 0, 1000, 200});
        view = &o.add_component<ScrollView>();
        // Vertical travel, inertia and elasticity are switched off so that the position follows
        // from the finger alone: with 2000 px of travel, 20 px of drag changes it by 0.01.
        view->vertical = false;
        view->inertia = false;
        view->elasticity = 0.0f;
        view->content_size = {3000, 200};
        view->viewport_size = {1000, 200};
        probe = &o.add_component<DragProbe>();
        view->add_binding(ScrollEvent::BeginDrag, "View", "DragProbe", "began");
        view->add_binding(ScrollEvent::Drag, "View", "DragProbe", "moved");
        view->add_binding(ScrollEvent::EndDrag, "View", "DragProbe", "ended");
        view->set_horizontal_position(0.5f);
        // The card is a child of the view, so a finger on it can belong to the card's button or to
        // the view above it. It covers x from 100 to 300.
        image_button("Card", {100, 50, 200, 100}, &o);
        engine.frame(kDt);
    }
    // Each move gets a frame of its own, so each one reaches the view as a separate step instead
    // of merging with the next.
    void finger(Vec2 from, std::initializer_list<Vec2> moves) {
        script->touch_begin(0, from);
        engine.frame(kDt);
        for (Vec2 p : moves) {
            script->touch_move(0, p);
            engine.frame(kDt);
        }
        script->touch_end(0);
        engine.run_frames(2, kDt);
    }
    float pos() const { return view->horizontal_normalized_position; }
    ScrollView* view = nullptr;
    DragProbe* probe = nullptr;
};

TEST_F(CanvasDragTest, AFingerOnACardTapsItUntilItMovesPastTheThresholdAndThenDragsInstead) {
    build();
    // The distances below are chosen around a threshold of 10, so a different default stops the
    // test here.
    ASSERT_FLOAT_EQ(view->drag_threshold, 10.0f);
    finger({150, 100}, {});
    EXPECT_EQ(taken(), clicked("Card"));
    // The last point is 8 px across and 6 px down from the start, a distance of exactly 10. The
    // threshold must be exceeded, so this stays a tap.
    finger({150, 100}, {{156, 100}, {158, 106}});  // 10 px from where it came down: still a tap
    EXPECT_EQ(taken(), clicked("Card"));
    EXPECT_TRUE(probe->log.empty());
    EXPECT_FLOAT_EQ(pos(), 0.5f);

    // Past the threshold the view takes the finger: the card lets go without a click, and the
    // content catches up with the finger. Each move sends a drag event before the content follows.
    script->touch_begin(0, {150, 100});
    engine.frame(kDt);
    EXPECT_EQ(taken(), Calls{"down Card"});
    script->touch_move(0, {170, 100});
    engine.frame(kDt);
    // The card gets its up as soon as the view takes over, while the finger is still on the
    // screen, and no click follows.
    EXPECT_EQ(taken(), Calls{"up Card"});
    EXPECT_TRUE(view->dragging());
    script->touch_move(0, {190, 100});
    engine.frame(kDt);
    script->touch_end(0);
    engine.run_frames(2, kDt);
    EXPECT_TRUE(taken().empty());
    // The 20 px move starts the drag and reports 0.500 before the content shifts by 20 / 2000 to
    // 0.490. The second move reports that value and shifts to 0.480, which the end event sees.
    EXPECT_EQ(probe->log,
              (std::vector<std::string>{"began 0.500", "moved 0.500", "moved 0.490", "ended 0.480"}));
    EXPECT_FALSE(view->dragging());
}

// A screen can report a finger's last move with its lift: down at one point, up at another.
class DownThenUpElsewhere : public InputSource {
  public:
    DownThenUpElsewhere(Vec2 down, Vec2 up) : down_(down), up_(up) {}
    // The source gives one touch in each of its first two frames, Began at the first point and
    // Ended at the second, and adds no touch after that. It needs neither the previous state nor
    // the last parameter.
    void fill(InputState& next, const InputState&, std::uint64_t) override {
        if (step_ > 1) return;
        Touch t;
        t.position = step_ == 0 ? down_ : up_;
        // The whole distance travelled arrives as the delta of the lift, with no Moved phase
        // before it.
        t.delta = step_ == 0 ? Vec2{} : up_ - down_;
        t.phase = step_ == 0 ? TouchPhase::Began : TouchPhase::Ended;
        next.add_touch(t);
        ++step_;
    }

  private:
    Vec2 down_, up_;
    int step_ = 0;
};

TEST_F(CanvasDragTest, ALiftThatCarriesTheFingerPastTheThresholdDragsAndDoesNotClick) {
    build();
    // Input takes over this source in place of the scripted one, so touches queued through script
    // play no part in this test.
    engine.system<Input>()->set_source(std::make_unique<DownThenUpElsewhere>(Vec2{150, 100}, Vec2{190, 100}));
    engine.run_frames(3, kDt);
    EXPECT_EQ(taken(), (Calls{"down Card", "up Card"}));
    // The lift lies 40 px from the start, past the threshold. The single move is reported at 0.500
    // and still applied, 40 / 2000 = 0.02, before the end event reads 0.480.
    EXPECT_EQ(probe->log, (std::vector<std::string>{"began 0.500", "moved 0.500", "ended 0.480"}));
}

TEST_F(CanvasDragTest, BetweenTheCardsTheViewDragsAndOutsideItNothingDoes) {
    build();
    finger({600, 100}, {{620, 100}, {660, 100}});
    EXPECT_TRUE(taken().empty());
    // x = 600 is inside the view but beyond the card. In all the finger travels 60 px, so the
    // position falls by 0.03 to 0.470.
    EXPECT_EQ(probe->log,
              (std::vector<std::string>{"began 0.500", "moved 0.500", "moved 0.490", "ended 0.470"}));
    probe->log.clear();
    // This finger starts right of the view's edge at 1000, so no drag begins and the position
    // keeps its value.
    finger({1100, 100}, {{1200, 100}});
    EXPECT_TRUE(probe->log.empty());
    EXPECT_FLOAT_EQ(pos(), 0.47f);

    // A picture in front of the view stops it like any other target.
    image(widget("Banner", {500, 0, 300, 200}));
    engine.frame(kDt);
    finger({600, 100}, {{700, 100}});
    EXPECT_TRUE(probe->log.empty());
}

TEST_F(CanvasDragTest, DrivenHeadlessTheViewSendsTheSameEventsAndNoEndWithoutADrag) {
    build();
    // With no drag under way, ending one must send no event.
    view->end_drag();
    EXPECT_TRUE(probe->log.empty());
    // The view is driven by direct calls, without touches or frames. The points are finger
    // positions, so 500 to 520 to 540 gives the same two 20 px steps as the finger test.
    view->begin_drag({500, 100});
    view->drag({520, 100});
    view->drag({540, 100});
    view->end_drag();
    EXPECT_EQ(probe->log,
              (std::vector<std::string>{"began 0.500", "moved 0.500", "moved 0.490", "ended 0.480"}));
}

TEST_F(CanvasDragTest, ABadDragBindingIsReportedWithTheViewsPathAndEvent) {
    build();
    // The setup already bound one good operation to this event, so the bad one has index 1.
    view->add_binding(ScrollEvent::EndDrag, "View", "DragProbe", "vanish");
    try {
        // Resolving is called directly, so the error comes without a drag having to reach the end
        // event first.
        view->resolve_bindings();
        ADD_FAILURE() << "no error";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "View: ScrollView on_end_drag binding 1: DragProbe has no operation 'vanish'"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace td::test
