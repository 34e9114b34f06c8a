// Game_Manager: runs one mission scene from load to completion or failure. It charges the entry
// fee, opens the mission, turns the shared outcome flags into the complete or failed screen and
// the stored rewards, and owns pause, the back key, leaving the scene, the fuel gauge and the
// life-cash grants. When the application loses focus (the input's focus_lost: a window behind
// another, a phone game sent to the background) a running mission pauses the way its pause button
// pauses it, and stays paused when the player comes back.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace td {
class Text;
class Slider;
class AnimationPlayer;
class AudioSource;
class Camera;
class Input;
}  // namespace td

namespace game {

class Game_Manager : public td::GameComponent {
  public:
    // Scene index of the menu and the mission range.
    static constexpr int kFirstMissionScene = 2;
    static constexpr int kLastMissionScene = 22;
    static constexpr float kTargetSquareRange = 70.0f;

    bool isDemo_level = false;
    bool isSegull_level = false;
    td::SceneObject* segull = nullptr;
    static bool& isPause;
    static bool& isComplete;
    bool isCompleteOnce = true;
    bool isFailedOnce = true;
    bool onFailedCallOnce = true;
    static bool& isFailed;
    int menuLevelNumber = 1;
    int current_Level = 1;
    static int& current_Level_unlocked;
    td::Text* current_level_text = nullptr;
    int currentLevelNumber = 0;
    std::vector<td::SceneObject*> Player_Collection;
    td::SceneObject* player = nullptr;
    td::SceneObject* gamePlay = nullptr;
    td::AnimationPlayer* play_anim = nullptr;
    td::SceneObject* pauseDialogue = nullptr;
    td::SceneObject* completeDialogue = nullptr;
    td::SceneObject* failedDialogue = nullptr;
    td::SceneObject* joyStick = nullptr;
    td::SceneObject* Camera_Start_anim = nullptr;
    td::Camera* main_Camera = nullptr;
    static int& score;
    int current_score = 0;
    td::SceneObject* loading = nullptr;
    td::Text* life_Health = nullptr;
    static int& index;
    td::SceneObject* Alert = nullptr;
    static int& sprite_obj_count;
    std::vector<td::SceneObject*> stars_on_Complete;
    static bool& isLevel_Continue;
    td::Text* cashEarned = nullptr;
    td::Text* lifeCash = nullptr;
    td::SceneObject* throtle_Slider = nullptr;
    td::Slider* th_Slider = nullptr;
    td::SceneObject* handle_anim = nullptr;
    td::SceneObject* hand = nullptr;
    td::SceneObject* squareCheckPoint = nullptr;
    bool isSquare_Sound = true;
    int player_number = 0;
    td::GameComponent* hel = nullptr;
    std::vector<td::SceneObject*> fuel;
    td::SceneObject* alert_fuel = nullptr;
    td::SceneObject* fuel_Counter_bg = nullptr;
    td::SceneObject* fuel_end_text = nullptr;
    bool alert_fuel_once = true;
    int fuel_index = 11;
    bool isConsumeFuel = false;
    static bool& end_fuel_once;
    float fuel_decrease_rate = 5.0f;
    bool isPlaying = false;
    int add_health_val = 0;
    td::AudioSource* fuel_audio = nullptr;
    td::SceneObject* Wrong_Landing = nullptr;
    int level_played = 0;

    // Scene settings this class needs beyond the fields above: the opening camera's two
    // followers, the main camera's chase follower and the rewarded-video game identifier (the
    // app-store page `Star` opens is the game's outside page, game/core/outside_pages.h).
    td::GameComponent* start_look_follower = nullptr;
    td::GameComponent* start_chase_follower = nullptr;
    td::GameComponent* main_camera_follower = nullptr;
    std::string rewarded_game_id = "1234567";

    static Game_Manager*& instance;

    static void describe(td::ClassBuilder<Game_Manager>& c);

    void on_load() override;
    void on_start() override;
    void update() override;
    void on_destroy() override;

    // Panel operations.
    void onPauseClick();
    void onResumeClick();
    void onRestartClick();
    void onMenuClick();
    void onNextClick();
    void Continue();
    void Star();
    void came_on();
    void fbShare() {}
    void Buy_player_Health() {}
    void Buy_player_Health2() {}
    void circle_Reward_enterr();
    // The pause on a lost focus: only a running mission (not paused, not yet complete or failed)
    // pauses. Returns whether it paused.
    bool pause_for_focus_loss();

    // Delayed operations.
    void segull_camera();
    void time_scale_down();
    void game_Play_active();
    void game_Play_Sound();
    void mission_complete_Reward();
    void mission_complete_Welldone();
    void countScore();
    void play_throtle_animation();

    // Fuel and life cash.
    void show_health();
    void level_type();
    void alert_dialogue();
    void bonus_health_granted();
    void inap_player_Health_granted();
    void inap_player_Health_granted2();
    void addmoney10000();
    void changeFuelImage();
    void Bonus_health();
    void Bonus_fuel();
    void inapp_fuel();
    void close_fuel_bonus();
    void bonus_fuel_granted(int fuel_val);
    void active_gameplay();

    // Ad hooks.
    void popUpAd();
    void showAdmob_Banner();
    void HideAdmobBanner();
    void video_ad();
    void popUpAd_Hide() {}
    void hide_admob_int() {}

    // The fee of the mission at scene index `scene`, and the "level_played" value at which it is
    // due; a scene outside the missions has neither.
    static int entry_fee(int scene);
    static int fee_due_at(int scene) { return scene - kFirstMissionScene; }

  private:
    // True when the key closed the low-fuel panel, which ends this frame's handling.
    bool handle_back_key();
    static td::GameComponent* find_flight_controller(td::SceneObject& aircraft);
    void handle_completion();
    void handle_failure();
    void show_pause_panel();
    void leave_to(int scene_index);
    void reload_for_grant();
    void show_interstitial();
    bool ads_on() const;

    td::Input* input_ = nullptr;
};

}  // namespace game
