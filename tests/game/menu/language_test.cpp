// The language switch: the three buttons, the text-by-key request it makes, and the three text
// tables that every key-bound label of the menu reads from.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/services/device.h"
#include "engine/services/localization.h"
#include "game/menu/LocolizeTest.h"
#include "menu_fixture.h"
#include "tests/support/temp_dir.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// The names serve both as file stems, with read_table adding ".txt", and as the values the tests
// expect under keys::localization, so the spelling has to match in both places.
constexpr const char* kLanguages[] = {"English", "Russian", "French"};

// If the file cannot be opened, nothing is inserted into the stream and the parser gets an empty
// string.
td::LocaleTable read_table(const std::string& language) {
    const fs::path file = game::built_in_content_dir() / "locale" / (language + ".txt");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return td::parse_locale_table(content.str(), file.string());
}

// The "{0}"-style placeholders of a text, with repeats.
std::multiset<std::string> placeholders(const std::string& text) {
    // A multiset ignores order but counts repeats: "{0} of {1}" equals "{1}: {0}", while "{0} {0}"
    // differs from "{0}".
    std::multiset<std::string> out;
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        // In "a {12}b", open is 2 and end runs from 3 to 5, so substr(2, 4) gives "{12}". For "{}"
        // end stays at open + 1 and nothing is added; for an unclosed "{1" the size check stops
        // text[end] from being read past the text.
        std::size_t end = open + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end > open + 1 && end < text.size() && text[end] == '}')
            out.insert(text.substr(open, end - open + 1));
    }
    return out;
}

class LanguageSwitch : public MenuTest {
  protected:
    LocolizeTest& switcher() { return *at("Canvas/Settings/Language").get_component<LocolizeTest>(); }
    std::string current_text() { return text_of("Canvas/Settings/Language/Current"); }
    // Opens the settings panel, so the switch has started.
    void open_settings() {
        // Needs load_menu() first, because menu() dereferences Menu_Manager::instance. The panel
        // becomes active at once, and the frame then lets its components start.
        menu().setting();
        frame();
    }
};

TEST_F(LanguageSwitch, TheThreeTablesHoldTheSameKeysWithTextAndTheSamePlaceholders) {
    const td::LocaleTable english = read_table("English");
    ASSERT_FALSE(english.empty());
    // English is compared with itself too, which is what applies the empty-text check to it.
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        const td::LocaleTable table = read_table(language);
        for (const auto& [key, text] : english) {
            auto it = table.find(key);
            // Fatal rather than EXPECT, because the next lines dereference the iterator.
            ASSERT_NE(it, table.end()) << key;
            EXPECT_FALSE(it->second.empty()) << key;
            EXPECT_EQ(placeholders(it->second), placeholders(text)) << key;
        }
        // The loop above finds keys missing from a translation; this one finds keys that English
        // lacks.
        for (const auto& [key, text] : table) EXPECT_TRUE(english.contains(key)) << key;
        // Named outright, since three tables that all lacked these keys would still agree with
        // each other.
        for (const char* k : {"localization1", "localization2", "localization3"})
            EXPECT_TRUE(table.contains(k));
    }
}

TEST_F(LanguageSwitch, EveryKeyBoundLabelOfTheMenuHasItsTextInEveryLanguage) {
    load_menu();
    std::vector<td::LocalizedText*> labels = world().find_components<td::LocalizedText>(true);
    // Keeps the loops below from passing on an empty or nearly empty list of labels.
    ASSERT_GT(labels.size(), 20u);
    for (const char* language : kLanguages) {
        const td::LocaleTable table = read_table(language);
        for (const td::LocalizedText* l : labels)
            EXPECT_TRUE(table.contains(l->key))
                << language << ": " << l->object().path() << " key " << l->key;
    }
}

