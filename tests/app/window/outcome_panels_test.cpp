// What the panels tell a player, read from the window's own layout of the real scenes: the complete
// panel shows the stars, coins and life-cash bonus the mission flow worked out, the failed panel its
// reason, each in its own place inside the panel; every aircraft card pictures its own aircraft, lit;
// and the browse arrows point the way they browse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/services/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "frontend/canvas_layout.h"
#include "frontend/looks.h"
#include "frontend/model_picture.h"
#include "game/flight/collisionDetect.h"
#include "game/mission/Game_Manager.h"
#include "harness/bot.h"
#include "harness/runtime_setup.h"
#include "tests/game/menu/menu_fixture.h"

namespace {

using td::frontend::CanvasLayout;
using td::frontend::UiItem;
using td::frontend::UiKind;

// Allows half a unit of rounding at each edge: in a box from x 100 to 300, an item from 99.5 to
// 300.5 still counts as inside, one that starts at 99.4 does not.
bool inside(const td::Rect& outer, const td::Rect& r) {
    return r.x >= outer.x - 0.5f && r.y >= outer.y - 0.5f && r.max().x <= outer.max().x + 0.5f &&
           r.max().y <= outer.max().y + 0.5f;
}
// The shared strip must be wider than half a unit on both axes, so items that merely touch do not
// count. Spans 0 to 100 and 99.6 to 200 share 0.4 and are apart; starting at 99 they share 1 and
// overlap if the other axis does too. Rectangles that are apart give a negative strip.
bool overlap(const td::Rect& a, const td::Rect& b) {
    return std::min(a.max().x, b.max().x) - std::max(a.x, b.x) > 0.5f &&
           std::min(a.max().y, b.max().y) - std::max(a.y, b.y) > 0.5f;
}

// Drives real scenes through the menu fixture and reads back the laid-out items. A test brings a
// panel up, takes its items from shown_in, counts them by kind and name, and hands the same list
// to expect_apart.
class OutcomePanels : public game::test::MenuTest {
  public:
    void start_mission() {
        // Both values go into the store before the scene loads, so the mission finds them at its
        // start.
        store().set_int(game::keys::health_Index, 100000);
        store().set_int(game::keys::level_played, 1);
        engine().scenes().load_now(2);
        // Plays past the start, where the entry fee is taken, so that a balance read after this
        // call changes only by what the outcome adds.
        run(1.0);
        ASSERT_NE(game::Game_Manager::instance, nullptr);
    }
    // The items the window lays out for what the panel holds (they follow the panel's own picture
    // in the canvas order, up to the next object outside it), its backdrop and box excluded; each
    // must lie inside the box (its Frame).
    std::vector<UiItem> shown_in(const std::string& panel) {
        // Laid out afresh on each call, so the items match the world as the last frame left it.
        layout.build(world(), {});
        const td::SceneObject& root = at(panel);
        const td::SceneObject& frame = at(panel + "/Frame");
        const td::Rect box = frame.get_component<td::RectTransform>()->screen_rect();
        // Climbs the parent chain; the panel itself counts as under the panel, and a null object
        // does not.
        const auto under_panel = [&](const td::SceneObject* o) {
            for (; o; o = o->parent())
                if (o == &root) return true;
            return false;
        };
        std::vector<UiItem> in;
        bool started = false;
        for (const UiItem& i : layout.items()) {
            // Everything drawn before the panel's own picture is passed over, and that picture,
            // the backdrop, is dropped with it.
            if (!started) {
                started = i.object == &root;
                continue;
            }
            // An item without an object does not end the run: it is kept and checked like the
            // others. Only an object from outside the panel marks the end.
            if (i.object && !under_panel(i.object)) break;
            // The box lies behind everything in the panel, so if it were kept, expect_apart would
            // report each text as lying on it.
            if (i.object == &frame) continue;
            // A non-fatal check, since a fatal one cannot be used in a function that returns a
            // value; it also lets one run name every item that spills.
            EXPECT_TRUE(inside(box, i.rect)) << panel << ": \"" << i.name << "\" spills out of the panel";
            in.push_back(i);
        }
        // Without this, a panel that is not drawn would return an empty list, and expect_apart
        // would pass on it.
        EXPECT_TRUE(started) << panel << " is not drawn";
        return in;
    }
    // No text covers another text or a picture other than the button it labels.
    static void expect_apart(const std::vector<UiItem>& items) {
        for (std::size_t a = 0; a < items.size(); ++a) {
            if (items[a].kind != UiKind::Text) continue;
            const td::SceneObject* o = items[a].object;
            // Catches a text whose object has no Text component and whose words are just the
            // object's name: a label taken from the scene's naming, not written for the player.
            EXPECT_FALSE(o && !o->get_component<td::Text>() && items[a].name == o->name())
                << "a button labelled with its object's name: " << items[a].name;
            for (std::size_t b = 0; b < items.size(); ++b) {
                // A label is meant to lie on its button, so items that carry a button are not
                // tested as the second of a pair.
                if (a == b || items[b].button) continue;
                // Two texts are compared once: with texts at 2 and 5, the pair is tested when a is
                // 2 and skipped when a is 5. Pictures are tested at any index, because the outer
                // loop takes texts only.
                if (items[b].kind == UiKind::Text && b < a) continue;
                EXPECT_FALSE(overlap(items[a].rect, items[b].rect))
                    << "\"" << items[a].name << "\" lies on \"" << items[b].name << "\"";
            }
        }
    }
    // Counts exact matches. The name of a text item is the words it shows, that of an image item
    // is its look, so one function serves both.
    static int count(const std::vector<UiItem>& items, UiKind kind, std::string_view name) {
        int n = 0;
        for (const UiItem& i : items) n += i.kind == kind && i.name == name;
        return n;
    }
    // Expected words come from the game's own localization, so the tests do not depend on the
    // wording of a language.
    std::string text(std::string_view key) { return engine().require_system<td::Localization>().text(key); }

