// The canvas's reference screen against windows of other sizes, and where widgets are placed.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_classes.h"
#include "frontend/canvas_layout.h"

namespace {

// An engine with the widget classes; the layout reads nothing else.
std::unique_ptr<td::Engine> widget_engine() {
    // Each test calls this helper, so the registration is repeated within one process and has to
    // tolerate that.
    td::register_ui_classes();
    return std::make_unique<td::Engine>();
}

using td::frontend::CanvasLayout;
using td::frontend::CanvasScaler;
using td::frontend::UiKind;

// A window size in pixels, then the scale and the margins in window pixels that the fit should
// give.
struct ScaleCase {
    int width, height;
    float scale, offset_x, offset_y;
};

// The scale is the smaller of width / 1280 and height / 720, and the space left over is split
// evenly between two sides. For 1280x1024 that is min(1, 1.42) = 1 with (1024 - 720) / 2 = 152
// above and below; for 2560x720 it is (2560 - 1280) / 2 = 640 left and right.
TEST(CanvasScaler, FitsTheReferenceScreenAndMapsPointsBothWays) {
    const ScaleCase cases[] = {
        {1280, 720, 1.0f, 0, 0},    {640, 360, 0.5f, 0, 0},    {1920, 1080, 1.5f, 0, 0},
        {1280, 1024, 1.0f, 0, 152}, {2560, 720, 1.0f, 640, 0}, {320, 180, 0.25f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const CanvasScaler s = CanvasScaler::fit(c.width, c.height);
        EXPECT_FLOAT_EQ(s.scale, c.scale);
        EXPECT_FLOAT_EQ(s.offset_x, c.offset_x);
        EXPECT_FLOAT_EQ(s.offset_y, c.offset_y);
        const td::Vec2 p{300.0f, 500.0f};
        // Going there and back must cancel both scale and margin, otherwise a touch would land
        // beside the widget drawn under it. The tolerance allows for float rounding.
        const td::Vec2 back = s.to_reference(s.to_window(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
        // The reference screen's far corner lands inside the window.
        const td::Vec2 corner = s.to_window(td::Vec2{1280, 720});
        EXPECT_LE(corner.x, static_cast<float>(c.width) + 1e-3f);
        EXPECT_LE(corner.y, static_cast<float>(c.height) + 1e-3f);
    }
}

// A phone held upright would show the reference screen as a strip across its middle; those windows
// get the request to turn the phone instead, laid over the whole window in type a player can read.
TEST(CanvasScaler, UprightWindowsGetTheTurnRequestOverTheWholeWindow) {
    // A window counts as upright only when it is taller than wide, so the square 800x800 does not.
    const struct {
        int width, height;
        bool upright;
    } cases[] = {{390, 844, true},   {360, 800, true},    {720, 1280, true}, {844, 390, false},
                 {1280, 720, false}, {1920, 1080, false}, {800, 800, false}, {1024, 768, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const CanvasScaler s = CanvasScaler::fit(c.width, c.height);
        EXPECT_EQ(s.upright_window, c.upright);
        // Wide and square windows are checked for the flag alone, as the request is meant for
        // upright ones.
        if (!c.upright) continue;
        CanvasLayout layout;
        // The window size is passed along with the scaler because the request has to reach past
        // the reference screen. At 390x844 the scale is about 0.305, so the reference screen fills
        // only about 219 of the 844 rows.
        layout.build_turn_request("Turn", s, c.width, c.height);
        ASSERT_FALSE(layout.items().empty());
        // The first item is the backdrop, with the rest drawn over it. Its rectangle is in
        // reference units and extends beyond 1280x720 there; only after mapping does it match the
        // window.
        const td::Rect cover = s.to_window(layout.items().front().rect);
        EXPECT_NEAR(cover.x, 0.0f, 0.01f);
        EXPECT_NEAR(cover.y, 0.0f, 0.01f);
        EXPECT_NEAR(cover.width, static_cast<float>(c.width), 0.01f);
        EXPECT_NEAR(cover.height, static_cast<float>(c.height), 0.01f);
        int texts = 0;
        for (const auto& i : layout.items()) {
            // Items are compared in window pixels, since reference coordinates outside the
            // reference screen are legitimate here.
            const td::Rect r = s.to_window(i.rect);
            EXPECT_GE(r.x, -0.01f);
            EXPECT_GE(r.y, -0.01f);
            EXPECT_LE(r.max().x, static_cast<float>(c.width) + 0.01f);
            EXPECT_LE(r.max().y, static_cast<float>(c.height) + 0.01f);
            EXPECT_EQ(i.object, nullptr) << "no widget of the scene shows or takes a tap";
            if (i.kind != UiKind::Text) continue;
            ++texts;
            // The font size is in reference units and shrinks with the scale. At 360x800 the scale
            // is 0.28125, so 20 window pixels take a size of at least 20 / 0.28125, about 71.1.
            EXPECT_EQ(i.name, "Turn");
            // At least 20 window pixels tall, whatever the reference screen's scale.
            EXPECT_GE(static_cast<float>(i.font_size) * s.scale, 20.0f);
        }
        EXPECT_EQ(texts, 1);
    }
}

// Each test gets its own engine from SetUp, so objects and their names do not carry over. The
// world owns the objects; the references handed out by object() are valid only while that engine
// lives.
class CanvasLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override { engine = widget_engine(); }
    td::SceneObject& object(const char* name, td::SceneObject* parent = nullptr) {
        return engine->world().create_object(name, parent);
    }
    const td::frontend::UiItem* item_of(const CanvasLayout& layout, const td::SceneObject& o, UiKind kind) {
        for (const auto& i : layout.items())
            if (i.object == &o && i.kind == kind) return &i;
        return nullptr;
    }
    std::unique_ptr<td::Engine> engine;
};

// A widget with a RectTransform goes exactly where that says, and one without is given a place by
// the flow. The flowed flag on each item records which happened, and flowed_button_at relies on
// the difference: it answers for flowed buttons only.
TEST_F(CanvasLayoutTest, RectTransformsPlaceWidgetsAndTheFlowPlacesTheRest) {
    td::SceneObject& canvas = object("Canvas");
    td::SceneObject& placed = object("Placed", &canvas);
    placed.add_component<td::Image>().texture = "button";
    placed.add_component<td::Button>();
    auto& rt = placed.add_component<td::RectTransform>();
    // The position is the rectangle's min corner, not its centre, so the item should come out as
    // 100, 200, 160, 60.
    rt.position = {100, 200};
    rt.size = {160, 60};
    td::SceneObject& a = object("A", &canvas);
    a.add_component<td::Image>().texture = "button";
    a.add_component<td::Button>();
    td::SceneObject& b = object("B", &canvas);
    b.add_component<td::Image>().texture = "button";
    b.add_component<td::Button>();
    td::SceneObject& hidden = object("Hidden", &canvas);
    hidden.add_component<td::Image>();
    // Having a RectTransform keeps this widget out of the flow even though its size is zero, so it
    // yields no image item at all.
    hidden.add_component<td::RectTransform>();  // zero size: covers nothing

    CanvasLayout layout;
    layout.build(engine->world(), {});
    // These pointers refer to items held by the layout, so it must not be rebuilt while they are
    // in use.
    std::vector<const td::frontend::UiItem*> images;
    for (const auto& i : layout.items())
        if (i.kind == UiKind::Image) images.push_back(&i);
    // Placed, A and B remain, in the order they were created; the indexes below depend on that
    // order.
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0]->object, &placed);
    EXPECT_EQ(images[0]->rect, (td::Rect{100, 200, 160, 60}));
    EXPECT_FALSE(images[0]->flowed);
    // Flowed buttons get cells of their own on the screen, which the window can hit-test.
    EXPECT_TRUE(images[1]->flowed);
    EXPECT_TRUE(images[2]->flowed);
    // Both buttons have the same parent and no position of their own, so without separate cells
    // they would cover each other and a tap would be ambiguous.
    EXPECT_FALSE(images[1]->rect.overlaps(images[2]->rect));
    EXPECT_EQ(layout.flowed_button_at(images[2]->rect.center())->object, &b);
    EXPECT_EQ(layout.flowed_button_at(images[0]->rect.center()), nullptr);  // the engine handles that one
}

// None of these objects has a RectTransform, so the flow places them all. Title and Resume are
// children of the panel and each take a slot in its stack; Caption is a child of Resume and takes
// none.
TEST_F(CanvasLayoutTest, APanelStacksItsLabelsAndButtonsInsideIt) {
    td::SceneObject& panel = object("Panel");
    panel.add_component<td::Image>().texture = "panel";
    td::SceneObject& title = object("Title", &panel);
    title.add_component<td::Text>().text = "PAUSED";
    td::SceneObject& resume = object("Resume", &panel);
    resume.add_component<td::Image>().texture = "button";
    resume.add_component<td::Button>();
    td::SceneObject& caption = object("Caption", &resume);
    caption.add_component<td::Text>().text = "Resume";

    CanvasLayout layout;
    layout.build(engine->world(), {});
    // Calling at(0) throws on an empty layout, and the size check that follows guards the plain
    // indexing of the other three items. Items come parent first: panel, title, button, caption.
    const td::Rect panel_rect = layout.items().at(0).rect;
    ASSERT_EQ(layout.items().size(), 4u);
    const auto& title_item = layout.items()[1];
    const auto& resume_item = layout.items()[2];
    const auto& caption_item = layout.items()[3];
    EXPECT_EQ(title_item.name, "PAUSED");
    for (const auto* i : {&title_item, &resume_item}) {
        EXPECT_GE(i->rect.x, panel_rect.x);
        EXPECT_LE(i->rect.max().x, panel_rect.max().x);
        EXPECT_GE(i->rect.y, panel_rect.y);
        EXPECT_LE(i->rect.max().y, panel_rect.max().y);
    }
    // y grows upwards on the canvas, so the larger y is the higher place.
    EXPECT_GT(title_item.rect.y, resume_item.rect.y);  // the first child is on top
    EXPECT_EQ(caption_item.rect, resume_item.rect);    // a caption overlays its button
}

}  // namespace

namespace {

// The object's ordinary transform is applied on top of its RectTransform. The offset (5, -20)
// moves the corner from (100, 100) to (105, 80), while the 30 degree turn is carried in the item's
// angle and leaves the rectangle itself unturned at 80 by 10.
TEST(CanvasLayoutTransforms, APictureTurnedOrMovedByItsTransformIsDrawnSo) {
    // This reopened unnamed namespace is the same one as above within this source file, so the
    // helper is still visible.
    auto engine = widget_engine();
    td::SceneObject& needle = engine->world().create_object("Needle");
    needle.add_component<td::Image>().texture = "needle";
    auto& rt = needle.add_component<td::RectTransform>();
    rt.position = {100, 100};
    rt.size = {80, 10};
    needle.transform().set_local_euler_angles({0, 0, 30});
    needle.transform().set_local_position({5, -20, 0});
    td::frontend::CanvasLayout layout;
    layout.build(engine->world(), {});
    ASSERT_EQ(layout.items().size(), 1u);
    EXPECT_NEAR(layout.items()[0].angle, 30.0f, 1e-3);
    EXPECT_EQ(layout.items()[0].rect, (td::Rect{105, 80, 80, 10}));
}

}  // namespace