TEST_F(LanguageSwitch, StartShowsTheCurrentLanguageAndEachButtonItsOwnNameInTheNewTable) {
    load_menu();
    open_settings();
    // At start the text has a dash and the stored language name; after a button press it has no
    // dash and a name looked up in the new table.
    EXPECT_EQ(current_text(), "Current localization - English");
    EXPECT_EQ(text_of("Canvas/Menu/Play/Label"), "Play");

    switcher().Russian();
    EXPECT_EQ(store().get_string(keys::localization), "Russian");
    EXPECT_EQ(current_text(), "Current localization Русский");
    // No frame has run since the press, so a label on the open panel changes within the call
    // itself.
    EXPECT_EQ(text_of("Canvas/Settings/Back/Label"), "Назад");
    // Labels on hidden panels read the new table when they next show.
    menu().backToMenu();
    // Long enough for the one-second swap that closes the settings panel.
    run(1.05);
    EXPECT_EQ(text_of("Canvas/Menu/Play/Label"), "Играть");

    switcher().French();
    EXPECT_EQ(current_text(), "Current localization Français");
    switcher().English();
    EXPECT_EQ(current_text(), "Current localization English");
    EXPECT_EQ(store().get_string(keys::localization), "English");
}

TEST_F(LanguageSwitch, TheChoiceSurvivesARestartAndAFirstStartFollowsTheDevice) {
    load_menu();
    open_settings();
    switcher().Russian();
    // The store has to be moved out before new_process() destroys the engine that owns it, and put
    // back before the menu loads and reads it.
    td::SettingsStore kept = std::move(store());
    new_process();
    engine().set_store(std::move(kept));
    load_menu();
    open_settings();
    EXPECT_EQ(current_text(), "Current localization - Russian");
    EXPECT_EQ(text_of("Canvas/Settings/Title"), "Настройки");
    menu().delay_play();  // the store's captions follow too
    frame();
    EXPECT_EQ(text_of("Store/StorePanel/Title"), "АНГАР");
    EXPECT_EQ(text_of("Store/StorePanel/Ratings/Bar4/Caption"), "Топливо");

    new_process();
    // The new process has an empty store, so the load takes the device's language and also stores
    // it, before the settings panel is opened.
    engine().system<td::Device>()->set_system_language("French");
    load_menu();
    EXPECT_EQ(store().get_string(keys::localization), "French");
    EXPECT_EQ(text_of("Canvas/Menu/Play/Label"), "Jouer");
    open_settings();
    EXPECT_EQ(current_text(), "Current localization - French");
}

TEST_F(LanguageSwitch, TextByKeyNeedsAKeyAndALanguageButReadsTheCurrentTable) {
    auto& l = engine().require_system<td::Localization>();
    l.set_language("Russian");
    EXPECT_EQ(l.text("localization1", "English"), "Английский");
    // The language argument must not be empty but does not select the table: with Russian set,
    // asking for "French" still gives the Russian text.
    EXPECT_EQ(l.text("localization1", "French"), "Английский");
    EXPECT_EQ(l.text("", "English"), "[EMPTY]");
    EXPECT_EQ(l.text("localization1", ""), "[EMPTY]");
    EXPECT_EQ(l.text("no_such_key", "English"), "[ERROR KEY no_such_key]");
}

TEST_F(LanguageSwitch, AMissingKeyShowsTheErrorTextWithTheKeyInIt) {
    const td::test::TempDir temp{"td-menu-locale"};
    const fs::path& dir = temp.path();
    for (const char* language : kLanguages) {
        std::ofstream out(dir / (std::string(language) + ".txt"));
        out << "localization1 = E\nlocalization2 = R\n";
        // French() looks up localization3, so leaving that line out of the French file makes its
        // lookup miss.
        if (std::string(language) != "French") out << "localization3 = F\n";
    }
    // Done before load_menu() so that the menu's texts come from these small files.
    engine().add_system<td::Localization>(engine(), dir);
    load_menu();
    open_settings();
    switcher().French();
    EXPECT_EQ(current_text(), "Current localization [ERROR KEY localization3]");
    // The error text does not stick: the next switch finds localization2 and shows "R".
    switcher().Russian();
    EXPECT_EQ(current_text(), "Current localization R");
}

}  // namespace
}  // namespace game::test
