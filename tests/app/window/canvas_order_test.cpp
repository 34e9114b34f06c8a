// The window draws the canvas of the shipped scenes in the order the engine hit-tests it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "frontend/canvas_layout.h"
#include "harness/runtime_setup.h"

namespace {

using td::frontend::CanvasLayout;

void collect(td::SceneObject& o, std::vector<td::SceneObject*>& out) {
    out.push_back(&o);
    for (td::SceneObject* c : o.children()) collect(*c, out);
}

// The window draws the canvas in the engine's order, the one its hit test reads from the back, so a
// finger lands on what is drawn on top. Checked on the shipped menu and first mission with every
// panel shown at once.
TEST(CanvasLayoutOrder, TheWindowDrawsInTheOrderTheEngineHitTests) {
    for (int scene : {1, 2}) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        auto engine = touchdown::make_headless_engine(true);
        engine->scenes().load_now(scene);
        std::vector<td::SceneObject*> all;
        for (td::SceneObject* root : engine->world().roots()) collect(*root, all);
        for (td::SceneObject* o : all)
            if (o->get_component<td::RectTransform>()) o->set_active(true);
        std::vector<td::CanvasEntry> order;
        td::list_canvas(engine->world(), order);
        CanvasLayout layout;
        layout.build(engine->world(), {});
        std::size_t at = 0, drawn = 0;
        for (const auto& item : layout.items()) {
            if (!item.object) continue;
            while (at < order.size() && order[at].object != item.object) ++at;
            ASSERT_LT(at, order.size()) << item.object->path() << " is drawn out of the canvas order";
            ++drawn;
        }
        EXPECT_GT(drawn, 40u);
    }
}

}  // namespace
