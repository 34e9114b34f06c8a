// The look table: names are matched exactly (two names never share a look, not even names of one
// hash), a bad file or entry is one error naming the file and the entry, and the fuel gauge's twelve
// images fill to their level in colours that warn as the tank empties. That the table holds exactly
// the names the shipped scenes use is checked with the game's classes, in tests/app/window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frontend/canvas_layout.h"
#include "frontend/looks.h"

namespace {

using td::frontend::LookCache;
using td::frontend::LookError;
using td::frontend::LookTable;

LookTable shipped() {
    return LookTable::load(LookTable::file_in(std::filesystem::path(TOUCHDOWN_CONTENT_DIR)));
}

TEST(LookTable, NamesAreMatchedExactlyEvenWhenTheyShareAHash) {
    // "look_542828" and "look_1860280" have the same 32-bit FNV-1a hash; "fuel_1" is a prefix of
    // "fuel_10".
    const LookTable t = LookTable::from_json_text(R"({"images": [
        {"name": "look_542828", "color": [1, 0, 0]},
        {"name": "look_1860280", "color": [0, 1, 0]},
        {"name": "fuel_1", "color": [0, 0, 1]},
        {"name": "fuel_10", "color": [1, 1, 0]}],
      "meshes": [{"name": "look_542828", "primitive": "sphere"}, {"name": "look_1860280", "primitive": "ring"}]})",
                                                  "test.json");
    ASSERT_NE(t.image("look_542828"), nullptr);
    EXPECT_EQ(t.image("look_542828")->color, (td::Color{1, 0, 0, 1}));
    EXPECT_EQ(t.image("look_1860280")->color, (td::Color{0, 1, 0, 1}));
    EXPECT_EQ(t.image("fuel_1")->color, (td::Color{0, 0, 1, 1}));
    EXPECT_EQ(t.image("fuel_10")->color, (td::Color{1, 1, 0, 1}));
    EXPECT_EQ(t.image("fuel_"), nullptr);
    EXPECT_EQ(t.image("look_542829"), nullptr);
    EXPECT_EQ(t.mesh("look_542828")->primitive, td::frontend::Primitive::Sphere);
    EXPECT_EQ(t.mesh("look_1860280")->primitive, td::frontend::Primitive::Ring);

    // Through the per-frame cache as well, and a name changed in place is seen.
    LookCache cache(t);
    std::string name = "look_542828";
    EXPECT_EQ(cache.image(name).color, (td::Color{1, 0, 0, 1}));
    name = "look_1860280";
    EXPECT_EQ(cache.image(name).color, (td::Color{0, 1, 0, 1}));
    // A name the table lacks draws as a tile of its own, not as another name's look.
    EXPECT_EQ(cache.image("not_in_the_table").name, "not_in_the_table");
    EXPECT_EQ(cache.mesh("not_in_the_table").primitive, td::frontend::Primitive::Box);
}

TEST(LookTable, ABadFileOrEntryIsOneErrorNamingTheFileAndTheEntry) {
    struct Case {
        const char* text;
        const char* expected;  // in the message, after the file's name
    };
    const Case cases[] = {
        {R"({"images": [{"name": "a"}, {"name": "a"}]})",
         "images[1] (\"a\"): the name is already used by images[0]"},
        {R"({"images": [{"name": "panel", "color": [0.1, 2, 0.3]}]})", "images[0] (\"panel\"): color: 2"},
        {R"({"images": [{"name": "panel", "color": [0.1, 0.2]}]})",
         "images[0] (\"panel\"): color: expected 3 or 4"},
        {R"({"images": [{"name": "panel", "colour": [0, 0, 0]}]})",
         "images[0] (\"panel\"): unknown field \"colour\""},
        {R"({"images": [{"name": "fuel_3", "fill": 1.5}]})",
         "images[0] (\"fuel_3\"): fill: 1.5 is outside 0"},
        {R"({"images": [{"name": "x", "radius": "round"}]})", "images[0] (\"x\"): radius: expected a number"},
        {R"({"images": [{"color": [0, 0, 0]}]})", "images[0]: needs a \"name\""},
        {R"({"images": [7]})", "images[0]: expected an object"},
        {R"({"meshes": [{"name": "hill", "primitive": "pyramid"}]})",
         "meshes[0] (\"hill\"): primitive: expected one of box, sphere"},
        {R"({"meshes": [{"name": "sea", "shade": "wet"}]})",
         "meshes[0] (\"sea\"): shade: expected one of lit"},
        {R"({"meshes": [{"name": "pad", "size": 0}]})", "meshes[0] (\"pad\"): size: 0 is outside"},
        {R"({"meshes": {"name": "pad"}})", "\"meshes\" is not a list"},
        {R"({"images": [{"name": "icon", "art": "../secret.png"}]})",
         "images[0] (\"icon\"): art: expected a file name under the look file's folder"},
        {R"({"images": [{"name": "icon", "art": "/etc/icon.png"}]})", "images[0] (\"icon\"): art: expected"},
        {R"({"images": [{"name": "icon", "art": "a.png", "art_scale": 0}]})",
         "images[0] (\"icon\"): art_scale: 0 is outside"},
        {R"({"meshes": [{"name": "gate", "target": 0}]})", "meshes[0] (\"gate\"): target: 0 is outside"},
        {R"({"textures": []})", "unknown list \"textures\""},
        {R"([1, 2])", "expected an object"},
        {R"({"images": [)", "bad JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            LookTable::from_json_text(c.text, "content/looks.json");
            ADD_FAILURE() << "accepted";
        } catch (const LookError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("content/looks.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
    EXPECT_THROW(LookTable::load("/nonexistent/looks.json"), LookError);
}

TEST(LookTable, APictureThatCannotBeReadIsAnErrorNamingItsLookAndFile) {
    const LookTable table = LookTable::from_json_text(
        R"({"images": [{"name": "pause_button", "art": "art/missing.png"}]})", "looks");
    try {
        td::frontend::LookCache cache{LookTable(table)};
        ADD_FAILURE() << "accepted";
    } catch (const LookError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("image look \"pause_button\""), std::string::npos) << what;
        EXPECT_NE(what.find("missing.png"), std::string::npos) << what;
    }
}

TEST(LookTable, EachFuelLevelFillsTheGaugeToItsLevelAndWarnsWhenLow) {
    const LookTable table = shipped();
    constexpr int kLevels = 11;
    float last_fill = -1.0f;
    for (int level = 0; level <= kLevels; ++level) {
        SCOPED_TRACE(level);
        const auto* look = table.image("fuel_" + std::to_string(level));
        ASSERT_NE(look, nullptr);
        EXPECT_NEAR(look->fill, static_cast<float>(level) / kLevels, 1e-3f);
        EXPECT_GT(look->fill, last_fill);
        last_fill = look->fill;
        EXPECT_TRUE(look->has_track);  // the empty part still shows where full would be
        const td::Color c = look->color;
        if (level >= 6)  // green
            EXPECT_TRUE(c.g > c.r && c.g > c.b) << c.r << " " << c.g << " " << c.b;
        else if (level >= 3)  // amber
            EXPECT_TRUE(c.r > 0.8f && c.g > 0.4f && c.g < c.r && c.b < 0.3f)
                << c.r << " " << c.g << " " << c.b;
        else  // red
            EXPECT_TRUE(c.r > 0.7f && c.g < 0.3f && c.b < 0.3f) << c.r << " " << c.g << " " << c.b;
    }
}

}  // namespace
