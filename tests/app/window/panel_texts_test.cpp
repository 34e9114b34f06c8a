// Every text of the menu, store and mission panels, in each language, as the window draws it: its
// letters stay inside their panel and off every other text, and lie either wholly on a picture (the
// button or plate behind them) or off it, never half across an icon beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/services/localization.h"
#include "engine/ui/rect_transform.h"
#include "frontend/canvas_batch.h"
#include "frontend/canvas_layout.h"
#include "frontend/font.h"
#include "frontend/looks.h"
#include "harness/runtime_setup.h"
#include "tests/game/menu/menu_fixture.h"

namespace {

using td::frontend::UiItem;
using td::frontend::UiKind;

// Letters that touch or share up to half a pixel do not count as overlapping. An empty rectangle
// overlaps nothing, which lets check compare blank texts without a special case.
bool overlap(const td::Rect& a, const td::Rect& b) {
    return std::min(a.max().x, b.max().x) - std::max(a.x, b.x) > 0.5f &&
           std::min(a.max().y, b.max().y) - std::max(a.y, b.y) > 0.5f;
}
bool contains(const td::Rect& outer, const td::Rect& r) {
    return r.x >= outer.x - 0.5f && r.y >= outer.y - 0.5f && r.max().x <= outer.max().x + 0.5f &&
           r.max().y <= outer.max().y + 0.5f;
}
// An object counts as under itself, and a null object is under nothing.
bool under(const td::SceneObject* o, const td::SceneObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// One state of one panel to measure. The paths in also_shown and hidden are switched before
// measuring and not put back afterwards, so a later case on the same loaded scene starts from
// them: the second store case has to show the PriceTag that the first one hid.
struct PanelCase {
    int scene;
    const char* panel;
    const char* box;  // the panel's visible box: its own rectangle, or a child's
    std::vector<const char*> also_shown;
    std::vector<const char*> hidden;
};

class PanelTexts : public game::test::MenuTest {
  public:
    // Where the letters of an item land (a text's, or the glyph a picture's look puts on it), in
    // reference pixels (the batch at scale 1).
    td::Rect ink(const UiItem& text) {
        td::frontend::CanvasScaler one;
        // Replaces the batch's contents with this one item, so all vertices read below belong to
        // it.
        batch.build({text}, one);
        td::Rect r;
        bool any = false;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (const auto& v : batch.vertices()) {
            // Keeps only the vertices of letters and glyphs; the plain picture behind a glyph
            // would widen the box.
            if (v.mode < 0.5f) continue;
            // The first vertex seeds the box. Starting from zero would stretch it to the origin:
            // letters from x 400 to 460 would measure 0 to 460.
            if (!any) x0 = x1 = v.x, y0 = y1 = v.y;
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
            any = true;
        }
        return any ? td::Rect{x0, y0, x1 - x0, y1 - y0} : r;
    }

    void check(const PanelCase& c) {
        td::SceneObject& panel = at(c.panel);
        panel.set_active(true);
        for (const char* p : c.also_shown) at(p).set_active(true);
        for (const char* p : c.hidden) at(p).set_active(false);
        // Lets the panel's scripts and layout settle after the switches, before any rectangle is
        // read.
        frames(2);
        const td::Rect box = at(c.box).get_component<td::RectTransform>()->screen_rect();
        layout.build(world(), {});
        std::vector<const UiItem*> texts, pictures;
        for (const UiItem& i : layout.items()) {
            // The order matters: under is false for an item without an object, so the object is
            // not dereferenced then.
            if (!under(i.object, &panel) || !i.object->active_in_hierarchy()) continue;
            (i.kind == UiKind::Text ? texts : pictures).push_back(&i);
        }
        // A panel that failed to appear would have no texts, and the loops below would pass
        // without checking it.
        EXPECT_GT(texts.size(), 1u) << c.panel;
        std::vector<td::Rect> inks;
        // Runs parallel to texts: inks[a] is where texts[a] lands.
        for (const UiItem* t : texts) inks.push_back(ink(*t));
        for (std::size_t a = 0; a < texts.size(); ++a) {
            const std::string what =
                "\"" + std::string(texts[a]->name) + "\" (" + texts[a]->object->path() + ")";
            // Nothing to read, or scrolled out of sight (the carousel's other pages).
            if (inks[a].width <= 0.0f || !overlap(inks[a], {0, 0, 1280, 720})) continue;
            EXPECT_TRUE(contains(box, inks[a])) << what << " spills out of its panel";
            for (std::size_t b = a + 1; b < texts.size(); ++b)
                EXPECT_FALSE(overlap(inks[a], inks[b])) << what << " runs into \"" << texts[b]->name << "\"";
            for (const UiItem* p : pictures) {
                // Tested before the text's own button is skipped, so a label running over the icon
                // of its own button fails too.
                if (!looks.image(p->name).icon.empty() && overlap(inks[a], ink(*p)))
                    ADD_FAILURE() << what << " lies on the glyph of " << p->object->path();
                if (under(texts[a]->object, p->object)) continue;  // its own button or plate
                // For a picture from x 100 to 200, letters from 120 to 180 lie on it and letters
                // from 210 to 260 lie off it, but letters from 180 to 260 fail.
                if (overlap(inks[a], p->rect) && !contains(p->rect, inks[a]))
                    ADD_FAILURE() << what << " lies half across " << p->object->path();
            }
        }
        // Switched off again so that the next panel is measured without this one in the way.
        panel.set_active(false);
    }

    td::frontend::Font font{TOUCHDOWN_FONT_FILE};
    td::frontend::LookCache looks{
        td::frontend::LookTable::load(td::frontend::LookTable::file_in(touchdown::default_content_dir()))};
    // Built from font and looks, so it must stay declared after them: members are constructed in
    // the order of declaration.
    td::frontend::CanvasBatch batch{font, looks};
    td::frontend::CanvasLayout layout;
};

TEST_F(PanelTexts, StayInsideTheirPanelsAndOffEachOtherAndTheIconsInEveryLanguage) {
    // All cases of a list share one scene, because only the first one's scene number is loaded.
    // The store panel comes twice, since the carousel and the price tag with its mission button
    // are separate states.
    const std::vector<PanelCase> menu = {
        {1, "Canvas/Menu", "Canvas/Menu", {}, {}},
        {1, "Canvas/Settings", "Canvas/Settings", {}, {}},
        {1, "Canvas/Quit", "Canvas/Quit/Background", {}, {}},
        {1, "Canvas/Levels", "Canvas/Levels", {"Canvas/Levels/VideoOffer"}, {}},
        {1,
         "Store/StorePanel",
         "Store/StorePanel",
         {"Store/StorePanel/Carousel"},
         {"Store/StorePanel/PriceTag"}},
        {1,
         "Store/StorePanel",
         "Store/StorePanel",
         {"Store/StorePanel/PriceTag", "Store/StorePanel/SelectMission"},
         {"Store/StorePanel/Owned"}},
        {1, "Store/LifeOffer", "Store/LifeOffer/Frame", {}, {}},
        {1, "Store/CoinOffer", "Store/CoinOffer/Frame", {}, {}},
        {1, "Store/Social", "Store/Social/Frame", {}, {}},
    };
    // All three stars and all three failure reasons are switched on at once, though a real failure
    // shows one reason, so a single pass measures every text.
    const std::vector<PanelCase> mission = {
        {2, "Canvas/Pause", "Canvas/Pause/Frame", {}, {}},
        {2,
         "Canvas/Complete",
         "Canvas/Complete/Frame",
         {"Canvas/Complete/Star0", "Canvas/Complete/Star1", "Canvas/Complete/Star2"},
         {}},
        {2,
         "Canvas/Failed",
         "Canvas/Failed/Frame",
         {"Canvas/Failed/FuelEnd", "Canvas/Failed/WrongLanding", "Canvas/Failed/TimeEnd"},
         {}},
        {2, "Canvas/Alert", "Canvas/Alert/Frame", {}, {}},
        {2, "Canvas/AlertFuel", "Canvas/AlertFuel", {}, {}},
    };
    for (const char* language : {"English", "Russian", "French"}) {
        SCOPED_TRACE(language);
        // The language goes into the fresh store before a scene loads, so the panels come up in
        // that language.
        new_process();
        store().set_string("localization", language);
        store().set_int(game::keys::health_Index, 100000);
        store().set_int(game::keys::level_played, 1);
        for (const auto* cases : {&menu, &mission}) {
            engine().scenes().load_now(cases->front().scene);
            frames(2);
            for (const PanelCase& c : *cases) {
                SCOPED_TRACE(c.panel);
                check(c);
            }
        }
    }
}

}  // namespace