    CanvasLayout layout;
};

TEST_F(OutcomePanels, TheCompletePanelShowsTheStarsCoinsAndBonusTheMissionFlowWorkedOut) {
    // Covers both sides of each step: 0 and 1 sprites give one star, 2 and 3 give two, 4 gives
    // three.
    const struct { int sprites, stars; } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE("checkpoint sprites passed: " + std::to_string(c.sprites));
        start_mission();
        // Read after the start and before completion, so the later difference is the bonus alone:
        // 99000 here and 99500 afterwards would mean a bonus of 500.
        const int life_before = store().get_int(game::keys::health_Index);
        // The count and the flag are both set before the next frame runs, so the flow sees them
        // together when it works out the stars.
        game::Game_Manager::sprite_obj_count = c.sprites;
        game::Game_Manager::isComplete = true;
        frames(2);
        ASSERT_TRUE(active("Canvas/Complete"));
        const game::Game_Manager& gm = *game::Game_Manager::instance;
        const int bonus = store().get_int(game::keys::health_Index) - life_before;
        const auto items = shown_in("Canvas/Complete");
        EXPECT_EQ(count(items, UiKind::Text, std::to_string(gm.current_score)), 1) << "the coins won";
        EXPECT_EQ(count(items, UiKind::Text, std::to_string(bonus)), 1) << "the life-cash bonus";
        EXPECT_EQ(count(items, UiKind::Image, "star"), c.stars);
        // The slots are pictures of their own and stay under the earned stars: two sprites give 2
        // "star" and 3 "star_slot" items, and with three stars there are still three slots.
        EXPECT_EQ(count(items, UiKind::Image, "star_slot"), 3) << "the stars not earned show as empty slots";
        for (const char* key : {"mission_complete", "mission_coins_won", "mission_life_bonus"})
            EXPECT_EQ(count(items, UiKind::Text, text(key)), 1) << key;
        expect_apart(items);
    }
}

