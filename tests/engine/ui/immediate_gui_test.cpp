// Immediate drawing: the list a frame's on_gui hooks record, rotations about pivots (nested too), text
// kept past the caller's buffer, and no allocation once a steady frame's storage has grown.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/reflection.h"
#include "engine/math/format.h"
#include "engine/ui/immediate_gui.h"
#include "receiver.h"
#include "tests/support/alloc_counter.h"

namespace td::test {
namespace {

// Runs a component that draws from on_gui, and direct calls on the drawing system, then checks the
// recorded list against values worked out by hand. Dial records face, needle and label in that
// order, with any extra draws behind them, so tests can address the first three entries by index.
// A test sets Dial's public fields, runs a frame and only then reads the list, which holds the
// latest frame alone.
constexpr float kDt = 1.0f / 60;

// A speedometer-like component: a face, a needle turned about the dial's centre, a score label.
class Dial : public GameComponent {
  public:
    float angle = 0.0f;
    int score = 0;
    int extra_draws = 0;
    std::string face = "dial_face";

    // Interned once at load, so drawing passes a ready id instead of a string each frame.
    void on_load() override { needle_ = NameId::intern("needle"); }
    void on_gui() override {
        ImmediateGui& gui = engine().require_system<ImmediateGui>();
        gui.draw_texture(Rect{10, 10, 100, 100}, std::string_view(face), Color{1, 1, 1, 0.5f});
        // The pivot is the middle of the face: 10 + 100 / 2 = 60 on both axes.
        gui.push_rotation(angle, {60, 60});
        gui.draw_texture(Rect{58, 60, 4, 40}, needle_);
        gui.pop_rotation();
        char buf[16];
        format_pattern_to(buf, sizeof buf, score, "000");
        gui.draw_label(Rect{10, 115, 100, 20}, buf, Color::black());
        std::memset(buf, 'x', sizeof buf);  // the list must hold its own copy
        // Extra draws come after the label, so entries 0 to 2 keep their meaning whatever the
        // count.
        for (int i = 0; i < extra_draws; ++i) gui.draw_texture(Rect{0, 0, 1, 1}, needle_);
    }

