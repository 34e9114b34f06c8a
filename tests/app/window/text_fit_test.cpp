// Every text of every shipped scene fits its box, stays on its panel or plate and clear of the other
// texts and of the icons, in each of the three languages: each scene as it opens (a mission flown a
// while by the bot, its HUD up, then with every notice at once), and where the golden frames' and
// the scenarios' scripts leave the game, laid out at the reference size and at a phone's, every
// text's ink as the canvas draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "apps/touchdown/shot.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/localization.h"
#include "engine/ui/text.h"
#include "frontend/canvas_batch.h"
#include "frontend/canvas_layout.h"
#include "frontend/font.h"
#include "frontend/looks.h"
#include "frontend_fixture.h"
#include "game/core/shared_state.h"
#include "harness/runtime_setup.h"

namespace {

namespace fr = td::frontend;

std::string who(const fr::UiItem* item) {
    if (!item) return "(a marker)";
    if (item->object) return item->object->path();
    return "the text \"" + std::string(item->name) + "\"";
}

// Whether two rectangles share more than a sliver (a pixel of anti-aliasing either way is not an
// overlap).
bool overlap(const td::Rect& a, const td::Rect& b) {
    constexpr float kSliver = 1.5f;
    return a.x + kSliver < b.x + b.width && b.x + kSliver < a.x + a.width && a.y + kSliver < b.y + b.height &&
           b.y + kSliver < a.y + a.height;
}

// A picture drawn over the whole of a text's box on purpose (a lock over a locked group) hides the
// text under it rather than colliding with it.
bool covered(const fr::PlacedText& t, const fr::PlacedIcon& icon) {
    if (!icon.item || !t.item || icon.item <= t.item) return false;  // drawn after the text, in one list
    const td::Rect& c = icon.item->rect;
    const td::Rect& b = t.item->rect;
    return c.x <= b.x && c.y <= b.y && c.max().x >= b.max().x && c.max().y >= b.max().y;
}

// The picture of the nearest laid-out ancestor of the text's object (its panel, plate or button), in
// window pixels, or null.
const fr::UiItem* container(const fr::PlacedText& t, const std::vector<fr::UiItem>& items) {
    if (!t.item || !t.item->object) return nullptr;
    // A backdrop: an earlier sibling's picture under the middle of the text's box (a title plate).
    const td::Vec2 middle = t.item->rect.center();
    const fr::UiItem* backdrop = nullptr;
    for (const fr::UiItem& i : items) {
        if (&i == t.item) break;
        if (i.kind == fr::UiKind::Image && i.object && i.object != t.item->object &&
            i.object->parent() == t.item->object->parent() && i.rect.contains(middle))
            backdrop = &i;
    }
    if (backdrop) return backdrop;
    for (const td::SceneObject* o = t.item->object->parent(); o; o = o->parent())
        for (const fr::UiItem& i : items)
            if (i.object == o && i.kind == fr::UiKind::Image) {
                // A picture the game slides by a transform (a carousel's page) takes no children along.
                for (const td::SceneObject* up = o; up; up = up->parent()) {
                    const td::Vec3 moved = up->transform().local_position();
                    if (moved.x != 0.0f || moved.y != 0.0f) return nullptr;
                }
                // Nor is what lies off the screen (the carousel's other pages) seen.
                const td::Rect& r = i.rect;
                const bool on_screen = r.x >= 0 && r.y >= 0 &&
                                       r.max().x <= fr::CanvasScaler::kReferenceWidth &&
                                       r.max().y <= fr::CanvasScaler::kReferenceHeight;
                return on_screen ? &i : nullptr;
            }
    return nullptr;
}

// Whether a panel or dialogue drawn after the text lies over all of it (a dialogue over a panel):
// the text is hidden then, not in the way of what is drawn over it.
bool hidden(const fr::PlacedText& t, const std::vector<fr::UiItem>& items, fr::LookCache& looks) {
    if (!t.item) return false;
    bool after = false;
    for (const fr::UiItem& i : items) {
        if (&i == t.item) after = true;
        if (!after || i.kind != fr::UiKind::Image) continue;
        const fr::ImageLook& look = looks.image(i.name);
        const td::Rect& c = i.rect;
        const td::Rect& b = t.item->rect;
        if (look.shape && look.color.a * i.color.a >= 0.8f && c.x <= b.x && c.y <= b.y &&
            c.max().x >= b.max().x && c.max().y >= b.max().y &&
            i.rect.width * i.rect.height >= 0.12f * 1280 * 720)
            return true;
    }
    return false;
}

// One problem a line: what, where, in which language.
std::vector<std::string> problems(fr::CanvasBatch& batch, const std::vector<fr::UiItem>& items,
                                  const fr::CanvasScaler& sc, fr::LookCache& looks,
                                  const std::string& where) {
    std::vector<std::string> found;
    const auto& texts = batch.placed_texts();
    const auto& icons = batch.placed_icons();
    std::vector<bool> seen(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        seen[i] = texts[i].ink.width > 0 && !hidden(texts[i], items, looks);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const fr::PlacedText& t = texts[i];
        if (!seen[i]) continue;
        if (!t.fits) found.push_back(where + ": " + who(t.item) + " does not fit its box");
        if (const fr::UiItem* around = container(t, items)) {
            const td::Rect c = sc.to_window(around->rect);
            if (t.ink.x < c.x - 1 || t.ink.y < c.y - 1 || t.ink.max().x > c.max().x + 1 ||
                t.ink.max().y > c.max().y + 1)
                found.push_back(where + ": " + who(t.item) + " spills out of " + who(around));
        }
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (seen[j] && overlap(t.ink, texts[j].ink))
                found.push_back(where + ": " + who(t.item) + " overlaps " + who(texts[j].item));
        for (const fr::PlacedIcon& icon : icons)
            if (overlap(t.ink, icon.rect) && !covered(t, icon))
                found.push_back(where + ": " + who(t.item) + " overlaps the icon of " + who(icon.item));
    }
    return found;
}

// A scene as a player meets it: a mission flown by the bot for a while (its HUD up), the other
// scenes as they open, and the panels the golden frames show.
struct Moment {
    std::string scene;
    std::string script;  // a scenario run first, or ""
    int frames = 0;
    bool bot = false;
    bool notices = false;  // then every in-flight notice at once, over the failed panel with its reason
};

// Leaving the area, off the route, the clock and out of fuel, all shown together.
void show_every_notice(td::World& world) {
    const auto text = [&](const char* path, const char* s) {
        td::SceneObject* o = world.find_path(path);
        ASSERT_NE(o, nullptr) << path;
        o->set_active(true);
        if (auto* t = o->get_component<td::Text>(); t && s) {
            t->text = s;
            t->set_enabled(true);
        }
    };
    text("FlightUI/BoundaryWarning", "Mission Will Be Failed In Few Seconds ");
    text("FlightUI/RouteAlert", "");
    text("FlightUI/RouteAlert/Count", "5");
    text("FlightUI/Timer", "Time Left : 42");
    text("Canvas/Failed", "");
    text("Canvas/Failed/FuelEnd", "Out of fuel");
    // And every HUD button, the gear's up state with its (localized) caption.
    for (const char* path : {"FlightUI/Gear", "FlightUI/Gear/Up", "FlightUI/Gear/UpLabel", "FlightUI/Brake"})
        text(path, nullptr);
    world.find_path("FlightUI/Gear/Down")->set_active(false);  // the gear shows up or down, not both
}

TEST(TextFit, EveryTextOfEveryShippedSceneFitsAndOverlapsNothingInEveryLanguage) {
    fr::Font font(TOUCHDOWN_FONT_FILE);
    fr::LookCache looks(fr::LookTable::load(fr::LookTable::file_in(touchdown::default_content_dir())));
    fr::CanvasBatch batch(font, looks);
    fr::CanvasLayout layout;
    std::vector<Moment> moments;
    {
        auto probe = touchdown::make_headless_engine(true);
        for (int i = 0; i < probe->scenes().count(); ++i) {
            const bool mission = probe->scenes().scene(i).file.find("mission") != std::string::npos;
            moments.push_back({std::to_string(i), "", mission ? 400 : 60, mission});
        }
    }
    moments.push_back({"2", "", 400, true, true});
    // Where the golden frames and the scenarios leave the game: its panels, dialogues and alerts.
    const std::filesystem::path golden(TOUCHDOWN_GOLDEN_DIR);
    for (const char* script : {"complete_panel.json", "store_panel.json", "mission_panel.json"})
        moments.push_back({"0", (golden / script).string(), 0, false});
    std::vector<std::filesystem::path> scenarios;
    for (const auto& e : std::filesystem::directory_iterator(golden.parent_path() / "scenarios"))
        if (e.path().extension() == ".json") scenarios.push_back(e.path());
    std::sort(scenarios.begin(), scenarios.end());
    for (const auto& path : scenarios) moments.push_back({"0", path.string(), 0, false});
    std::vector<std::string> found;
    int texts_seen = 0;
    for (const char* language : {"English", "French", "Russian"}) {
        for (const Moment& m : moments) {
            game::reset_shared_state();
            fe_test::TempDir dir;
            auto engine = fe_test::engine_on(dir.path());
            auto* localization = engine->system<td::Localization>();
            ASSERT_NE(localization, nullptr);
            ASSERT_TRUE(localization->set_language(language));
            touchdown::ShotConfig shot;
            shot.scene = m.scene;
            if (!m.script.empty()) shot.script = m.script;
            shot.frames = m.frames;
            shot.bot = m.bot;
            std::ostringstream out, err;
            const int code = touchdown::prepare_shot(*engine, shot, out, err);
            // A scenario checks English texts; in another language it may stop at such a check, and
            // what it has opened by then is still laid out.
            if (std::string(language) == "English" || m.script.empty()) {
                ASSERT_EQ(code, 0) << err.str();
            }
            if (m.notices) show_every_notice(engine->world());
            looks.clear();
            looks.prepare(engine->world());
            layout.build(engine->world(), {});
            const int index = engine->scenes().active_index();
            const std::string name =
                std::filesystem::path(engine->scenes().scene(index).file).filename().string() +
                (m.script.empty() ? "" : " after " + std::filesystem::path(m.script).filename().string()) +
                (m.notices ? " with every notice" : "");
            for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{844, 390}}) {
                const fr::CanvasScaler sc = fr::CanvasScaler::fit(w, h);
                batch.build(layout.items(), sc);
                texts_seen += static_cast<int>(batch.placed_texts().size());
                const std::string where =
                    name + " (" + language + ", " + std::to_string(w) + "x" + std::to_string(h) + ")";
                for (std::string& p : problems(batch, layout.items(), sc, looks, where))
                    found.push_back(std::move(p));
            }
        }
    }
    EXPECT_GT(texts_seen, 500);
    std::string all;
    for (const std::string& p : found) all += p + "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " problem(s):\n" << all;
}

}  // namespace
