// Game_Manager: the mission's start sequence, outcome handling, pause, leaving, fuel and life cash.
#include "game/mission/Game_Manager.h"

#include <cmath>

#include "engine/anim/animation_player.h"
#include "engine/audio/audio_source.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/runtime/engine.h"
#include "engine/services/device.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/ads/ADD2.h"
#include "game/ads/ad_services.h"
#include "game/ads/callVideoAd.h"
#include "game/audio/PlaySound.h"
#include "game/core/keys.h"
#include "game/core/messages.h"
#include "game/core/outside_pages.h"
#include "game/core/shared_state.h"
#include "game/loading/sliderMgr.h"

namespace game {

// Drives a mission by polling shared flags in update and by delayed calls to named operations.
// on_load publishes the instance, then on_start clears the flags, reads the saved balances and
// calls show_health, which either takes the entry fee and schedules the opening or raises the
// Alert panel. From then on update turns isComplete or isFailed, which this code only clears, into
// a single outcome screen. Repeating calls burn fuel and watch the target square. Coins (score)
// and life cash (index) are separate balances, both kept in the engine's store.
void Game_Manager::describe(td::ClassBuilder<Game_Manager>& c) {
    c.field("isDemo_level", &Game_Manager::isDemo_level);
    c.field("isSegull_level", &Game_Manager::isSegull_level);
    c.field("segull", &Game_Manager::segull);
    c.static_field("isPause", &Game_Manager::isPause);
    c.static_field("isComplete", &Game_Manager::isComplete);
    c.field("isCompleteOnce", &Game_Manager::isCompleteOnce);
    c.field("isFailedOnce", &Game_Manager::isFailedOnce);
    c.field("onFailedCallOnce", &Game_Manager::onFailedCallOnce);
    c.static_field("isFailed", &Game_Manager::isFailed);
    c.field("menuLevelNumber", &Game_Manager::menuLevelNumber);
    c.field("current_Level", &Game_Manager::current_Level);
    c.static_field("current_Level_unlocked", &Game_Manager::current_Level_unlocked);
    c.field("current_level_text", &Game_Manager::current_level_text);
    c.field("currentLevelNumber", &Game_Manager::currentLevelNumber);
    c.field("Player_Collection", &Game_Manager::Player_Collection);
    c.field("player", &Game_Manager::player);
    c.field("gamePlay", &Game_Manager::gamePlay);
    c.field("play_anim", &Game_Manager::play_anim);
    c.field("pauseDialogue", &Game_Manager::pauseDialogue);
    c.field("completeDialogue", &Game_Manager::completeDialogue);
    c.field("failedDialogue", &Game_Manager::failedDialogue);
    c.field("joyStick", &Game_Manager::joyStick);
    c.field("Camera_Start_anim", &Game_Manager::Camera_Start_anim);
    c.field("main_Camera", &Game_Manager::main_Camera);
    c.static_field("score", &Game_Manager::score);
    c.field("current_score", &Game_Manager::current_score);
    c.field("loading", &Game_Manager::loading);
    c.field("life_Health", &Game_Manager::life_Health);
    c.static_field("index", &Game_Manager::index);
    c.field("Alert", &Game_Manager::Alert);
    c.static_field("sprite_obj_count", &Game_Manager::sprite_obj_count);
    c.field("stars_on_Complete", &Game_Manager::stars_on_Complete);
    c.static_field("isLevel_Continue", &Game_Manager::isLevel_Continue);
    c.field("cashEarned", &Game_Manager::cashEarned);
    c.field("lifeCash", &Game_Manager::lifeCash);
    c.field("throtle_Slider", &Game_Manager::throtle_Slider);
    c.field("th_Slider", &Game_Manager::th_Slider);
    c.field("handle_anim", &Game_Manager::handle_anim);
    c.field("hand", &Game_Manager::hand);
    c.field("squareCheckPoint", &Game_Manager::squareCheckPoint);
    c.field("isSquare_Sound", &Game_Manager::isSquare_Sound);
    c.field("player_number", &Game_Manager::player_number);
    c.field("hel", &Game_Manager::hel);
    c.field("fuel", &Game_Manager::fuel);
    c.field("alert_fuel", &Game_Manager::alert_fuel);
    c.field("fuel_Counter_bg", &Game_Manager::fuel_Counter_bg);
    c.field("fuel_end_text", &Game_Manager::fuel_end_text);
    c.field("alert_fuel_once", &Game_Manager::alert_fuel_once);
    c.field("fuel_index", &Game_Manager::fuel_index);
    c.field("isConsumeFuel", &Game_Manager::isConsumeFuel);
    c.static_field("end_fuel_once", &Game_Manager::end_fuel_once);
    c.field("fuel_decrease_rate", &Game_Manager::fuel_decrease_rate);
    c.field("isPlaying", &Game_Manager::isPlaying);
    c.field("add_health_val", &Game_Manager::add_health_val);
    c.field("fuel_audio", &Game_Manager::fuel_audio);
    c.field("Wrong_Landing", &Game_Manager::Wrong_Landing);
    c.field("level_played", &Game_Manager::level_played);
    c.field("start_look_follower", &Game_Manager::start_look_follower);
    c.field("start_chase_follower", &Game_Manager::start_chase_follower);
    c.field("main_camera_follower", &Game_Manager::main_camera_follower);
    c.field("rewarded_game_id", &Game_Manager::rewarded_game_id);

    // The strings passed to invoke and invoke_repeating further down match names registered here,
    // so a renamed operation has to change in both places.
    c.op<&Game_Manager::onPauseClick>("onPauseClick");
    c.op<&Game_Manager::onResumeClick>("onResumeClick");
    c.op<&Game_Manager::onRestartClick>("onRestartClick");
    c.op<&Game_Manager::onMenuClick>("onMenuClick");
    c.op<&Game_Manager::onNextClick>("onNextClick");
    c.op<&Game_Manager::Continue>("Continue");
    c.op<&Game_Manager::Star>("Star");
    c.op<&Game_Manager::came_on>("came_on");
    c.op<&Game_Manager::fbShare>("fbShare");
    c.op<&Game_Manager::Buy_player_Health>("Buy_player_Health");
    c.op<&Game_Manager::Buy_player_Health2>("Buy_player_Health2");
    c.op<&Game_Manager::circle_Reward_enterr>("circle_Reward_enterr");
    c.op<&Game_Manager::segull_camera>("segull_camera");
    c.op<&Game_Manager::time_scale_down>("time_scale_down");
    c.op<&Game_Manager::game_Play_active>("game_Play_active");
    c.op<&Game_Manager::game_Play_Sound>("game_Play_Sound");
    c.op<&Game_Manager::mission_complete_Reward>("mission_complete_Reward");
    c.op<&Game_Manager::mission_complete_Welldone>("mission_complete_Welldone");
    c.op<&Game_Manager::countScore>("countScore");
    c.op<&Game_Manager::play_throtle_animation>("play_throtle_animation");
    c.op<&Game_Manager::show_health>("show_health");
    c.op<&Game_Manager::level_type>("level_type");
    c.op<&Game_Manager::alert_dialogue>("alert_dialogue");
    c.op<&Game_Manager::bonus_health_granted>("bonus_health_granted");
    c.op<&Game_Manager::inap_player_Health_granted>("inap_player_Health_granted");
    c.op<&Game_Manager::inap_player_Health_granted2>("inap_player_Health_granted2");
    c.op<&Game_Manager::addmoney10000>("addmoney10000");
    c.op<&Game_Manager::changeFuelImage>("changeFuelImage");
    c.op<&Game_Manager::Bonus_health>("Bonus_health");
    c.op<&Game_Manager::Bonus_fuel>("Bonus_fuel");
    c.op<&Game_Manager::inapp_fuel>("inapp_fuel");
    c.op<&Game_Manager::close_fuel_bonus>("close_fuel_bonus");
    c.op<&Game_Manager::bonus_fuel_granted>("bonus_fuel_granted");
    c.op<&Game_Manager::active_gameplay>("active_gameplay");
    c.op<&Game_Manager::popUpAd>("popUpAd");
    c.op<&Game_Manager::showAdmob_Banner>("showAdmob_Banner");
    c.op<&Game_Manager::HideAdmobBanner>("HideAdmobBanner");
    c.op<&Game_Manager::video_ad>("video_ad");
    c.op<&Game_Manager::popUpAd_Hide>("popUpAd_Hide");
    c.op<&Game_Manager::hide_admob_int>("hide_admob_int");
}

// These statics are references into shared(), so an assignment writes the shared state and the
// value outlives the component. That is why on_start has to reset the flags for a new mission.
bool& Game_Manager::isPause = shared().game_manager.isPause;
bool& Game_Manager::isComplete = shared().game_manager.isComplete;
bool& Game_Manager::isFailed = shared().game_manager.isFailed;
int& Game_Manager::current_Level_unlocked = shared().game_manager.current_Level_unlocked;
int& Game_Manager::score = shared().game_manager.score;
int& Game_Manager::index = shared().game_manager.index;
int& Game_Manager::sprite_obj_count = shared().game_manager.sprite_obj_count;
bool& Game_Manager::isLevel_Continue = shared().game_manager.isLevel_Continue;
bool& Game_Manager::end_fuel_once = shared().game_manager.end_fuel_once;
Game_Manager*& Game_Manager::instance = shared().game_manager.instance;

namespace {

// Skips a null object, which lets a scene leave any of the panels and images passed here
// unassigned.
void show(td::SceneObject* o, bool on) {
    if (o) o->set_active(on);
}
// Asks about the hierarchy, while shown_self looks at the object's own flag. The two differ for a
// panel that is switched on beneath a hidden parent.
bool shown(const td::SceneObject* o) {
    return o && o->active_in_hierarchy();
}
bool shown_self(const td::SceneObject* o) {
    return o && o->active_self();
}

void set_text(td::Text* label, int value) {
    if (label) label->set_text(std::to_string(value));
}

PlaySound* sound() {
    return PlaySound::instance;
}

constexpr const char* kGamePlayClip = "game_play";
constexpr const char* kThrottleClip = "throttle_slide";

// Coins, stars and life-cash bonus by checkpoint sprites passed.
struct Reward {
    int coins;
    int stars;
    // Delays handed to invoke for the star sounds; the first sound_count entries are used and the
    // rest are padding.
    float star_sounds[3];
    int sound_count;
    int bonus;
};
// The row number is sprite_obj_count, so the five rows cover 0 to 4 and the range check in
// handle_completion must change with the table. Three sprites, for example, give 8000 coins, two
// stars and 20000 life cash.
constexpr Reward kRewards[] = {
    {2000, 1, {0.1f, 0, 0}, 1, 0},
    {4000, 1, {0.1f, 0, 0}, 1, 0},
    {6000, 2, {0.1f, 0.4f, 0}, 2, 0},
    {8000, 2, {0.1f, 0.4f, 0}, 2, 20000},
    {10000, 3, {0.1f, 0.5f, 0.7f}, 3, 50000},
};

}  // namespace

// Scenes 2 and 3 are missions 1 and 2 and cost 10000. From there the fee grows by 10000 per
// mission: scene 4 is mission 3 and costs 20000, and scene 22 is mission 21 and costs 200000. Any
// scene outside the range is free.
int Game_Manager::entry_fee(int scene) {
    if (scene < kFirstMissionScene || scene > kLastMissionScene) return 0;
    const int mission = scene - 1;
    return mission <= 2 ? 10000 : (mission - 1) * 10000;
}

// ---- lifecycle ----

void Game_Manager::on_load() {
    instance = this;
    // The plane number in the shared store replaces whatever the scene set, and on_start uses it
    // to pick the aircraft.
    player_number = shared().store.plane_number;
    if (auto* device = engine().system<td::Device>()) device->keep_screen_awake = true;
    auto& store = engine().store();
    // On a first run the field's own value seeds the store; afterwards the stored counter wins.
    // show_health compares this counter with the mission's due value.
    if (!store.has(keys::level_played)) store.set_int(keys::level_played, level_played);
    level_played = store.get_int(keys::level_played);
}

void Game_Manager::on_destroy() {
    // Another manager may already have put itself here in its on_load, and clearing the pointer
    // unconditionally would wipe out that newer entry.
    if (instance == this) instance = nullptr;
}

// The order of the steps matters: the flags must be reset and index read from the store before
// show_health, which spends from index and may raise the Alert panel.
void Game_Manager::on_start() {
    input_ = engine().system<td::Input>();
    auto& store = engine().store();

    // 1. The rewarded-video service is initialised on every mission start.
    if (auto* video = rewarded_video(engine())) video->initialize(rewarded_game_id, false);

    // 2. The chosen aircraft.
    if (player_number >= 0 && player_number <= 9 &&
        static_cast<std::size_t>(player_number) < Player_Collection.size()) {
        player = Player_Collection[static_cast<std::size_t>(player_number)];
        // Numbers 0 to 4 have their flight controller found and enabled here; 5 to 9 are recorded
        // as player and nothing more.
        if (player_number <= 4 && player) {
            hel = find_flight_controller(*player);
            if (hel) hel->set_enabled(true);
        }
    }

    // 3. Fresh mission flags.
    engine().time().time_scale = 1.0f;
    isPause = false;
    isFailed = false;
    isComplete = false;
    isLevel_Continue = false;
    end_fuel_once = false;
    // The Once fields work as permissions: true means the handling has yet to run, and the handler
    // sets its field to false as it starts.
    isFailedOnce = true;
    onFailedCallOnce = true;
    isCompleteOnce = true;
    alert_fuel_once = true;
    isConsumeFuel = false;

    // 4.
    if (fuel_audio) fuel_audio->mute = true;
    show(pauseDialogue, false);
    show(completeDialogue, false);
    show(failedDialogue, false);
    show(loading, false);

    // 5.
    sprite_obj_count = 0;
    current_Level_unlocked = 1;

    // 6.
    if (store.has(keys::p_Cash)) score = store.get_int(keys::p_Cash);
    // The first run saves the shared index as the opening balance. Later runs skip this and take
    // the stored amount on the next line.
    if (!store.has(keys::health_Index)) store.set_int(keys::health_Index, index);
    if (store.has(keys::health_Index)) index = store.get_int(keys::health_Index);

    // 7.
    show_health();

    // 8.
    if (throtle_Slider) th_Slider = throtle_Slider->get_component<td::Slider>();

    // 9.
    invoke_repeating("countScore", 0.2f, 0.2f);
    // The rate serves as both the first delay and the interval, so a larger fuel_decrease_rate
    // makes fuel last longer. At the default of 5 the first unit goes after 5 units of time.
    invoke_repeating("changeFuelImage", fuel_decrease_rate, fuel_decrease_rate);

    // 10.
    set_text(current_level_text, current_Level);

    // 11.
    if (gamePlay) play_anim = gamePlay->get_component<td::AnimationPlayer>();

    // 12.
    if (isDemo_level) invoke_repeating("play_throtle_animation", 1.5f, 0.2f);

    // 13.
    if (auto* device = engine().system<td::Device>()) device->keep_screen_awake = true;
}

// Searches depth first, checking an object's own components before its children, and returns the
// first match or null. The class is looked up by name because its type is not known here.
td::GameComponent* Game_Manager::find_flight_controller(td::SceneObject& aircraft) {
    // The lookup result is kept from the first call onward, so HeliController has to be registered
    // before that call.
    static const td::ClassInfo* controller = td::ClassRegistry::global().find("HeliController");
    if (!controller) return nullptr;
    for (auto& c : aircraft.components())
        if (&c->class_info() == controller) return c.get();
    for (auto* child : aircraft.children())
        if (auto* found = find_flight_controller(*child)) return found;
    return nullptr;
}

void Game_Manager::update() {
    // Runs ahead of the outcome handlers, which wait while isPause is set. An outcome raised in
    // the frame that loses focus is therefore held until the player resumes.
    if (input_ && input_->focus_lost()) pause_for_focus_loss();
    if (input_ && input_->back_key_down()) {
        if (handle_back_key()) return;  // the back key closed the low-fuel panel
    }
    // Completion goes first, and handle_failure gives way whenever isComplete is set, so one
    // mission cannot show both screens.
    handle_completion();
    handle_failure();
}

bool Game_Manager::handle_back_key() {
    // The key is ignored once an outcome is raised, and while the cash alert or the fuel countdown
    // is on screen.
    if (isComplete || isFailed || shown(Alert) || shown(fuel_Counter_bg)) return false;
    isPause = !isPause;
    if (isPause && shown(alert_fuel)) {
        // Takes back the toggle above: with the low-fuel panel open the key means closing that
        // panel, and the mission must not be left flagged as paused.
        isPause = !isPause;
        close_fuel_bonus();
        return true;
    }
    if (isPause) {
        if (auto* s = sound()) {
            s->flySound_Pause();
            s->PlayButtonSound();
        }
        engine().time().time_scale = 0.0f;
        show_pause_panel();
        return false;
    }
    // The key was pressed while paused, so this branch resumes. It restores the same panels as
    // onResumeClick, but without the button sound or the interstitial.
    engine().time().time_scale = 1.0f;
    if (auto* s = sound()) {
        s->PlaneSoundCheck();
        s->flySoundCheck();
    }
    show(pauseDialogue, false);
    show(joyStick, true);
    if (play_anim) play_anim->play(kGamePlayClip, true);
    show(gamePlay, true);
    show(completeDialogue, false);
    show(failedDialogue, false);
    HideAdmobBanner();
    return false;
}

// Shared by the back key and the pause button. It changes only what is on screen, so callers set
// isPause, stop the time scale and handle the sounds themselves.
void Game_Manager::show_pause_panel() {
    show(pauseDialogue, true);
    show(gamePlay, false);
    show(completeDialogue, false);
    show(failedDialogue, false);
    show(joyStick, false);
    video_ad();
    showAdmob_Banner();
}

void Game_Manager::handle_completion() {
    // A failure raised in the same frame as the completion, and not yet handled, yields to it:
    // otherwise neither outcome would ever show and the mission would hang.
    if (!isComplete || isPause || !isCompleteOnce || (isFailed && !isFailedOnce)) return;
    // Cleared before any reward is paid, so later frames, which still see isComplete set, cannot
    // pay it again.
    isCompleteOnce = false;
    if (auto* s = sound()) {
        s->flySound_Pause();
        s->PlayCompleteSound();
    }
    auto& store = engine().store();
    // The bonus is added to the stored life cash and written back below; the next on_start reads
    // the new total into index.
    add_health_val = store.get_int(keys::health_Index);

    if (sprite_obj_count >= 0 && sprite_obj_count <= 4) {
        const Reward& r = kRewards[sprite_obj_count];
        current_score += r.coins;
        // Bounded by the list as well as by the reward, so a scene with fewer star objects than
        // stars earned shows those it has.
        for (int i = 0; i < r.stars && static_cast<std::size_t>(i) < stars_on_Complete.size(); ++i)
            show(stars_on_Complete[static_cast<std::size_t>(i)], true);
        for (int i = 0; i < r.sound_count; ++i) invoke("mission_complete_Reward", r.star_sounds[i]);
        add_health_val += r.bonus;
        set_text(lifeCash, r.bonus);
    }

    show_interstitial();

    // The stored unlock level can only rise, so replaying an earlier mission does not lock later
    // ones again.
    if (store.get_int(keys::level_Unlocked) < current_Level)
        store.set_int(keys::level_Unlocked, current_Level);
    current_Level_unlocked = current_Level;

    // The mission's coins join the running total, which already holds the circle rewards collected
    // on the way. With four sprites and current_score starting at 0, that adds 10000.
    score += current_score;
    store.set_int(keys::health_Index, add_health_val);
    store.set_int(keys::p_Cash, score);

    show(gamePlay, false);
    show(completeDialogue, true);
    show(joyStick, false);
    invoke("mission_complete_Welldone", 0.96f);
    set_text(cashEarned, current_score);
    // A seagull mission may have been slowed to half speed by time_scale_down, so normal speed is
    // restored for the screen.
    engine().time().time_scale = 1.0f;
}

void Game_Manager::handle_failure() {
    if (!isFailed || isPause || isComplete || !isFailedOnce) return;
    // Besides stopping a second run, this makes handle_completion refuse a completion that arrives
    // after the failure has been shown.
    isFailedOnce = false;
    const auto& flags = shared();
    // Chooses the reason to display. An index below zero means the gauge ran out, and the fuel
    // text appears unless the mission time ran out as well. Otherwise water or an environment
    // collision shows Wrong_Landing, and any other cause shows just the failed screen.
    if (fuel_index < 0) {
        if (!flags.plane_activator.is_missionTimeOver) show(fuel_end_text, true);
    } else if (flags.collision.isWaterDetected || flags.collision.environment_collision) {
        show(Wrong_Landing, true);
    }
    if (auto* s = sound()) {
        s->flySound_Pause();
        s->PlayFailedSound();
    }
    show(gamePlay, false);
    show(joyStick, false);
    show(failedDialogue, true);
    if (onFailedCallOnce) {
        onFailedCallOnce = false;
        popUpAd();
        showAdmob_Banner();
    }
    show_interstitial();
}

// ---- panels ----

void Game_Manager::onPauseClick() {
    isPause = !isPause;
    if (!isPause) return;
    if (auto* s = sound()) {
        s->PlayButtonSound();
        s->flySound_Pause();
    }
    engine().time().time_scale = 0.0f;
    show_pause_panel();
}

bool Game_Manager::pause_for_focus_loss() {
    // The isPause test is essential because onPauseClick toggles: calling it on a paused mission
    // would clear the flag. The two Once fields turn false when an outcome has been handled.
    if (isPause || !isCompleteOnce || !isFailedOnce) return false;  // paused already, or the mission is over
    onPauseClick();
    return true;
}

void Game_Manager::onResumeClick() {
    engine().time().time_scale = 1.0f;
    if (auto* s = sound()) {
        s->PlaneSoundCheck();
        s->flySoundCheck();
    }
    isPause = false;
    if (auto* s = sound()) s->PlayButtonSound();
    show(pauseDialogue, false);
    if (play_anim) play_anim->play(kGamePlayClip, true);
    show(gamePlay, true);
    show(completeDialogue, false);
    show(failedDialogue, false);
    show(joyStick, true);
    HideAdmobBanner();
    show_interstitial();
}

void Game_Manager::leave_to(int scene_index) {
    // Leaving from the pause panel finds the time scale at 0, and anything that runs on game time
    // would stand still during loading.
    engine().time().time_scale = 1.0f;
    if (auto* s = sound()) s->PlayButtonSound();
    show(loading, true);
    sliderMgr::load_through_loader(world(), scene_index);
}

void Game_Manager::onRestartClick() {
    // Restarting loads the active scene again, so on_load and on_start run from the top. A fee
    // already paid is not taken twice, because level_played has moved past this mission's due
    // value.
    currentLevelNumber = engine().scenes().active_index();
    show(Alert, false);
    leave_to(currentLevelNumber);
    HideAdmobBanner();
    show_interstitial();
}

void Game_Manager::onMenuClick() {
    show(Alert, false);
    leave_to(menuLevelNumber);
    HideAdmobBanner();
}

void Game_Manager::onNextClick() {
    show(Alert, false);
    leave_to(menuLevelNumber);
    HideAdmobBanner();
}

void Game_Manager::Continue() {
    isPause = false;
    // The flag sits in shared state, so it survives the change to the menu scene and lasts until a
    // mission's on_start clears it.
    isLevel_Continue = true;
    leave_to(menuLevelNumber);
    HideAdmobBanner();
}

void Game_Manager::Star() {
    open_page(engine(), OutsidePage::GameStore);
}

// Hands the opening camera over from its look follower to its chase follower.
void Game_Manager::came_on() {
    if (start_look_follower) start_look_follower->set_enabled(false);
    if (start_chase_follower) start_chase_follower->set_enabled(true);
}

void Game_Manager::circle_Reward_enterr() {
    // Saved at once instead of through current_score, so these coins are kept even if the mission
    // fails later.
    score += 1000;
    engine().store().set_int(keys::p_Cash, score);
}

// ---- delayed operations ----

void Game_Manager::segull_camera() {
    if (main_Camera) main_Camera->set_enabled(false);
    if (main_camera_follower) main_camera_follower->set_enabled(false);
    show(segull, true);
    invoke("time_scale_down", 2.5f);
}

void Game_Manager::time_scale_down() {
    engine().time().time_scale = 0.5f;
}

void Game_Manager::game_Play_active() {
    show(gamePlay, true);
    if (play_anim) play_anim->play(kGamePlayClip, true);
    if (auto* s = sound()) s->PlayIncreaseSpeedSound();
    show(joyStick, true);
}

void Game_Manager::game_Play_Sound() {
    if (auto* s = sound()) s->PlayFollowRouteSound();
}

void Game_Manager::mission_complete_Reward() {
    if (auto* s = sound()) s->PlayStarSound();
}

void Game_Manager::mission_complete_Welldone() {
    if (auto* s = sound()) s->PlayWelldoneSound();
}

// Adds no score despite its name. Called repeatedly, it plays the pass-through sound the first
// time the player is closer than kTargetSquareRange to the square, and isSquare_Sound then keeps
// it silent.
void Game_Manager::countScore() {
    if (!squareCheckPoint || !player || !isSquare_Sound) return;
    if (td::distance(player->transform().position(), squareCheckPoint->transform().position()) >=
        kTargetSquareRange)
        return;
    isSquare_Sound = false;
    if (auto* s = sound()) s->PlayPassThroughSound();
}

void Game_Manager::play_throtle_animation() {
    auto& store = engine().store();
    // Waits for the panel's own clip to finish before playing the throttle hint, and repeats the
    // hint on later calls until the tutorial is marked as done.
    if (store.get_int(keys::Demo) == 0 && play_anim && !play_anim->is_playing(kGamePlayClip)) {
        play_anim->set_speed(kThrottleClip, 1.0f);
        play_anim->play(kThrottleClip);
    }
    // Pushing the throttle past half ends the tutorial. Demo is stored as 1, so the calls that
    // keep repeating do nothing more, in this mission or later ones.
    if (th_Slider && th_Slider->value > 0.5f && store.get_int(keys::Demo) == 0) {
        store.set_int(keys::Demo, 1);
        if (handle_anim)
            if (auto* image = handle_anim->get_component<td::Image>()) image->set_enabled(false);
        show(handle_anim, false);
        show(hand, false);
    }
}

// ---- life cash ----

void Game_Manager::show_health() {
    auto& store = engine().store();
    const int scene = current_Level;
    if (scene < kFirstMissionScene || scene > kLastMissionScene) {
        store.set_int(keys::health_Index, index);
        return;
    }
    // The fee falls due at one exact counter value. Scene 2 is due at 0, and paying moves the
    // counter to 1, so a retry of scene 2 is free and scene 3 becomes the next one to charge.
    if (level_played == fee_due_at(scene)) {
        const int fee = entry_fee(scene);
        if (index < fee) {
            // level_played stays as it was, so the fee is still due when the scene is reloaded
            // after a grant.
            alert_dialogue();
            store.set_int(keys::health_Index, index);
            return;
        }
        // With 25000 in hand, scene 4 takes 20000 and leaves 5000, and level_played goes from 2 to
        // 3.
        index -= fee;
        ++level_played;
        store.set_int(keys::level_played, level_played);
    }
    if (life_Health) life_Health->set_text("CASH: " + std::to_string(index));
    level_type();
    isPlaying = true;
    store.set_int(keys::health_Index, index);
}

void Game_Manager::level_type() {
    if (isSegull_level) {
        invoke("segull_camera", 2.0f);
    } else {
        invoke("game_Play_active", 0.5f);
        invoke("game_Play_Sound", 1.0f);
    }
}

void Game_Manager::alert_dialogue() {
    if (auto* s = sound()) s->flySound_Pause();
    isPlaying = false;
    show(gamePlay, false);
    show(Alert, true);
    show(joyStick, false);
    showAdmob_Banner();
}

// Reloads the mission after a grant so that on_start reads the new balance and show_health tries
// the fee again. Callers must store health_Index first, or the reload would find the old amount.
void Game_Manager::reload_for_grant() {
    currentLevelNumber = engine().scenes().active_index();
    show(Alert, false);
    show(loading, true);
    if (auto* s = sound()) {
        s->PlaneSoundCheck();
        s->flySoundCheck();
    }
    sliderMgr::load_through_loader(world(), currentLevelNumber);
    HideAdmobBanner();
}

void Game_Manager::bonus_health_granted() {
    // Adds exactly this mission's fee, so a balance of zero or more covers it after the reload.
    index += entry_fee(current_Level);
    engine().store().set_int(keys::health_Index, index);
    reload_for_grant();
}

void Game_Manager::inap_player_Health_granted() {
    auto& store = engine().store();
    store.set_int(keys::health_Index, shared().store.healthBundle1_amount);
    index = store.get_int(keys::health_Index);
    reload_for_grant();
}

void Game_Manager::inap_player_Health_granted2() {
    auto& store = engine().store();
    store.set_int(keys::health_Index, shared().store.healthBundle2_amount);
    index = store.get_int(keys::health_Index);
    reload_for_grant();
}

void Game_Manager::addmoney10000() {
    add_health_val = engine().store().get_int(keys::health_Index);
    index += 10000;
    add_health_val += 10000;
}

// ---- fuel ----

void Game_Manager::changeFuelImage() {
    // Burning starts with the first throttle input and the flag then stays set, so closing the
    // throttle later does not stop it.
    if (th_Slider && th_Slider->value > 0.0f) isConsumeFuel = true;
    if (!(th_Slider && th_Slider->value > 0.0f) && !isConsumeFuel) return;
    // The gauge stands still while the mission is paused or over, and while the low-fuel panel or
    // the countdown is switched on.
    if (isPause || isFailed || isComplete || !shared().heli.islanded_Success || shown_self(alert_fuel) ||
        shown_self(fuel_Counter_bg))
        return;
    --fuel_index;
    // The alert and the out-of-fuel handling both sit inside this loop, so with an empty fuel list
    // the index still drops but neither of them happens.
    for (std::size_t i = 0; i < fuel.size(); ++i) {
        td::SceneObject* image = fuel[i];
        // The tank is empty: the warning sound stops, the player object is sent fuel_end_force,
        // and the images stay as they are.
        if (fuel_index < 0) {
            if (fuel_audio) fuel_audio->mute = true;
            if (player) world().broadcast(*player, messages::fuel_end_force());
            continue;
        }
        // From the default 11, the tenth call brings the index to 1 and opens the low-fuel panel.
        // The index goes back to 2, so the unit just taken is returned, and alert_fuel_once keeps
        // the panel from opening again in this mission.
        if (fuel_index == 1 && alert_fuel_once && !end_fuel_once) {
            if (fuel_audio) fuel_audio->mute = false;
            ++fuel_index;
            end_fuel_once = true;
            alert_fuel_once = false;
            show(alert_fuel, true);
            showAdmob_Banner();
        }
        if (!shown_self(alert_fuel)) {
            // Lights the image at fuel_index and hides the others; an index beyond the list hides
            // them all. Comparing objects instead of positions keeps an image listed twice from
            // being switched on and then off again.
            const bool is_level = fuel_index >= 0 && static_cast<std::size_t>(fuel_index) < fuel.size() &&
                                  fuel[static_cast<std::size_t>(fuel_index)] == image;
            show(image, is_level);
        }
    }
}

// Grants fuel, not life cash, despite its name. Without a ready video it returns before changing
// anything.
void Game_Manager::Bonus_health() {
    auto* video = rewarded_video(engine());
    if (!video || !video->is_ready()) return;
    video->show();
    if (auto* s = sound()) s->PlayButtonSound();
    if (fuel_audio) fuel_audio->mute = true;
    // Integer division drops the odd unit: at index 2 with a fuel_amount of 11, the new index is 2
    // + 5 = 7.
    bonus_fuel_granted(fuel_index + shared().store.fuel_amount / 2);
}

void Game_Manager::Bonus_fuel() {
    if (auto* s = sound()) s->PlayButtonSound();
    if (fuel_audio) fuel_audio->mute = true;
    bonus_fuel_granted(fuel_index + shared().store.fuel_amount / 2);
}

void Game_Manager::inapp_fuel() {
    if (auto* s = sound()) s->PlayButtonSound();
}

// Turns the fuel offer down. The warning sound returns and the countdown panel replaces the alert,
// which keeps changeFuelImage from burning fuel until that panel is hidden.
void Game_Manager::close_fuel_bonus() {
    if (fuel_audio) fuel_audio->mute = false;
    invoke("active_gameplay", 2.0f);
    show(alert_fuel, false);
    show(fuel_Counter_bg, true);
    HideAdmobBanner();
}

void Game_Manager::bonus_fuel_granted(int fuel_val) {
    if (fuel_audio) fuel_audio->mute = true;
    fuel_index = fuel_val;
    end_fuel_once = false;
    // Called while the low-fuel panel is still on, this returns early, so the grant does not lose
    // a unit at once and the images catch up on a later repeat. Hiding the panel first would spend
    // one here.
    changeFuelImage();
    show(alert_fuel, false);
    HideAdmobBanner();
}

void Game_Manager::active_gameplay() {
    end_fuel_once = false;
}

// ---- ads ----

bool Game_Manager::ads_on() const {
    return engine().store().get_string(keys::AdStatus) == keys::kAdStatusOn;
}

void Game_Manager::show_interstitial() {
    if (auto* ads = ADD2::Instance(world())) ads->showInterstitialBanner();
}

void Game_Manager::popUpAd() {
    // Without the stored ad status set to on, no mediation call is made.
    if (!ads_on()) return;
    if (auto* caller = callVideoAd::instance) caller->callMediation(1);
}

// Banner hooks: they mark where a banner would show or hide and request nothing.
void Game_Manager::showAdmob_Banner() {
    (void)ads_on();
}
void Game_Manager::HideAdmobBanner() {
    (void)ads_on();
}
void Game_Manager::video_ad() {
    (void)ads_on();
}

}  // namespace game
