// The briefing typewriter: one letter per step into the selected mission's label, a fresh start at
// every selection, letters skipped while the mission panel is hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "game/mission/Game_Manager.h"
#include "menu_fixture.h"

namespace game::test {
namespace {

// Loads the menu scene with chosen briefing texts and letter pause, selects a mission and checks
// how much of its text has reached that mission's label. texts_with fills the 21 entries, with the
// mission under test at index mission - 1, and open_panel brings the mission panel to the front,
// since letters typed behind it are lost. Tests then press a level button and run frames or
// seconds. The last two tests use the menu's own texts instead and compare them with each other
// and with the mission scene files.
nlohmann::json texts_with(int mission, const std::string& text) {
    nlohmann::json all = nlohmann::json::array();
    for (int n = 1; n <= 21; ++n) all.push_back(n == mission ? text : "Briefing " + std::to_string(n));
    return all;
}

class Briefing : public MenuTest {
  protected:
    Menu_Manager& open_panel(const nlohmann::json& fields) {
        Menu_Manager& m = load_menu(fields);
        m.delay_play();
        m.select_level_dialogue();
        return m;
    }
    // Counts bytes, which equals letters only for ASCII texts. The test with Cyrillic letters
    // compares whole strings instead.
    static std::size_t typed(Menu_Manager& m, int n) {
        return m.mission[static_cast<std::size_t>(n - 1)]->text.size();
    }
};

TEST_F(Briefing, SelectingAMissionTypesItsOwnTextIntoItsOwnLabelOnly) {
    const std::string text(50, 'x');
    Menu_Manager& m = open_panel({{"all_objective_text", texts_with(4, text)}, {"letterPause", 0.2}});
    m.level4_Button();
    for (int n = 1; n <= 21; ++n) {
        td::Text* label = m.mission[static_cast<std::size_t>(n - 1)];
        if (n == 4) {
            EXPECT_TRUE(label->enabled());
            EXPECT_TRUE(label->object().active_self());
        } else {
            EXPECT_FALSE(label->enabled()) << n;
            EXPECT_EQ(label->text, "") << n;
        }
    }
    // Checked before any frame has run, so the button press itself types the first letter.
    EXPECT_EQ(typed(m, 4), 1u) << "the first letter shows at once";
    // 50 letters at 0.2 s take 50 frames plus 10 seconds.
    run(10.0);
    // Each letter costs its pause plus a frame. Without that extra frame, 49 pauses of 0.2 s would
    // end at 9.8 s and the text would already be complete here.
    EXPECT_LT(typed(m, 4), 50u);
    EXPECT_GT(typed(m, 4), 40u);
    run(1.0);
    EXPECT_EQ(m.mission[3]->text, text);
}

TEST_F(Briefing, ANewSelectionEmptiesTheOldLabelAndStartsFromTheFirstLetter) {
    auto all = texts_with(4, "abcdefghijklmnopqrstuvwxyz");
    // Index 4 is mission 5, the second selection; its letters differ from mission 4's, so text in
    // the wrong label would stand out.
    all[4] = "ZYXWVUTSRQ";
    Menu_Manager& m = open_panel({{"all_objective_text", all}, {"letterPause", 0.2}});
    m.level4_Button();
    run(1.0);
    EXPECT_GT(typed(m, 4), 2u);
    m.level5_Button();
    // No frame has run since the press: the old label is emptied and disabled by the selection
    // itself.
    EXPECT_EQ(m.mission[3]->text, "");
    EXPECT_FALSE(m.mission[3]->enabled());
    EXPECT_EQ(m.mission[4]->text, "Z");
    // Far more than ten letters need, which also gives a routine left over from mission 4 time to
    // betray itself.
    run(5.0);
    EXPECT_EQ(m.mission[4]->text, "ZYXWVUTSRQ");
    EXPECT_EQ(m.mission[3]->text, "") << "the stopped routine types nothing more";
}

TEST_F(Briefing, AnEmptyTextLeavesTheLabelEnabledAndEmpty) {
    Menu_Manager& m = open_panel({{"all_objective_text", texts_with(6, "")}});
    m.level6_Button();
    run(0.5);
    EXPECT_TRUE(m.mission[5]->enabled());
    EXPECT_EQ(m.mission[5]->text, "");
}

TEST_F(Briefing, WithoutAPauseOneLetterIsTypedPerFrame) {
    Menu_Manager& m =
        open_panel({{"all_objective_text", texts_with(2, std::string(40, 'y'))}, {"letterPause", 0.0}});
    m.level2_Button();
    frames(10);
    // One letter comes with the press and one with each of ten frames, making 11; the lower bound
    // allows for one frame of lag.
    EXPECT_GE(typed(m, 2), 10u);
    EXPECT_LE(typed(m, 2), 11u);
}

TEST_F(Briefing, LettersAreSixteenBitUnitsWhateverTheScript) {
    // Five Cyrillic letters are five steps; a letter beyond 16 bits is two steps and shows whole.
    Menu_Manager& m =
        open_panel({{"all_objective_text", texts_with(7, "Полёт\xF0\x9F\x9A\x81!")}, {"letterPause", 0.0}});
    m.level7_Button();
    // The press types one letter and four frames add four, which completes the five Cyrillic
    // letters.
    frames(4);
    EXPECT_EQ(m.mission[6]->text, "Полёт");
    frames(1);
    EXPECT_EQ(m.mission[6]->text, "Полёт") << "the first half of the pair shows nothing yet";
    frames(1);
    EXPECT_EQ(m.mission[6]->text, "Полёт\xF0\x9F\x9A\x81");
    frames(1);
    EXPECT_EQ(m.mission[6]->text, "Полёт\xF0\x9F\x9A\x81!");
}

TEST_F(Briefing, LettersDueWhileThePanelIsHiddenAreSkipped) {
    // Continuing after mission 2: the store is in front while mission 3's briefing types.
    store().set_int(keys::level_Unlocked, 3);
    // These values must be in place before load_menu, because the menu selects mission 3 and
    // starts its briefing while loading, without a button press.
    Game_Manager::isLevel_Continue = true;
    Game_Manager::current_Level_unlocked = 3;
    Menu_Manager& m =
        load_menu({{"all_objective_text", texts_with(3, std::string(30, 'z'))}, {"letterPause", 0.1}});
    EXPECT_EQ(m.level_number, 3);
    EXPECT_EQ(typed(m, 3), 0u);
    run(1.0);
    EXPECT_EQ(typed(m, 3), 0u);
    m.select_level_dialogue();
    run(1.0);
    const std::size_t shown = typed(m, 3);
    EXPECT_GT(shown, 0u);
    run(5.0);
    // About 7 s have passed, while 30 letters at 0.1 s need 3 s plus 30 frames. The typing is
    // therefore finished, and the shortfall comes from skipped letters rather than from lack of
    // time.
    EXPECT_LT(typed(m, 3), 30u) << "the letters that fell due while hidden never show";
    EXPECT_GT(typed(m, 3), shown);
}

TEST_F(Briefing, TheSceneHoldsABriefingForEveryMission) {
    Menu_Manager& m = load_menu();
    ASSERT_EQ(m.all_objective_text.size(), 21u);
    ASSERT_EQ(m.mission.size(), 21u);
    for (int n = 1; n <= 21; ++n) {
        const std::string& text = m.all_objective_text[static_cast<std::size_t>(n - 1)];
        EXPECT_GT(text.size(), 40u) << n;
        EXPECT_NE(m.mission[static_cast<std::size_t>(n - 1)], nullptr) << n;
        // Compares with earlier missions only, so each pair is checked once.
        for (int k = 1; k < n; ++k)
            EXPECT_NE(text, m.all_objective_text[static_cast<std::size_t>(k - 1)]) << n << k;
    }
}

// The first value of `key` anywhere in `doc`, or null.
const nlohmann::json* find_key(const nlohmann::json& doc, const std::string& key) {
    // An object's own key wins over one nested deeper; after that the search goes depth first,
    // through object members in sorted key order. The result points into doc, so doc must outlive
    // it. A null result means the key is absent, whereas a key holding JSON null still gives a
    // pointer.
    if (doc.is_object()) {
        if (auto it = doc.find(key); it != doc.end()) return &*it;
        for (const auto& [k, v] : doc.items())
            if (const auto* found = find_key(v, key)) return found;
    } else if (doc.is_array()) {
        for (const auto& v : doc)
            if (const auto* found = find_key(v, key)) return found;
    }
    return nullptr;
}

TEST_F(Briefing, EachBriefingTellsWhatItsMissionSceneAsks) {
    Menu_Manager& m = load_menu();
    const auto scenes = game::built_in_content_dir() / "scenes";
    int timed = 0;
    for (int n = 1; n <= 21; ++n) {
        SCOPED_TRACE("mission " + std::to_string(n));
        char file[32];
        // Pads to two digits: mission 1 reads mission01.json.
        std::snprintf(file, sizeof file, "mission%02d.json", n);
        const nlohmann::json doc = td::read_json_file(scenes / file, file);
        // Wrapped to the label's width: read the line breaks as blanks.
        std::string text = m.all_objective_text[static_cast<std::size_t>(n - 1)];
        std::replace(text.begin(), text.end(), '\n', ' ');
        const auto* time_based = find_key(doc, "isTime_Based");
        // A scene without the key counts as untimed, and its briefing must then not mention
        // seconds at all.
        if (time_based && time_based->get<bool>()) {
            ++timed;
            const auto* seconds = find_key(doc, "missionTime");
            ASSERT_NE(seconds, nullptr);
            EXPECT_NE(text.find(std::to_string(seconds->get<int>()) + " seconds"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find(" seconds"), std::string::npos)
                << "an untimed mission promises a clock: " << text;
        }
        const auto* seagull = find_key(doc, "isSegull_level");
        // Leaves out the first letter so that both "Seagull" and "seagull" match. The equality
        // works both ways: the word must appear in seagull missions and in no others, and likewise
        // "throttle" for demo missions below.
        EXPECT_EQ(seagull && seagull->get<bool>(), text.find("eagull") != std::string::npos) << text;
        const auto* demo = find_key(doc, "isDemo_level");
        EXPECT_EQ(demo && demo->get<bool>(), text.find("throttle") != std::string::npos) << text;
    }
    // Keeps the loop from passing emptily: if the key were renamed in the scenes, every mission
    // would look untimed.
    EXPECT_GE(timed, 3);
}

}  // namespace
}  // namespace game::test
