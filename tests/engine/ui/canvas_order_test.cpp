// The canvas's back-to-front order: canvases by sort order and then scene order, depth first inside
// each, hidden objects left out; a Canvas below the top is refused; listing a steady world allocates
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas_order.h"
#include "engine/ui/ui_classes.h"
#include "tests/engine/alloc_counter.h"

namespace td::test {
namespace {

// The fixture creates objects straight in the engine's world, gives some top-level ones a Canvas
// with a sort order, and compares the flattened list with the expected names and depths. One
// CanvasOrder is reused for all listings in a test, so each build must replace the result before
// it.
class CanvasOrderTest : public ::testing::Test {
  protected:
    void SetUp() override { register_ui_classes(); }

    // Without a parent the object is top-level and counts as a canvas of its own at depth 0,
    // whether or not it has a Canvas component.
    SceneObject& make(const char* name, SceneObject* parent = nullptr) {
        return engine.world().create_object(name, parent);
    }
    void sort(SceneObject& root, int order) { root.add_component<Canvas>().sort_order = order; }

    // "Name@depth" for each entry, back to front.
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (const CanvasEntry& e : order.build(engine.world()))
            out.push_back(e.object->name() + "@" + std::to_string(e.depth));
        return out;
    }

    Engine engine;
    CanvasOrder order;
};

TEST_F(CanvasOrderTest, ParentsComeBeforeChildrenAndEarlierSiblingsBeforeLaterOnes) {
    SceneObject& canvas = make("Canvas");
    SceneObject& hud = make("Hud", &canvas);
    make("Pause", &hud);
    make("Fuel", &hud);
    SceneObject& panel = make("Panel", &canvas);
    make("Resume", &panel);
    make("Hidden", &panel).set_active(false);
    make("Loader");
    // Siblings follow creation order, and Hud's whole subtree comes before Panel. The inactive
    // child is dropped, and Loader, the second top-level object, follows everything under Canvas.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Canvas@0", "Hud@1", "Pause@2", "Fuel@2", "Panel@1",
                                                  "Resume@2", "Loader@0"}));
}

TEST_F(CanvasOrderTest, CanvasesGoBySortOrderThenBySceneOrder) {
    struct Case {
        const char* what;
        int a, b, c;  // sort orders of the three top-level objects A, B, C (scene order)
        std::vector<std::string> expected;
    };
    // In the third row the orders 2, 0, 1 put B first, C next and A last, each with its children.
    // Ties fall back to scene order, as with A and C in the second row.
    const Case cases[] = {
        {"all default: scene order", 0, 0, 0, {"A@0", "A1@1", "B@0", "B1@1", "C@0"}},
        {"a later canvas sorted below", 0, -1, 0, {"B@0", "B1@1", "A@0", "A1@1", "C@0"}},
        {"an earlier canvas sorted above", 2, 0, 1, {"B@0", "B1@1", "C@0", "A@0", "A1@1"}},
        {"equal sort orders keep scene order", 1, 1, 0, {"C@0", "A@0", "A1@1", "B@0", "B1@1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.world().clear_scene();
        SceneObject& a = make("A");
        make("A1", &a);
        SceneObject& b = make("B");
        make("B1", &b);
        SceneObject& last = make("C");
        sort(a, c.a);
        sort(b, c.b);
        if (c.c != 0) sort(last, c.c);  // without a Canvas component a canvas sorts as 0
        EXPECT_EQ(listed(), c.expected);
    }
}

TEST_F(CanvasOrderTest, AHiddenCanvasIsLeftOutWithEverythingInIt) {
    SceneObject& a = make("A");
    make("A1", &a);
    make("B");
    // Just the parent is deactivated; A1 is still set active itself and goes because of its
    // parent.
    a.set_active(false);
    EXPECT_EQ(listed(), (std::vector<std::string>{"B@0"}));
}

TEST_F(CanvasOrderTest, ACanvasBelowTheTopIsASceneError) {
    World& w = engine.world();
    w.begin_build();
    SceneObject& top = make("Top");
    // Inner has a parent, so its Canvas breaks the rule that validate_build checks. The error must
    // carry the full path, Top/Inner.
    sort(make("Inner", &top), 1);
    try {
        w.validate_build();
        FAIL() << "a nested Canvas was accepted";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("Top/Inner"), std::string::npos) << e.what();
    }
    w.abort_build();
}

TEST_F(CanvasOrderTest, ListingASteadyWorldAllocatesNothing) {
    for (int i = 0; i < 50; ++i) {
        SceneObject& root = make("Root");
        // Eight of the 50 roots, at 0, 7 and so on up to 49, get falling sort orders from 0 to
        // -49, so the listing really has to reorder.
        if (i % 7 == 0) sort(root, -i);
        for (int k = 0; k < 4; ++k) make("Child", &make("Group", &root));
    }
    // The first build may grow its storage; the ten counted ones must reuse it.
    order.build(engine.world());
    AllocationCounter counter;
    for (int i = 0; i < 10; ++i) order.build(engine.world());
    EXPECT_EQ(counter.allocations(), 0);
    // Each root brings itself, four groups and four children, nine entries, so 50 roots give 450.
    EXPECT_EQ(order.entries().size(), 50u * 9u);
}

}  // namespace
}  // namespace td::test