TEST_F(OutcomePanels, AFlownMissionsCompletePanelShowsWhatTheFlightEarned) {
    store().set_int(game::keys::health_Index, 100000);
    store().set_int(game::keys::level_played, 1);
    engine().scenes().load_now(2);
    frame();
    const int life_before = store().get_int(game::keys::health_Index);
    touchdown::BotPilot bot(engine());
    std::string why;
    ASSERT_TRUE(bot.attach(why)) << why;
    // Gives up after 12000 frames, which is 200 seconds at 60 frames a second, so a bot that never
    // lands fails the assertion after the loop instead of hanging the run.
    for (int i = 0; i < 60 * 200 && !active("Canvas/Complete"); ++i) {
        // The bot acts on the state the last frame left, and the frame after it plays that action
        // out.
        bot.step();
        frame();
    }
    ASSERT_TRUE(active("Canvas/Complete")) << "the bot did not land: " << bot.phase_name();
    const int sprites = bot.sprites_passed();
    // The same steps as in the table of the test above; if the star rule changes, both must
    // change.
    const int stars = sprites >= 4 ? 3 : (sprites >= 2 ? 2 : 1);
    const auto items = shown_in("Canvas/Complete");
    EXPECT_EQ(count(items, UiKind::Image, "star"), stars);
    EXPECT_EQ(count(items, UiKind::Text, std::to_string(game::Game_Manager::instance->current_score)), 1);
    // The bonus as the store now holds it (the fee was charged before the flight began).
    const int bonus = store().get_int(game::keys::health_Index) - life_before;
    EXPECT_EQ(count(items, UiKind::Text, std::to_string(bonus)), 1);
    expect_apart(items);
}

