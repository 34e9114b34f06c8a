// Localization: reading tables, text by key with the missing and empty markers, switching language
// (stored, and shown by every LocalizedText at once), the start-up choice from the store or the
// system language, and the shipped tables themselves.
#include "engine/services/localization.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/services/device.h"
#include "engine/services/local_ads.h"
#include "engine/ui/text.h"
#include "tests/support/alloc_counter.h"
#include "tests/support/temp_dir.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// A temporary folder of language files. write() puts a whole file there through an unnamed stream,
// which is closed at the end of the statement, so the content is on disk when the call returns.
struct TableDir : test::TempDir {
    TableDir() : TempDir("td-locale") {}
    void write(const std::string& name, const std::string& content) const {
        std::ofstream(*this / name, std::ios::binary) << content;
    }
};

// Prepares a small set of tables and builds labels that use them. A test makes its own Engine and
// often stores a language first, so that the start-up choice does not depend on the locale of the
// machine.
class LocalizationTest : public ::testing::Test {
  protected:
    // The gaps matter: French lacks "farewell" and "blank", which the checks for missing keys use,
    // and notes.md is there to show that a file of another type does not count as a language.
    void SetUp() override {
        register_service_classes();
        ClassRegistry::global().add<Text>("Text");
        dir.write("English.txt", "# test table\ngreeting = Hello\nfarewell = Bye\nblank =\n");
        dir.write("Russian.txt", "greeting = Привет\nfarewell = Пока\nblank = \n");
        dir.write("French.txt", "greeting = Bonjour\n");
        dir.write("notes.md", "not a table");
    }

    // Adding the system does not yet choose a language; that happens at the first use or the first
    // frame, so a test may still prepare things after this call.
    Localization& add_localization(Engine& e) { return e.add_system<Localization>(e, dir.path()); }

    // Makes an object with a Text and a LocalizedText on it and returns the Text, which already
    // shows the translation, because ending the build is what enables the component. The reference
    // is good only while the object lives.
    Text& make_label(Engine& e, const std::string& name, const std::string& key) {
        e.world().begin_build();  // the key is set before the component is enabled, as a scene does
        auto& o = e.world().create_object(name);
        auto& text = o.add_component<Text>();
        auto& lt = o.add_component<LocalizedText>();
        lt.key = key;
        e.world().end_build();
        return text;
    }

    TableDir dir;
};

TEST(LocaleTable, ParsesEntriesEscapesCommentsAndLineEndings) {
    const auto t = parse_locale_table(
        "\xEF\xBB\xBF# comment\r\n"
        "\n"
        "  a = one  \r\n"
        "b=two=three\n"
        "c = line1\\nline2\n"
        "d = back\\\\slash\n"
        "   # indented comment\n"
        "e = # not a comment\n"
        "f =\n"
        "g = Français",
        "t");
    const LocaleTable expected = {{"a", "one"},         {"b", "two=three"},       {"c", "line1\nline2"},
                                  {"d", "back\\slash"}, {"e", "# not a comment"}, {"f", ""},
                                  {"g", "Français"}};
    EXPECT_EQ(t, expected);
    // Every form of UTF-8 passes, up to the last code point.
    EXPECT_EQ(
        parse_locale_table("a = \xC2\x80 \xE0\xA0\x80 \xED\x9F\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF\n", "t")
            .at("a")
            .size(),
        2u + 3 + 3 + 4 + 4 + 4);
}