  private:
    NameId needle_;
};

class ImmediateGuiTest : public ::testing::Test {
  protected:
    // This runs before each test while the registry is global, so the same class names are
    // registered repeatedly within one process.
    void SetUp() override {
        register_ui_test_classes();
        ClassRegistry::global().add<Dial>("TestDial");
        gui = &engine.add_system<ImmediateGui>();
        dial = &engine.world().create_object("Dial").add_component<Dial>();
    }
    Engine engine;
    ImmediateGui* gui = nullptr;
    Dial* dial = nullptr;
};

void expect_near(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST_F(ImmediateGuiTest, AFrameRecordsItsDrawsInOrderWithRotations) {
    dial->angle = 90;
    dial->score = 7;
    engine.frame(kDt);
    const auto& list = gui->draw_list();
    ASSERT_EQ(list.size(), 3u);

    EXPECT_EQ(list[0].kind, DrawKind::Texture);
    EXPECT_EQ(list[0].texture, "dial_face");
    EXPECT_EQ(list[0].color, (Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(list[0].rotation, 0.0f);
    EXPECT_TRUE(list[0].transform.is_identity());

    EXPECT_EQ(list[1].texture, "needle");
    EXPECT_EQ(list[1].rotation, 90.0f);
    Vec2 c[4];
    // Corners start at the rect's origin and go round by x first: (58, 60), (62, 60), (62, 100),
    // (58, 100). A quarter turn maps an offset (dx, dy) from the pivot to (-dy, dx), so (62, 100),
    // offset (2, 40), lands on (20, 62).
    list[1].corners(c);
    // A quarter turn counter-clockwise about (60, 60): the needle pointing up now points left.
    expect_near(c[0], {60, 58});
    expect_near(c[1], {60, 62});
    expect_near(c[2], {20, 62});
    expect_near(c[3], {20, 58});

    EXPECT_EQ(list[2].kind, DrawKind::Label);
    EXPECT_EQ(list[2].text, "007");
    EXPECT_EQ(list[2].color, Color::black());
    EXPECT_EQ(list[2].rotation, 0.0f);  // after the pop
    EXPECT_EQ(gui->rotation_depth(), 0);
}

TEST_F(ImmediateGuiTest, EachFrameStartsAnEmptyListAndTheLastOneIsKept) {
    dial->score = 1;
    engine.frame(kDt);
    dial->score = 2;
    dial->extra_draws = 2;
    engine.frame(kDt);
    // Three regular draws plus two extra; a list that kept the first frame's entries would hold
    // eight.
    ASSERT_EQ(gui->draw_list().size(), 5u);
    EXPECT_EQ(gui->draw_list()[2].text, "002");
    // With nothing drawing, the frame must still empty the list.
    dial->set_enabled(false);
    engine.frame(kDt);
    EXPECT_TRUE(gui->draw_list().empty());
}

TEST_F(ImmediateGuiTest, NestedRotationsComposeAboutScreenPivots) {
    gui->clear();
    gui->push_rotation(90, {0, 0});
    // The later push applies after the earlier one, its pivot unturned. The opposite order would
    // send (1, 0) to (10, -9) and then (9, 10), so the check below tells the two apart.
    gui->push_rotation(90, {10, 0});
    gui->draw_texture(Rect{0, 0, 1, 1}, std::string_view("dot"));
    gui->pop_rotation();
    gui->draw_texture(Rect{0, 0, 1, 1}, std::string_view("dot"));
    gui->pop_rotation();
    const auto& list = gui->draw_list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].rotation, 180.0f);
    EXPECT_EQ(list[1].rotation, 90.0f);
    // (1, 0) turns about the origin to (0, 1), then about (10, 0) to (9, -10).
    expect_near(list[0].transform.apply({1, 0}), {9, -10});
    expect_near(list[1].transform.apply({1, 0}), {0, 1});
    EXPECT_THROW(gui->pop_rotation(), std::logic_error);
    // The failed pop must leave the depth at zero, or this loop would not fit exactly up to the
    // limit.
    for (int i = 0; i < ImmediateGui::kMaxRotationDepth; ++i) gui->push_rotation(1, {});
    EXPECT_THROW(gui->push_rotation(1, {}), std::logic_error);
    // Clearing also drops rotations that were never popped.
    gui->clear();
    EXPECT_EQ(gui->rotation_depth(), 0);
}

TEST_F(ImmediateGuiTest, LongTextsGetStorageOfTheirOwnAndStayIntact) {
    ImmediateGui small(4, 16);
    const std::string long_text(100, 'a');
    small.draw_label(Rect{}, "first");
    small.draw_label(Rect{}, long_text);
    // After the 5 characters of "first", these 16 cannot share its 16-character block, though they
    // fill a fresh one exactly.
    small.draw_label(Rect{}, "0123456789abcdef");  // exactly one block
    small.draw_texture(Rect{}, std::string_view("tex"));
    const auto& list = small.draw_list();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].text, "first");
    EXPECT_EQ(list[1].text, long_text);
    EXPECT_EQ(list[2].text, "0123456789abcdef");
    EXPECT_EQ(list[3].texture, "tex");
}

TEST_F(ImmediateGuiTest, ASteadyFrameOfDrawingAllocatesNothing) {
    dial->extra_draws = 300;               // more than the list reserved at first
    dial->face = std::string(10000, 'f');  // more than a text block
    // Warm-up frames let the list and text storage reach full size before counting begins.
    for (int i = 0; i < 3; ++i) {
        dial->angle = static_cast<float>(i);
        engine.frame(kDt);
    }
    AllocationCounter counter;
    for (int i = 0; i < 10; ++i) {
        dial->angle += 3.0f;
        // Changing the score makes each frame format and store a new text; the last is 100 + 9.
        dial->score = 100 + i;
        engine.frame(kDt);
    }
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(gui->draw_list().size(), 303u);
    EXPECT_EQ(gui->draw_list()[2].text, "109");
}

}  // namespace
}  // namespace td::test