TEST_F(OutcomePanels, TheFailedPanelShowsItsReason) {
    const struct {
        const char* reason;
        const char* key;
        // Run only after start_mission, because the fuel case writes through the Game_Manager
        // instance.
        void (*cause)();
    } cases[] = {
        {"out of fuel", "mission_reason_fuel", [] { game::Game_Manager::instance->fuel_index = -1; }},
        {"a crash into the water", "mission_reason_crash",
         [] { game::collisionDetect::isWaterDetected = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        start_mission();
        // The cause is in place before the failure flag and the frames, so the panel can choose
        // its reason from it.
        c.cause();
        game::Game_Manager::isFailed = true;
        frames(2);
        ASSERT_TRUE(active("Canvas/Failed"));
        const auto items = shown_in("Canvas/Failed");
        EXPECT_EQ(count(items, UiKind::Text, text("mission_failed")), 1);
        // Adds up all three reasons: a panel showing both fuel and time would give 2. Together
        // with the check of the case's own key, this proves that the right reason is shown and no
        // other.
        int reasons = 0;
        for (const char* key : {"mission_reason_fuel", "mission_reason_crash", "mission_reason_time"})
            reasons += count(items, UiKind::Text, text(key));
        EXPECT_EQ(reasons, 1);
        EXPECT_EQ(count(items, UiKind::Text, text(c.key)), 1);
        expect_apart(items);
        // The flag is static and outlives the scene, so it is cleared here to keep the crash out
        // of later missions.
        game::collisionDetect::isWaterDetected = false;
    }
}

TEST_F(OutcomePanels, EveryAircraftCardPicturesItsOwnAircraftLit) {
    load_menu();
    td::frontend::LookCache looks(
        td::frontend::LookTable::load(td::frontend::LookTable::file_in(touchdown::default_content_dir())));
    const td::frontend::LookTable& table = looks.table();
    td::frontend::ModelPictures pictures;
    pictures.prepare(world(), looks);
    struct Seen {
        std::size_t shapes;
        float aspect;
    };
    std::vector<Seen> seen;
    // The store's carousel holds cards 0 to 2 on Page0, 3 and 4 on Page1, 5 and 6 on Page2, so
    // aircraft 4 is looked up at Page1/Card4.
    for (int n = 0; n < 7; ++n) {
        SCOPED_TRACE("aircraft " + std::to_string(n));
        const auto* look = table.image("aircraft_card_" + std::to_string(n));
        ASSERT_NE(look, nullptr);
        // The card's own picture: the card's look, and the card of that aircraft shows it.
        const td::SceneObject& card =
            at("Store/StorePanel/Carousel/Content/Page" + std::to_string(n < 3 ? 0 : (n < 5 ? 1 : 2)) +
               "/Card" + std::to_string(n));
        EXPECT_EQ(card.get_component<td::Image>()->texture, look->name);
        const td::frontend::ModelPicture* picture = pictures.find(*look);
        ASSERT_NE(picture, nullptr);
        const auto* shown = picture->shown();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->root, &at("Store/Showcase/Aircraft" + std::to_string(n)));
        ASSERT_GT(shown->count, 20u);
        // Lit: not a dark silhouette (the luminance over the picture's area), its lit sides bright.
        float light = 0.0f, area = 0.0f, brightest = 0.0f;
        // The picture keeps its shapes in one array, and the shown aircraft owns only the range of
        // count shapes from first on.
        for (std::uint32_t i = shown->first; i < shown->first + shown->count; ++i) {
            const td::frontend::PictureShape& s = picture->shapes[i];
            const td::Color& c = s.color;
            // Weighted brightness; the weights add up to 1, so white gives 1 and a mid grey of 0.5
            // gives 0.5.
            const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
            const auto& p = s.corner;
            // The area of a four-cornered shape as two triangles sharing the diagonal from corner
            // 0 to 2. A unit square gives 0.5 * (1 + 1) = 1; the absolute value makes the winding
            // irrelevant.
            const float a =
                0.5f * std::abs(td::cross(p[1] - p[0], p[2] - p[0]) + td::cross(p[2] - p[0], p[3] - p[0]));
            light += l * a;
            area += a;
            brightest = std::max(brightest, l);
        }
        ASSERT_GT(area, 0.0f);
        // The mean is weighted by area, so small bright parts cannot hide a dark body: area 3 at
        // 0.1 and area 1 at 0.9 give 1.2 / 4 = 0.3.
        EXPECT_GT(light / area, 0.2f);
        EXPECT_GT(brightest, 0.6f);
        seen.push_back({shown->count, shown->size.x / shown->size.y});
    }
    // Two pictures count as the same only if their shape counts are equal and their
    // width-to-height ratios differ by no more than 0.01.
    for (std::size_t a = 0; a < seen.size(); ++a)
        for (std::size_t b = a + 1; b < seen.size(); ++b)
            EXPECT_TRUE(seen[a].shapes != seen[b].shapes || std::abs(seen[a].aspect - seen[b].aspect) > 0.01f)
                << "aircraft " << a << " and " << b << " have the same picture";
    // The mission panel's picture is the aircraft now on show.
    const auto* chosen = pictures.find(*table.image("plane_picture_0"));
    ASSERT_NE(chosen, nullptr);
    // Leaves only Aircraft4 active. The pictures are not prepared again, so shown() has to follow
    // the scene's current state.
    for (int n = 0; n < 7; ++n) at("Store/Showcase/Aircraft" + std::to_string(n)).set_active(n == 4);
    ASSERT_NE(chosen->shown(), nullptr);
    EXPECT_EQ(chosen->shown()->root, &at("Store/Showcase/Aircraft4"));
}

TEST_F(OutcomePanels, TheBrowseArrowsPointTheWayTheyBrowse) {
    load_menu();
    const auto table =
        td::frontend::LookTable::load(td::frontend::LookTable::file_in(touchdown::default_content_dir()));
    const struct {
        const char *back, *forward;
    } pairs[] = {{"Store/StorePanel/Previous", "Store/StorePanel/Next"},
                 {"Store/StorePanel/CarouselPrev", "Store/StorePanel/CarouselNext"}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.back);
        // Goes from the button's Icon child to its texture name and from there to the look's
        // glyph. A missing look gives an empty string, which fails the comparison instead of
        // dereferencing null.
        const auto glyph = [&](const char* path) {
            const auto* look =
                table.image(at(std::string(path) + "/Icon").get_component<td::Image>()->texture);
            return look ? look->icon : std::string();
        };
        EXPECT_EQ(glyph(p.back), "◀");
        EXPECT_EQ(glyph(p.forward), "▶");
        const td::Rect back = at(p.back).get_component<td::RectTransform>()->screen_rect();
        const td::Rect forward = at(p.forward).get_component<td::RectTransform>()->screen_rect();
        // The right glyphs are not enough: the back button must also stand to the left of the
        // forward one.
        EXPECT_LT(back.center().x, forward.center().x);
    }
}

}  // namespace