TEST(LocaleTable, RejectsMalformedLinesNamingTheLine) {
    struct Case {
        const char* content;
        const char* message;
    };
    const Case cases[] = {
        {"a = 1\nno equals sign\n", "t:2: expected 'key = text'"},
        {" = text\n", "t:1: empty key"},
        {"two words = x\n", "t:1: blank inside key"},
        {"a = 1\n\na = 2\n", "t:3: key 'a' appears twice"},
        {"a = tab\\t\n", "t:1: unknown escape '\\t'"},
        {"a = trailing\\\n", "t:1: '\\' at the end of the text"},
        // Texts go to widgets, the store and reports, which take UTF-8 only.
        {"a = 1\nb = TOUCH\xFF\n", "t:2: not UTF-8 text (byte 0xFF at column 10)"},
        {"a = \x80\n", "t:1: not UTF-8 text (byte 0x80 at column 5)"},              // a lone continuation
        {"a = \xC0\xAF\n", "t:1: not UTF-8 text (byte 0xC0 at column 5)"},          // an overlong '/'
        {"a = \xE0\x80\xAF\n", "t:1: not UTF-8 text (byte 0xE0 at column 5)"},      // overlong in three
        {"a = \xED\xA0\x80\n", "t:1: not UTF-8 text (byte 0xED at column 5)"},      // a surrogate
        {"a = \xF4\x90\x80\x80\n", "t:1: not UTF-8 text (byte 0xF4 at column 5)"},  // past U+10FFFF
        {"a = \xC3\n", "t:1: not UTF-8 text (byte 0xC3 at column 5)"},              // cut short
        {"# \xFE comment\n", "t:1: not UTF-8 text (byte 0xFE at column 3)"},
        {"k\xE9y = x\n", "t:1: not UTF-8 text (byte 0xE9 at column 2)"},
    };
    for (const Case& c : cases) {
        try {
            parse_locale_table(c.content, "t");
            ADD_FAILURE() << "accepted: " << c.content;
        } catch (const LocaleError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(LocalizationTest, TextByKeyWithMarkersForMissingAndEmpty) {
    Engine engine;
    engine.store().set_string("localization", "English");
    auto& loc = add_localization(engine);
    EXPECT_EQ(loc.text("greeting"), "Hello");
    EXPECT_EQ(loc.text("nope"), "[ERROR KEY nope]");
    EXPECT_EQ(loc.text(""), "[ERROR KEY ]");
    EXPECT_EQ(loc.text("blank"), "[EMPTY]");
    ASSERT_TRUE(loc.set_language("French"));
    EXPECT_EQ(loc.text("greeting"), "Bonjour");
    EXPECT_EQ(loc.text("farewell"), "[ERROR KEY farewell]");  // no fallback to another table
}

TEST_F(LocalizationTest, SetLanguageStoresItAndUpdatesEveryLabelAtOnce) {
    Engine engine;
    engine.store().set_string("localization", "English");
    auto& loc = add_localization(engine);
    Text& hello = make_label(engine, "Hello", "greeting");
    Text& bye = make_label(engine, "Bye", "farewell");
    EXPECT_EQ(hello.text, "Hello");
    EXPECT_EQ(bye.text, "Bye");

    ASSERT_TRUE(loc.set_language("Russian"));
    EXPECT_EQ(loc.current_language(), "Russian");
    EXPECT_EQ(engine.store().get_string("localization"), "Russian");
    EXPECT_EQ(hello.text, "Привет");
    EXPECT_EQ(bye.text, "Пока");
    EXPECT_EQ(hello.object().get_component<LocalizedText>()->shown_text(), "Привет");

    // A disabled label is not told, and catches up when enabled again.
    bye.object().set_active(false);
    // Overwriting the text by hand shows that the switch leaves a disabled label alone. Enabling
    // it fetches the text anew, and as French has no "farewell" the marker appears rather than the
    // older Russian word.
    bye.text = "stale";
    ASSERT_TRUE(loc.set_language("French"));
    EXPECT_EQ(bye.text, "stale");
    EXPECT_EQ(hello.text, "Bonjour");
    bye.object().set_active(true);
    EXPECT_EQ(bye.text, "[ERROR KEY farewell]");

    // A destroyed label is gone from the listeners.
    engine.world().destroy(hello.object());
    // The frame comes between destroy and the switch so that the removal is complete. The
    // reference hello must not be used from here on.
    engine.frame(0.1f);
    ASSERT_TRUE(loc.set_language("English"));
    EXPECT_EQ(bye.text, "Bye");
}

TEST_F(LocalizationTest, UnknownLanguagesChangeNothing) {
    Engine engine;
    engine.store().set_string("localization", "Russian");
    auto& loc = add_localization(engine);
    Text& hello = make_label(engine, "Hello", "greeting");
    // Names must match a table exactly: lower case, a path, an added extension and the name of the
    // .md file are refused, and so are an empty name and a language without a table.
    for (const char* name : {"German", "", "notes", "../English", "English.txt", "english"}) {
        EXPECT_FALSE(loc.set_language(name)) << name;
    }
    EXPECT_EQ(loc.current_language(), "Russian");
    EXPECT_EQ(engine.store().get_string("localization"), "Russian");
    EXPECT_EQ(hello.text, "Привет");
}

TEST_F(LocalizationTest, ALabelCanChangeItsKey) {
    Engine engine;
    engine.store().set_string("localization", "English");
    add_localization(engine);
    Text& label = make_label(engine, "Label", "greeting");
    auto* lt = label.object().get_component<LocalizedText>();
    lt->key = "farewell";
    const ClassInfo* info = ClassRegistry::global().find("LocalizedText");
    ASSERT_NE(info, nullptr);
    // The operation registered as "refresh" is found by name through the class registry and takes
    // no argument. Running it makes the label look up its text under the new key.
    info->find_op("refresh")->invoke(*lt, Arg::none());
    EXPECT_EQ(label.text, "Bye");
}

TEST_F(LocalizationTest, StartUpPrefersTheStoredLanguageThenTheSystemLanguage) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        std::string system;
        std::string language;
    };
    // In the third row the system language is Russian, yet English comes out: an unknown stored
    // name goes straight to English and the system language is not used. It counts only when
    // nothing is stored.
    const Case cases[] = {
        {"stored wins", "French", "Russian", "French"},
        {"system language when nothing is stored", std::nullopt, "Russian", "Russian"},
        {"an unknown stored language falls back to English", "Klingon", "Russian", "English"},
        {"an unknown system language falls back to English", std::nullopt, "German", "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        if (c.stored) engine.store().set_string("localization", *c.stored);
        auto& device = engine.add_system<Device>(engine);
        device.set_system_language(c.system);
        auto& loc = add_localization(engine);
        Text& hello = make_label(engine, "Hello", "greeting");
        EXPECT_EQ(loc.current_language(), c.language);
        // The store always names the table shown.
        EXPECT_EQ(engine.store().get_string("localization"), c.language);
        EXPECT_EQ(hello.text, loc.text("greeting"));
    }
}

TEST_F(LocalizationTest, StartUpRunsAtTheFirstFrameWithoutAnyUse) {
    Engine engine;
    engine.add_system<Device>(engine).set_system_language("French");
    add_localization(engine);
    EXPECT_FALSE(engine.store().has("localization"));
    engine.frame(0.1f);
    EXPECT_EQ(engine.store().get_string("localization"), "French");
}

TEST_F(LocalizationTest, WithoutADeviceTheEnvironmentGivesTheSystemLanguage) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
    for (const char* n : names) {
        const char* v = std::getenv(n);
        saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        unsetenv(n);
    }
    setenv("LANG", "ru_RU.UTF-8", 1);
    Engine engine;
    auto& loc = add_localization(engine);
    // The choice is made here, so LANG must still be set. The name is copied and the environment
    // put back before the check, so the changed variables do not reach later tests.
    const std::string language = loc.current_language();
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);
    }
    EXPECT_EQ(language, "Russian");
}

