// The menu's first-run values, its panels with their closing clips and one-second swaps, the back
// key in each panel and overlay, the audio switches, the links and the quit dialogue.
#include <gtest/gtest.h>

#include "engine/anim/animation_player.h"
#include "engine/services/device.h"
#include "game/audio/MyAudioSettings.h"
#include "game/core/outside_pages.h"
#include "game/mission/Game_Manager.h"
#include "menu_fixture.h"

namespace game::test {
namespace {

// The tests call Menu_Manager methods directly or press the scripted back key, then advance game
// time in 1/60 s frames and read which objects are active, how the clips run and what the store
// holds. Waits of 1.05 s step just past a one-second panel swap, while a wait beyond 2 s outlasts
// the back-key lock, which shows as anim_played being false.
class MenuPanels : public MenuTest {};

TEST_F(MenuPanels, FirstLoadWritesFirstRunValuesAndShowsTheMainMenuWithMissionOneSelected) {
    Menu_Manager& m = load_menu();
    EXPECT_EQ(store().get_string(keys::AdStatus), "true");
    EXPECT_EQ(store().get_int(keys::level_Unlocked), 1);
    ASSERT_TRUE(store().has(keys::level_played));
    EXPECT_EQ(store().get_int(keys::level_played), 0);
    // The store of the same scene writes the balances and the bonus clock.
    EXPECT_EQ(store().get_int(keys::p_Cash), 5000);
    // The menu path starts life cash at 40000; a mission loaded directly starts from 100000 less
    // its entry fee.
    EXPECT_EQ(store().get_int(keys::health_Index), 40000);
    EXPECT_TRUE(store().has(keys::lastTime));
    EXPECT_TRUE(active(m.menu));
    for (auto* panel : {m.store_obj, m.levelsDialogue, m.settingDialogue, m.quitDialogue})
        EXPECT_FALSE(active(panel));
    EXPECT_EQ(m.level_number, 1);
    // active_self() reads the object's own flag. The mission panel is hidden here, so active()
    // would be false for both buttons of the pair and could not tell which one is switched on.
    EXPECT_TRUE(m.levels_buttons[0]->active_self());
    EXPECT_FALSE(m.levels_disable_buttons[0]->active_self());
    EXPECT_EQ(m.missions_Text->text, "10000");
    EXPECT_TRUE(m.start->active_self());
    EXPECT_FALSE(m.start_disable->active_self());
    EXPECT_FALSE(Menu_Manager::isPlay);
    EXPECT_EQ(engine().time().time_scale, 1.0f);
    EXPECT_TRUE(engine().system<td::Device>()->keep_screen_awake);
}

TEST_F(MenuPanels, EachPanelCarriesItsOwnClip) {
    Menu_Manager& m = load_menu();
    // Clips are looked up by exact name, including the space in "setting_anim 1"; the other tests
    // use these same strings with is_playing() and speed().
    const std::pair<td::AnimationPlayer*, const char*> clips[] = {
        {m.menu_ani, "menu_anim"},    {m.store_ani, "store_anim"},       {m.quit_ani, "quit_anim"},
        {m.level_ani, "levels_anim"}, {m.setting_ani, "setting_anim 1"},
    };
    for (const auto& [player, clip] : clips) {
        ASSERT_NE(player, nullptr) << clip;
        EXPECT_TRUE(player->has_clip(clip)) << clip;
    }
}

TEST_F(MenuPanels, AMissionLoadedWithoutTheMenuKeepsItsOwnFirstRunLifeCash) {
    // Scene 1 is the menu, so index 2 goes straight to a mission and the menu's first-run writes
    // do not happen, as the two missing keys show.
    engine().scenes().load_now(2);
    frames(2);
    EXPECT_FALSE(store().has(keys::p_Cash));
    EXPECT_FALSE(store().has(keys::AdStatus));
    // The entry fee of mission 1 has already been taken from the 100000 by the second frame.
    EXPECT_EQ(store().get_int(keys::health_Index), 100000 - Menu_Manager::entry_fee(1));
}

TEST_F(MenuPanels, StoredValuesAreKeptAndUnlockAllLevelsForcesTwentyTwoOnEveryLoad) {
    // Written before the load, so this shows that first-run values fill in only what is missing.
    store().set_int(keys::level_Unlocked, 7);
    store().set_int(keys::level_played, 5);
    store().set_string(keys::AdStatus, "false");
    Menu_Manager& m = load_menu();
    EXPECT_EQ(m.level_unlocked, 7);
    EXPECT_EQ(m.level_played, 5);
    EXPECT_EQ(store().get_string(keys::AdStatus), "false");

    // Covers values below and above the target: 0, 5 and 999 all become 22, so the flag overwrites
    // the stored number rather than raising it.
    for (int stored : {0, 5, 999}) {
        store().set_int(keys::level_Unlocked, stored);
        Menu_Manager& u = load_menu({{"unlock_All_levels", true}});
        EXPECT_EQ(store().get_int(keys::level_Unlocked), 22) << stored;
        EXPECT_EQ(u.level_unlocked, 22) << stored;
    }
}

TEST_F(MenuPanels, DeletePrefsEmptiesTheStoreEveryFrameAndTheNextLoadWritesFirstRunValues) {
    load_menu({{"deletePrefs", true}});
    EXPECT_FALSE(store().has(keys::level_Unlocked));
    // A value written after the load is gone one frame later, which shows that the wipe repeats
    // and is not a single step of loading.
    store().set_int(keys::p_Cash, 10);
    frame();
    EXPECT_FALSE(store().has(keys::p_Cash));
    // Without fields, load_menu() loads the unchanged scene, so deletePrefs is off again and the
    // first-run values stay in the store.
    load_menu();
    EXPECT_EQ(store().get_int(keys::level_Unlocked), 1);
    EXPECT_EQ(store().get_string(keys::AdStatus), "true");
}

TEST_F(MenuPanels, PlayClosesTheMenuClipAndOpensTheStoreOneSecondLater) {
    Menu_Manager& m = load_menu();
    m.play();
    auto* clip = m.menu_ani;
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->is_playing("menu_anim"));
    // Closing is the opening clip played backwards, hence speed -1.
    EXPECT_EQ(clip->speed("menu_anim"), -1.0f);
    EXPECT_TRUE(Menu_Manager::isPlay);
    // play() hides the static aircraft at once, before the swap; store_View() leaves it shown.
    EXPECT_FALSE(active(m.static_plane));
    EXPECT_FALSE(m.anim_played);
    // The checks at 0.9 s and 1.1 s bracket the swap. After it the loading cover is up,
    // container_Slider is active by 2.1 s, the cover is gone by 3.1 s, and anim_played turns true
    // between 3.1 s and 4.1 s.
    run(0.9);
    EXPECT_TRUE(active(m.menu));
    EXPECT_FALSE(active(m.temploading));
    run(0.2);  // 1.1 s
    EXPECT_FALSE(active(m.menu));
    EXPECT_TRUE(active(m.store_obj));
    // The speed is back at 1 after the close, so the menu's clip can open forwards next time.
    EXPECT_EQ(clip->speed("menu_anim"), 1.0f);
    EXPECT_TRUE(active(m.temploading));
    run(1.0);  // 2.1 s
    EXPECT_TRUE(active(m.container_Slider));
    EXPECT_FALSE(m.anim_played);
    run(1.0);  // 3.1 s
    EXPECT_FALSE(active(m.temploading));
    EXPECT_FALSE(m.anim_played);
    run(1.0);  // 4.1 s
    EXPECT_TRUE(m.anim_played);
}

TEST_F(MenuPanels, StoreViewKeepsTheStaticAircraftAndLocksTheBackKeyForTwoSeconds) {
    Menu_Manager& m = load_menu();
    m.store_View();
    EXPECT_TRUE(active(m.static_plane));
    run(1.1);
    EXPECT_TRUE(active(m.store_obj));
    EXPECT_FALSE(active(m.temploading));
    press_back();  // locked: ignored
    // An accepted press would run store_anim at -1 to close the store, so another speed means that
    // no close has begun.
    EXPECT_NE(m.store_ani->speed("store_anim"), -1.0f);
    // The 1.1 s, the frame of the press and 0.85 s make 118 frames, about 1.97 s, just short of
    // the two-second lock; the next 0.1 s brings it to about 2.07 s.
    run(0.85);
    EXPECT_TRUE(active(m.store_obj));
    EXPECT_FALSE(m.anim_played);
    run(0.1);
    EXPECT_TRUE(m.anim_played);
}

TEST_F(MenuPanels, EachPanelReturnsToWhereItBelongs) {
    Menu_Manager& m = load_menu();
    // Settings open at once and close with their clip.
    m.setting();
    EXPECT_TRUE(active(m.settingDialogue));
    EXPECT_FALSE(active(m.menu));
    m.backToMenu();
    EXPECT_TRUE(m.setting_ani->is_playing("setting_anim 1"));
    run(1.05);
    EXPECT_TRUE(active(m.menu));
    EXPECT_FALSE(active(m.settingDialogue));

    // Store, then mission selection, which always returns to the store.
    m.play();
    run(1.05);
    // Unlike play(), this swaps store and mission selection at once, with no wait for a clip.
    m.select_level_dialogue();
    EXPECT_TRUE(active(m.levelsDialogue));
    EXPECT_FALSE(active(m.store_obj));
    m.levelToMenu();
    // levelToMenu() undoes two effects of play() immediately, showing the static aircraft and
    // clearing isPlay, while the panel swap itself still takes a second.
    EXPECT_TRUE(active(m.static_plane));
    EXPECT_FALSE(Menu_Manager::isPlay);
    run(1.05);
    EXPECT_FALSE(active(m.levelsDialogue));
    EXPECT_TRUE(active(m.store_obj));
    m.storeToMenu();
    run(1.05);
    EXPECT_TRUE(active(m.menu));
    EXPECT_FALSE(active(m.store_obj));
}

TEST_F(MenuPanels, BackKeyOnTheMainMenuOpensTheQuitDialogueAndTheNextPressClosesIt) {
    Menu_Manager& m = load_menu();
    press_back();
    EXPECT_TRUE(m.isEscape);
    EXPECT_TRUE(m.menu_ani->is_playing("menu_anim"));
    run(1.05);
    EXPECT_TRUE(active(m.quitDialogue));
    EXPECT_FALSE(active(m.menu));
    // About 1.07 s after the first press, so the lock still holds.
    press_back();  // within 2 s of the first: ignored
    EXPECT_TRUE(active(m.quitDialogue));
    EXPECT_FALSE(m.quit_ani->is_playing("quit_anim"));
    // Brings the third press to about 2.08 s after the first but only about 1 s after the second.
    // That it works shows an ignored press does not restart the lock.
    run(1.0);
    press_back();
    EXPECT_FALSE(m.isEscape);
    EXPECT_TRUE(m.quit_ani->is_playing("quit_anim"));
    run(1.05);
    EXPECT_FALSE(active(m.quitDialogue));
    EXPECT_TRUE(active(m.menu));
    EXPECT_FALSE(engine().quit_requested());
}

TEST_F(MenuPanels, BackKeyClosesTheFrontPanelOrOnlyTheOverlayOnIt) {
    // arrange must leave the menu in a state where the back key is accepted, because the loop
    // presses it straight afterwards.
    struct Case {
        const char* name;
        std::function<void(Menu_Manager&)> arrange;
        std::function<void(Menu_Manager&)> check;  // 1.05 s after the back press
    };
    const std::vector<Case> cases = {
        {"store entered with play",
         [this](Menu_Manager& m) {
             m.play();
             // play() holds the back key for about four seconds, so a shorter wait would have the
             // press ignored.
             run(4.05);
         },
         [this](Menu_Manager& m) {
             EXPECT_TRUE(active(m.menu));
             EXPECT_FALSE(active(m.store_obj));
             EXPECT_FALSE(active(m.static_plane)) << "the back key leaves the static aircraft hidden";
             EXPECT_TRUE(Menu_Manager::isPlay) << "and isPlay as it was";
         }},
        {"store with the cash offer",
         [](Menu_Manager& m) {
             // delay_play() brings up the store without the clip and without locking the back key,
             // so the press can follow at once.
             m.delay_play();
             m.inapp_cash_dialogue->set_active(true);
         },
         [this](Menu_Manager& m) {
             EXPECT_TRUE(active(m.store_obj));
             EXPECT_FALSE(m.inapp_cash_dialogue->active_self());
         }},
        {"mission selection",
         [](Menu_Manager& m) {
             m.delay_play();
             m.select_level_dialogue();
         },
         [this](Menu_Manager& m) {
             EXPECT_FALSE(active(m.levelsDialogue));
             EXPECT_TRUE(active(m.store_obj));
         }},
        {"mission selection with the video offer",
         [](Menu_Manager& m) {
             m.delay_play();
             m.select_level_dialogue();
             // In a fresh process only mission 1 is unlocked, so choosing mission 2 brings up the
             // video offer.
             m.level2_Button();
         },
         [this](Menu_Manager& m) {
             EXPECT_TRUE(active(m.levelsDialogue));
             EXPECT_FALSE(m.video_panel->active_self());
         }},
        {"mission selection with the life-cash offer",
         [](Menu_Manager& m) {
             m.delay_play();
             m.select_level_dialogue();
             m.ad_life_dialogue->set_active(true);
         },
         [this](Menu_Manager& m) {
             EXPECT_TRUE(active(m.levelsDialogue));
             EXPECT_FALSE(m.ad_life_dialogue->active_self());
         }},
        {"settings", [](Menu_Manager& m) { m.setting(); },
         [this](Menu_Manager& m) {
             EXPECT_TRUE(active(m.menu));
             EXPECT_FALSE(active(m.settingDialogue));
         }},
        {"main menu with the loading cover of play", [](Menu_Manager& m) { m.activate_temploading(); },
         [this](Menu_Manager& m) {
             // The press is used up by removing the cover; it does not also open the quit dialogue
             // as it would on the bare main menu.
             EXPECT_TRUE(active(m.menu));
             EXPECT_FALSE(active(m.quitDialogue));
             EXPECT_FALSE(m.temploading->active_self());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the store and class-wide values such as isPlay, so no case depends on the one
        // before it. It also destroys the previous manager, so m is fetched again.
        new_process();
        Menu_Manager& m = load_menu();
        c.arrange(m);
        press_back();
        EXPECT_FALSE(m.isEscape);
        // The press takes the lock even when it closes just an overlay; the 1.05 s and 1.0 s waits
        // then pass its two seconds.
        EXPECT_FALSE(m.anim_played);
        run(1.05);
        c.check(m);
        run(1.0);
        EXPECT_TRUE(m.anim_played);
    }
}

TEST_F(MenuPanels, YesQuitsThroughTheDeviceAndFlushesTheStore) {
    // Set before the load, so that the menu's writes go to the file from the start.
    const auto file = use_file_store();
    Menu_Manager& m = load_menu();
    store().set_int(keys::p_Cash, 1234);
    m.yesButton();
    EXPECT_TRUE(engine().system<td::Device>()->quit_requested());
    EXPECT_TRUE(engine().quit_requested());
    // Opens the file a second time while the engine is still alive, so 1234 has to be on disk as
    // soon as yesButton() returns.
    EXPECT_EQ(td::SettingsStore::open(file, [](std::string_view) {}).get_int(keys::p_Cash), 1234);
}

TEST_F(MenuPanels, AudioSwitchesStoreTheChoiceAndTheIconsFollowItAfterARestart) {
    const auto file = use_file_store();
    Menu_Manager& m = load_menu();
    m.MenuSound_click(false);
    EXPECT_EQ(store().get_int(keys::SFX), 0);
    // Saved at once: the file has it even if the process ended now.
    EXPECT_EQ(td::SettingsStore::open(file, [](std::string_view) {}).get_int(keys::SFX), 0);
    EXPECT_TRUE(m.soundOff->active_self());
    EXPECT_FALSE(m.soundOn->active_self());
    // The class-wide copy changes together with the stored value.
    EXPECT_EQ(MyAudioSettings::soundEffects, 0);
    m.MenuSound_click(true);
    EXPECT_EQ(store().get_int(keys::SFX), 1);
    m.MenuMusic_click(false);
    EXPECT_EQ(store().get_int(keys::BackgroundSound), 0);
    EXPECT_TRUE(m.musicOff->active_self());

    // sound and music swap icons only.
    m.sound();
    // The icon now says off while the store still holds 1; the load below settles this in favour
    // of the store.
    EXPECT_TRUE(m.soundOff->active_self());
    EXPECT_EQ(store().get_int(keys::SFX), 1);

    // The next menu load shows the stored switches again.
    Menu_Manager& again = load_menu();
    EXPECT_TRUE(again.soundOn->active_self());
    EXPECT_FALSE(again.soundOff->active_self());
    EXPECT_TRUE(again.musicOff->active_self());
    EXPECT_FALSE(again.musicOn->active_self());
}

TEST_F(MenuPanels, AnUnknownSwitchValueLeavesTheIconsAsTheSceneHasThem) {
    // Stored 0 and 1 select an icon; 7 matches neither, so the pair stays as the scene file sets
    // it.
    store().set_int(keys::SFX, 7);
    Menu_Manager& m = load_menu();
    EXPECT_TRUE(m.soundOn->active_self());
    EXPECT_FALSE(m.soundOff->active_self());
}

TEST_F(MenuPanels, LinksOpenTheirConfiguredPages) {
    Menu_Manager& m = load_menu();
    m.more();
    m.link_Kelvarion();
    m.link_Zumbrix();
    m.share();
    const auto& opened = engine().system<td::Device>()->opened_urls();
    // Fatal because the entries are indexed next. They are in call order: the first three calls
    // open the developer page and share() the game's own page.
    ASSERT_EQ(opened.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(opened[static_cast<std::size_t>(i)], page_address(OutsidePage::DeveloperStore));
    EXPECT_EQ(opened[3], page_address(OutsidePage::GameStore));
    for (const auto& url : opened) EXPECT_TRUE(url.starts_with("https://touchdown.example/")) << url;
}

TEST_F(MenuPanels, ContinueOpensTheStoreAndPreselectsTheNextMission) {
    store().set_int(keys::level_Unlocked, 5);
    // These are class-wide values that new_process() resets, so they are set after it and before
    // the load that reads them.
    Game_Manager::isLevel_Continue = true;
    Game_Manager::current_Level_unlocked = 5;
    Menu_Manager& m = load_menu();
    EXPECT_TRUE(active(m.store_obj));
    EXPECT_FALSE(active(m.menu));
    EXPECT_FALSE(active(m.static_plane));
    EXPECT_TRUE(Menu_Manager::isPlay);
    EXPECT_EQ(m.level_number, 5);
    EXPECT_EQ(m.level_Number_Text->text, "5");
    ASSERT_NE(m.container_Slider, nullptr);
    EXPECT_FALSE(active(m.container_Slider));
    // The slider appears one second after the load: still hidden after 0.98 s, shown at 1.03 s.
    run(0.98);
    EXPECT_FALSE(active(m.container_Slider));
    run(0.05);
    EXPECT_TRUE(active(m.container_Slider));

    // Where 5 was preselected, 22, 1 and 0 fall back to mission 1, yet the store still opens. 22
    // is also the number that unlock_All_levels stores.
    for (int value : {22, 1, 0}) {
        new_process();
        Game_Manager::isLevel_Continue = true;
        Game_Manager::current_Level_unlocked = value;
        Menu_Manager& c = load_menu();
        EXPECT_EQ(c.level_number, 1) << value;
        EXPECT_TRUE(active(c.store_obj)) << value;
    }
}

}  // namespace
}  // namespace game::test
