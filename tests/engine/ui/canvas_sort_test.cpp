// Canvases sorted among each other: by CanvasSort::sort_order and then scene order, depth first
// inside each, hidden ones left out; the hit test follows the same order, so a canvas sorted in front
// takes the finger over one sorted behind; a CanvasSort below the top is refused; listing a steady
// world allocates nothing.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_classes.h"
#include "tests/support/alloc_counter.h"

namespace td::test {
namespace {

class CanvasSortTest : public ::testing::Test {
  protected:
    void SetUp() override { register_ui_classes(); }

    SceneObject& make(const char* name, SceneObject* parent = nullptr) {
        return engine.world().create_object(name, parent);
    }
    void sort(SceneObject& root, int order) { root.add_component<CanvasSort>().sort_order = order; }

    // "Name@depth" for each entry, back to front.
    std::vector<std::string> listed() {
        list_canvas(engine.world(), order);
        std::vector<std::string> out;
        for (const CanvasEntry& e : order) out.push_back(e.object->name() + "@" + std::to_string(e.depth));
        return out;
    }

    Engine engine;
    std::vector<CanvasEntry> order;
};

TEST_F(CanvasSortTest, CanvasesGoBySortOrderThenBySceneOrder) {
    struct Case {
        const char* what;
        int a, b, c;  // sort orders of the three top-level objects A, B, C (scene order)
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"all default: scene order", 0, 0, 0, {"A@0", "A1@1", "A2@2", "B@0", "B1@1", "C@0"}},
        {"a later canvas sorted below", 0, -1, 0, {"B@0", "B1@1", "A@0", "A1@1", "A2@2", "C@0"}},
        {"an earlier canvas sorted above", 2, 0, 1, {"B@0", "B1@1", "C@0", "A@0", "A1@1", "A2@2"}},
        {"equal sort orders keep scene order", 1, 1, 0, {"C@0", "A@0", "A1@1", "A2@2", "B@0", "B1@1"}},
        {"the extremes",
         std::numeric_limits<int>::max(),
         std::numeric_limits<int>::min(),
         0,
         {"B@0", "B1@1", "C@0", "A@0", "A1@1", "A2@2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.world().clear_scene();
        SceneObject& a = make("A");
        make("A2", &make("A1", &a));
        SceneObject& b = make("B");
        make("B1", &b);
        SceneObject& last = make("C");
        sort(a, c.a);
        sort(b, c.b);
        if (c.c != 0) sort(last, c.c);  // without a CanvasSort a canvas sorts as 0
        EXPECT_EQ(listed(), c.expected);
    }
}

TEST_F(CanvasSortTest, AHiddenCanvasIsLeftOutWithEverythingInIt) {
    SceneObject& a = make("A");
    sort(a, 5);
    make("A1", &a);
    make("B");
    a.set_active(false);
    EXPECT_EQ(listed(), (std::vector<std::string>{"B@0"}));
}

TEST_F(CanvasSortTest, ACanvasSortedInFrontTakesTheFingerOverOneBehindIt) {
    // A HUD button first in scene order, a panel after it: sorted, the panel's picture comes later
    // in the list and so is on top wherever the two overlap, whichever comes first in the scene.
    for (bool hud_first : {true, false}) {
        SCOPED_TRACE(hud_first ? "HUD first in the scene" : "HUD last in the scene");
        engine.world().clear_scene();
        const auto picture = [&](const char* name, Rect r) -> SceneObject& {
            SceneObject& o = make(name);
            o.add_component<Image>().set_pixel_rect(r);
            return o;
        };
        SceneObject* hud = hud_first ? &picture("Hud", {100, 100, 100, 100}) : nullptr;
        SceneObject& panel = picture("Panel", {150, 150, 200, 200});
        if (!hud) hud = &picture("Hud", {100, 100, 100, 100});
        sort(*hud, -1);
        list_canvas(engine.world(), order);
        EXPECT_EQ(topmost_at(order, {175, 175}), &panel);
        EXPECT_EQ(topmost_at(order, {120, 120}), hud);
    }
}

TEST_F(CanvasSortTest, ACanvasSortBelowTheTopIsASceneError) {
    World& w = engine.world();
    w.begin_build();
    SceneObject& top = make("Top");
    sort(make("Inner", &top), 1);
    try {
        w.validate_build();
        FAIL() << "a nested CanvasSort was accepted";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("Top/Inner"), std::string::npos) << e.what();
    }
    w.abort_build();
}

TEST_F(CanvasSortTest, ListingASteadySortedWorldAllocatesNothing) {
    for (int i = 0; i < 50; ++i) {
        SceneObject& root = make("Root");
        if (i % 7 == 0) sort(root, -i);
        for (int k = 0; k < 4; ++k) make("Child", &make("Group", &root));
    }
    list_canvas(engine.world(), order);
    AllocationCounter counter;
    for (int i = 0; i < 10; ++i) list_canvas(engine.world(), order);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(order.size(), 50u * 9u);
}

}  // namespace
}  // namespace td::test
