// Menu_Manager: the menu scene's controller, on the object "Main_Menu". It writes the menu's
// first-run values, runs the five animated panels (main menu, store, mission selection, settings,
// quit dialogue) and the back key, the sound and music switches and the outside links, selects and
// starts missions with their entry fees, and types each mission's briefing.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace td {
class Text;
class AnimationPlayer;
class Input;
class SettingsStore;
}  // namespace td

namespace game {

class Menu_Manager : public td::GameComponent {
  public:
    static constexpr const char* kObjectName = "Main_Menu";
    static constexpr int kMissionCount = 21;
    static constexpr int kAllUnlocked = 22;
    // Seconds between a closing clip and the panel swap that follows it.
    static constexpr float kPanelSwapDelay = 1.0f;
    static constexpr float kMissionLoadDelay = 2.0f;

    // Entry fee of mission n (1 to 21) in life cash; 0 outside that range.
    static constexpr int entry_fee(int n) {
        if (n < 1 || n > kMissionCount) return 0;
        return n <= 2 ? 10000 : (n - 1) * 10000;
    }

    static Menu_Manager*& instance;
    bool isEscape = false;
    bool isSound = true;
    bool isMusic = true;
    td::SceneObject* static_plane = nullptr;
    td::SceneObject* menu = nullptr;
    td::SceneObject* quitDialogue = nullptr;
    td::SceneObject* levelsDialogue = nullptr;
    std::vector<td::SceneObject*> levels_buttons;
    std::vector<td::SceneObject*> levels_disable_buttons;
    int level_number = 1;
    td::Text* missions_Text = nullptr;
    td::SceneObject* moneyMissionImage = nullptr;
    // Completed (mtextinagefonN) and not-yet-completed (QmtextinagefonN) image of each mission;
    // named one by one in scene data, reached by index through kDoneImages / kOpenImages.
    td::SceneObject *mtextinagefon1 = nullptr, *mtextinagefon2 = nullptr, *mtextinagefon3 = nullptr,
                    *mtextinagefon4 = nullptr, *mtextinagefon5 = nullptr, *mtextinagefon6 = nullptr,
                    *mtextinagefon7 = nullptr, *mtextinagefon8 = nullptr, *mtextinagefon9 = nullptr,
                    *mtextinagefon10 = nullptr, *mtextinagefon11 = nullptr, *mtextinagefon12 = nullptr,
                    *mtextinagefon13 = nullptr, *mtextinagefon14 = nullptr, *mtextinagefon15 = nullptr,
                    *mtextinagefon16 = nullptr, *mtextinagefon17 = nullptr, *mtextinagefon18 = nullptr,
                    *mtextinagefon19 = nullptr, *mtextinagefon20 = nullptr, *mtextinagefon21 = nullptr;
    td::SceneObject *Qmtextinagefon1 = nullptr, *Qmtextinagefon2 = nullptr, *Qmtextinagefon3 = nullptr,
                    *Qmtextinagefon4 = nullptr, *Qmtextinagefon5 = nullptr, *Qmtextinagefon6 = nullptr,
                    *Qmtextinagefon7 = nullptr, *Qmtextinagefon8 = nullptr, *Qmtextinagefon9 = nullptr,
                    *Qmtextinagefon10 = nullptr, *Qmtextinagefon11 = nullptr, *Qmtextinagefon12 = nullptr,
                    *Qmtextinagefon13 = nullptr, *Qmtextinagefon14 = nullptr, *Qmtextinagefon15 = nullptr,
                    *Qmtextinagefon16 = nullptr, *Qmtextinagefon17 = nullptr, *Qmtextinagefon18 = nullptr,
                    *Qmtextinagefon19 = nullptr, *Qmtextinagefon20 = nullptr, *Qmtextinagefon21 = nullptr;
    std::vector<td::SceneObject*> plane_images;
    td::SceneObject* settingDialogue = nullptr;
    td::SceneObject* soundOn = nullptr;
    td::SceneObject* soundOff = nullptr;
    td::SceneObject* musicOn = nullptr;
    td::SceneObject* musicOff = nullptr;
    td::SceneObject* store_obj = nullptr;
    bool deletePrefs = false;
    bool unlock_All_levels = false;
    static bool& isPlay;
    td::SceneObject* start = nullptr;
    td::SceneObject* start_disable = nullptr;
    int level_unlocked = 1;
    td::SceneObject* locked_levels = nullptr;
    td::SceneObject* locked_levels_three = nullptr;
    td::SceneObject* locked_levels_four = nullptr;
    td::SceneObject* locked_levels_five = nullptr;
    td::SceneObject* locked_levels_six = nullptr;
    td::SceneObject* locked_levels_seven = nullptr;
    td::SceneObject* loading = nullptr;
    td::SceneObject* temploading = nullptr;
    td::Text* level_Number_Text = nullptr;
    td::AnimationPlayer* menu_ani = nullptr;
    td::AnimationPlayer* store_ani = nullptr;
    td::AnimationPlayer* quit_ani = nullptr;
    td::AnimationPlayer* level_ani = nullptr;
    td::AnimationPlayer* setting_ani = nullptr;
    bool anim_played = true;
    td::SceneObject* container_Slider = nullptr;
    td::SceneObject* inapp_cash_dialogue = nullptr;
    td::SceneObject* ad_life_dialogue = nullptr;
    std::vector<std::string> all_objective_text;
    std::vector<std::string> obj_text;
    std::vector<td::Text*> mission;
    float letterPause = 0.2f;
    int level_played = 0;
    td::SceneObject* video_panel = nullptr;
    static bool& is_videoForlevel;
    td::SceneObject* ButtonLock = nullptr;