TEST_F(LocalizationTest, ABrokenTableFailsLoudly) {
    // Replaces the good table with a line that has no '='. The error comes out of the first use,
    // not out of adding the system or storing the name.
    dir.write("Russian.txt", "greeting Привет\n");
    Engine engine;
    engine.store().set_string("localization", "Russian");
    auto& loc = add_localization(engine);
    EXPECT_THROW(loc.current_language(), LocaleError);
}

TEST_F(LocalizationTest, QuietFramesOfAllServicesAllocateNothing) {
    Engine engine;
    auto& device = engine.add_system<Device>(engine);
    device.set_system_language("French");
    auto& ads = engine.add_system<LocalAds>(engine);
    ads.on_banner_loaded = [] {};
    add_localization(engine);
    make_label(engine, "Hello", "greeting");
    ads.request_banner("banner-unit", BannerPosition::Bottom);
    // Two frames first let one-time work happen, such as the start-up choice of a language. What
    // is counted afterwards is the steady state.
    engine.run_frames(2, 0.1f);
    const LocalDateTime before = device.now();
    {
        test::AllocationCounter counter;
        engine.run_frames(30, 0.1f);
        EXPECT_EQ(counter.allocations(), 0);
    }
    EXPECT_NE(device.now(), before);  // the frames did run the services
}

TEST(ShippedLocale, EachTableNamesTheLanguagesInItsOwnLanguage) {
    const fs::path dir = fs::path(TOUCHDOWN_CONTENT_DIR) / "locale";
    struct Case {
        const char* language;
        const char* names[3];
    };
    // The three names stand in the order of the keys localization1 to localization3: English,
    // Russian and French, each written in the language of the table. Being able to switch to a
    // table also shows that it exists and parses.
    const Case cases[] = {
        {"English", {"English", "Russian", "French"}},
        {"Russian", {"Английский", "Русский", "Французский"}},
        {"French", {"Anglais", "Russe", "Français"}},
    };
    Engine engine;
    engine.store().set_string("localization", "English");
    auto& loc = engine.add_system<Localization>(engine, dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(loc.set_language(c.language));
        EXPECT_EQ(loc.text("localization1"), c.names[0]);
        EXPECT_EQ(loc.text("localization2"), c.names[1]);
        EXPECT_EQ(loc.text("localization3"), c.names[2]);
    }
}

}  // namespace
}  // namespace td