    // Setting: the rewarded-video game identifier. The pages the links open are the game's
    // outside pages (game/core/outside_pages.h).
    std::string rewarded_game_id = "1234567";

    // Pointers to the per-mission images, index n - 1 for mission n.
    using ObjectField = td::SceneObject* Menu_Manager::*;
    static const std::array<ObjectField, kMissionCount> kDoneImages;
    static const std::array<ObjectField, kMissionCount> kOpenImages;

    static void describe(td::ClassBuilder<Menu_Manager>& c);

    void on_load() override;
    void on_start() override;
    void update() override;
    void on_destroy() override;

    // Panel navigation.
    void play();
    void store_View();
    void play_click_anim();
    void delay_play();
    void select_level_dialogue();
    void storeToMenu();
    void storeToMenu_anim_play();
    void store_2_menu();
    void levelToMenu();
    void level_2_menu();
    void level_2_menu_activation();
    void setting();
    void backToMenu();
    void back_2_menu();
    void back_2_menu_anim();
    void play_click_anim_active();
    void noButton();
    void play_quit();
    void quit_reverse_anim();
    void yesButton();
    void Exit();
    void anim_played_set();
    void activate_container_Slider();
    void activate_temploading();
    void deactivate_temploading();

    // Settings, links and advertising hooks.
    void sound();
    void music();
    void MenuSound_click(bool status);
    void MenuMusic_click(bool status);
    void more();
    void link_Kelvarion();
    void link_Zumbrix();
    void share();
    void fbShare() {}
    void click_sound() {}
    void showAdmobBanner();
    void show_aplovinVid();

    // Mission selection and start.
    void level1_Button();
    void level2_Button();
    void level3_Button();
    void level4_Button();
    void level5_Button();
    void level6_Button();
    void level7_Button();
    void level8_Button();
    void level9_Button();
    void level10_Button();
    void level11_Button();
    void level12_Button();
    void level13_Button();
    void level14_Button();
    void level15_Button();
    void level16_Button();
    void level17_Button();
    void level18_Button();
    void level19_Button();
    void level20_Button();
    void level21_Button();
    void level_selection_pannel();
    void load_level();
    void activate_loading();
    void level1();
    void level2();
    void level3();
    void level4();
    void level5();
    void level6();
    void level7();
    void level8();
    void level9();
    void level10();
    void level11();
    void level12();
    void level13();
    void level14();
    void level15();
    void level16();
    void level17();
    void level18();
    void level19();
    void level20();
    void level21();
    void startLevel();
    void level_unlocked_refresh();
    void level_unlocked_refresh_three();
    void level_unlocked_refresh_four();
    void level_unlocked_refresh_five();
    void level_unlocked_refresh_six();
    void level_unlocked_refresh_seven();
    void levelChekYes();
    void watch_video();
    void Wideoad_Money();
    void Wideoad_Unlnock() {}
    void Wideoad_Unlnock_Obratno();
    void close_videoPanel();

    // Briefing.
    td::Routine print_text();
    void disable_text();

    // Selects mission n (1 to 21): the body shared by level1_Button .. level21_Button.
    void select_mission(int n);
    // Hands mission n's scene (n + 1), or the menu for 0, to the loader.
    void load_mission_scene(int n);

  private:
    void close_with_clip(td::AnimationPlayer* player, int clip, float follow_delay, td::NameId follow);
    void group_refresh(std::string_view key, int first_mission, td::SceneObject* cover);
    void handle_back_key();
    td::SettingsStore& store() const;

    td::Input* input_ = nullptr;
    // Clip indices, resolved on load.
    int menu_clip_ = -1;
    int store_clip_ = -1;
    int quit_clip_ = -1;
    int levels_clip_ = -1;
    int setting_clip_ = -1;
};

}  // namespace game
