// Menu_Manager: first-run values, the five panels and the back key, the audio switches and links,
// mission selection and start, and the typed briefing.
#include "game/menu/Menu_Manager.h"

#include <string>

#include "engine/anim/animation_player.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "engine/services/device.h"
#include "engine/storage/settings_store.h"
#include "engine/ui/text.h"
#include "game/ads/ad_services.h"
#include "game/audio/MyAudioSettings.h"
#include "game/audio/PlaySound.h"
#include "game/core/keys.h"
#include "game/core/outside_pages.h"
#include "game/core/shared_state.h"
#include "game/loading/sliderMgr.h"
#include "game/mission/Game_Manager.h"
#include "game/store/Store_Manager.h"

namespace game {

// Runs the main menu as a set of panels that replace one another, together with the choice and
// start of a mission. A panel that closes with a clip does so in two steps: the clip plays
// backwards, then a call scheduled by name swaps the objects. on_load fills in missing stored
// values and looks up the clips before on_start opens either the menu or, when isLevel_Continue is
// set, the store. Choosing a mission sets level_number, which the selection row, the typed
// briefing and load_level then read. isEscape and anim_played together steer the back key.
Menu_Manager*& Menu_Manager::instance = shared().menu.instance;
// These statics are references into the shared state, bound during static initialisation, so an
// assignment such as isPlay = true writes the shared field itself and there is no second copy to
// keep in step.
bool& Menu_Manager::isPlay = shared().menu.isPlay;
bool& Menu_Manager::is_videoForlevel = shared().menu.is_videoForlevel;

// Pointers to members in mission order: entry n - 1 belongs to mission n. describe builds the
// field names from the same index and levelChekYes picks the image by it, so moving one entry
// would bind a scene field to the wrong mission.
const std::array<Menu_Manager::ObjectField, Menu_Manager::kMissionCount> Menu_Manager::kDoneImages = {
    &Menu_Manager::mtextinagefon1,  &Menu_Manager::mtextinagefon2,  &Menu_Manager::mtextinagefon3,
    &Menu_Manager::mtextinagefon4,  &Menu_Manager::mtextinagefon5,  &Menu_Manager::mtextinagefon6,
    &Menu_Manager::mtextinagefon7,  &Menu_Manager::mtextinagefon8,  &Menu_Manager::mtextinagefon9,
    &Menu_Manager::mtextinagefon10, &Menu_Manager::mtextinagefon11, &Menu_Manager::mtextinagefon12,
    &Menu_Manager::mtextinagefon13, &Menu_Manager::mtextinagefon14, &Menu_Manager::mtextinagefon15,
    &Menu_Manager::mtextinagefon16, &Menu_Manager::mtextinagefon17, &Menu_Manager::mtextinagefon18,
    &Menu_Manager::mtextinagefon19, &Menu_Manager::mtextinagefon20, &Menu_Manager::mtextinagefon21};
// Kept in the same order as kDoneImages: levelChekYes hides entry k - 1 here while it shows entry
// k - 1 there, so the two tables must stay aligned.
const std::array<Menu_Manager::ObjectField, Menu_Manager::kMissionCount> Menu_Manager::kOpenImages = {
    &Menu_Manager::Qmtextinagefon1,  &Menu_Manager::Qmtextinagefon2,  &Menu_Manager::Qmtextinagefon3,
    &Menu_Manager::Qmtextinagefon4,  &Menu_Manager::Qmtextinagefon5,  &Menu_Manager::Qmtextinagefon6,
    &Menu_Manager::Qmtextinagefon7,  &Menu_Manager::Qmtextinagefon8,  &Menu_Manager::Qmtextinagefon9,
    &Menu_Manager::Qmtextinagefon10, &Menu_Manager::Qmtextinagefon11, &Menu_Manager::Qmtextinagefon12,
    &Menu_Manager::Qmtextinagefon13, &Menu_Manager::Qmtextinagefon14, &Menu_Manager::Qmtextinagefon15,
    &Menu_Manager::Qmtextinagefon16, &Menu_Manager::Qmtextinagefon17, &Menu_Manager::Qmtextinagefon18,
    &Menu_Manager::Qmtextinagefon19, &Menu_Manager::Qmtextinagefon20, &Menu_Manager::Qmtextinagefon21};

namespace {

// Clip names of the five panels.
constexpr std::string_view kMenuClip = "menu_anim";
constexpr std::string_view kStoreClip = "store_anim";
constexpr std::string_view kQuitClip = "quit_anim";
constexpr std::string_view kLevelsClip = "levels_anim";
constexpr std::string_view kSettingClip = "setting_anim 1";

// Names this class schedules on itself, interned once.
struct Ops {
    // These strings must match the names registered with c.op in describe, because a scheduled
    // call is found by its name. Renaming one of these methods means changing both places.
    td::NameId delay_play = td::NameId::intern("delay_play");
    td::NameId store_2_menu = td::NameId::intern("store_2_menu");
    td::NameId level_2_menu_activation = td::NameId::intern("level_2_menu_activation");
    td::NameId back_2_menu_anim = td::NameId::intern("back_2_menu_anim");
    td::NameId play_click_anim_active = td::NameId::intern("play_click_anim_active");
    td::NameId quit_reverse_anim = td::NameId::intern("quit_reverse_anim");
    td::NameId anim_played_set = td::NameId::intern("anim_played_set");
    td::NameId activate_container_Slider = td::NameId::intern("activate_container_Slider");
    td::NameId activate_temploading = td::NameId::intern("activate_temploading");
    td::NameId deactivate_temploading = td::NameId::intern("deactivate_temploading");
    td::NameId show_aplovinVid = td::NameId::intern("show_aplovinVid");
    std::array<td::NameId, Menu_Manager::kMissionCount + 1> level{};  // "level1" .. "level21"

    // Slot n holds the name for mission n, so load_level can index with the mission number
    // directly. Slot 0 stays a default id and is not scheduled.
    Ops() {
        for (int n = 1; n <= Menu_Manager::kMissionCount; ++n)
            level[static_cast<std::size_t>(n)] = td::NameId::intern("level" + std::to_string(n));
    }
};
// A function-local static is built once, at the first call, and later calls return the same table.
// on_load makes that first call early.
const Ops& ops() {
    static const Ops o;
    return o;
}

// A null object is skipped, so callers can pass scene fields that were left unassigned without
// testing them first.
void show(td::SceneObject* o, bool on) {
    if (o) o->set_active(on);
}
// True when the object is active and so are its parents, which is what the back key needs to tell
// the panel that is really on screen.
bool shown(const td::SceneObject* o) {
    return o && o->active_in_hierarchy();
}
// Looks at the object's own switch and ignores its parents, so an overlay that is switched on
// counts even while a parent is inactive.
bool itself_active(const td::SceneObject* o) {
    return o && o->active_self();
}
void set_label(td::Text* label, std::string_view text) {
    if (label) label->set_text(text);
}
// Gives null for an index outside the list, which show() then ignores. The sign is tested before
// the cast, since -1 as std::size_t would become a huge number.
td::SceneObject* at(const std::vector<td::SceneObject*>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : nullptr;
}
td::AnimationPlayer* player_of(td::SceneObject* o) {
    return o ? o->get_component<td::AnimationPlayer>() : nullptr;
}
// Uses -1 for "no clip", also when there is no player at all. close_with_clip and forward_again
// both test clip >= 0 before they touch the player.
int clip_of(const td::AnimationPlayer* p, std::string_view clip) {
    return p ? p->clip_index(clip) : -1;
}
// Undoes the speed of -1 that close_with_clip left on the clip. Without it the panel's clip would
// still be set to run backwards the next time it is played.
void forward_again(td::AnimationPlayer* p, int clip) {
    if (p && clip >= 0) p->set_speed(clip, 1.0f);
}

// Number of UTF-16 units of the code point that starts with the byte `lead`, and its UTF-8 length.
struct Letter {
    std::size_t bytes;
    int units;
};
// Expects i to be below s.size(), as print_text's loop condition guarantees, because the lead byte
// is read at once.
Letter letter_at(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the length: 0xD0 >> 5 is 0x6, so two bytes; 0xE2 >> 4 is
    // 0xE, so three; 0xF0 >> 3 is 0x1E, so four. A stray continuation byte such as 0x80 matches
    // none of these and is taken alone.
    std::size_t n = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 1;
    // A sequence cut off by the end of the string is shortened to the bytes left, which keeps the
    // reads below and the caller's append in range. A four-byte lead with two bytes left gives n =
    // 2 and then counts as one unit.
    if (i + n > s.size()) n = s.size() - i;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            n = 1;  // a broken sequence counts byte by byte
            break;
        }
    // Four bytes in UTF-8 mean a code point above U+FFFF, which UTF-16 stores as a surrogate pair,
    // hence two units. The byte count is at least 1 in every case, so print_text's loop moves on
    // even over broken text.
    return {n, n == 4 ? 2 : 1};
}

}  // namespace

// Registers the fields and operations under the names that scene data, button bindings and
// scheduled calls use. A changed string here breaks whatever still refers to the old one, even
// though the code compiles.
void Menu_Manager::describe(td::ClassBuilder<Menu_Manager>& c) {
    c.field("isEscape", &Menu_Manager::isEscape);
    c.field("isSound", &Menu_Manager::isSound);
    c.field("isMusic", &Menu_Manager::isMusic);
    c.field("static_plane", &Menu_Manager::static_plane);
    c.field("menu", &Menu_Manager::menu);
    c.field("quitDialogue", &Menu_Manager::quitDialogue);
    c.field("levelsDialogue", &Menu_Manager::levelsDialogue);
    c.field("levels_buttons", &Menu_Manager::levels_buttons);
    c.field("levels_disable_buttons", &Menu_Manager::levels_disable_buttons);
    c.field("level_number", &Menu_Manager::level_number);
    c.field("missions_Text", &Menu_Manager::missions_Text);
    c.field("moneyMissionImage", &Menu_Manager::moneyMissionImage);
    // Field numbers start at 1 and table entries at 0, so "mtextinagefon1" is bound to
    // kDoneImages[0] and "mtextinagefon21" to kDoneImages[20].
    for (int n = 1; n <= kMissionCount; ++n)
        c.field("mtextinagefon" + std::to_string(n), kDoneImages[static_cast<std::size_t>(n - 1)]);
    for (int n = 1; n <= kMissionCount; ++n)
        c.field("Qmtextinagefon" + std::to_string(n), kOpenImages[static_cast<std::size_t>(n - 1)]);
    c.field("plane_images", &Menu_Manager::plane_images);
    c.field("settingDialogue", &Menu_Manager::settingDialogue);
    c.field("soundOn", &Menu_Manager::soundOn);
    c.field("soundOff", &Menu_Manager::soundOff);
    c.field("musicOn", &Menu_Manager::musicOn);
    c.field("musicOff", &Menu_Manager::musicOff);
    c.field("store_obj", &Menu_Manager::store_obj);
    c.field("deletePrefs", &Menu_Manager::deletePrefs);
    c.field("unlock_All_levels", &Menu_Manager::unlock_All_levels);
    c.static_field("isPlay", &Menu_Manager::isPlay);
    c.field("start", &Menu_Manager::start);
    c.field("start_disable", &Menu_Manager::start_disable);
    c.field("level_unlocked", &Menu_Manager::level_unlocked);
    c.field("locked_levels", &Menu_Manager::locked_levels);
    c.field("locked_levels_three", &Menu_Manager::locked_levels_three);
    c.field("locked_levels_four", &Menu_Manager::locked_levels_four);
    c.field("locked_levels_five", &Menu_Manager::locked_levels_five);
    c.field("locked_levels_six", &Menu_Manager::locked_levels_six);
    c.field("locked_levels_seven", &Menu_Manager::locked_levels_seven);
    c.field("loading", &Menu_Manager::loading);
    c.field("temploading", &Menu_Manager::temploading);
    c.field("level_Number_Text", &Menu_Manager::level_Number_Text);
    c.field("menu_ani", &Menu_Manager::menu_ani);
    c.field("store_ani", &Menu_Manager::store_ani);
    c.field("quit_ani", &Menu_Manager::quit_ani);
    c.field("level_ani", &Menu_Manager::level_ani);
    c.field("setting_ani", &Menu_Manager::setting_ani);
    c.field("anim_played", &Menu_Manager::anim_played);
    c.field("container_Slider", &Menu_Manager::container_Slider);
    c.field("inapp_cash_dialogue", &Menu_Manager::inapp_cash_dialogue);
    c.field("ad_life_dialogue", &Menu_Manager::ad_life_dialogue);
    c.field("all_objective_text", &Menu_Manager::all_objective_text);
    c.field("obj_text", &Menu_Manager::obj_text);
    c.field("mission", &Menu_Manager::mission);
    c.field("letterPause", &Menu_Manager::letterPause);
    c.field("level_played", &Menu_Manager::level_played);
    c.field("video_panel", &Menu_Manager::video_panel);
    c.static_field("is_videoForlevel", &Menu_Manager::is_videoForlevel);
    c.field("ButtonLock", &Menu_Manager::ButtonLock);
    c.field("rewarded_game_id", &Menu_Manager::rewarded_game_id);

    c.op<&Menu_Manager::play>("play");
    c.op<&Menu_Manager::store_View>("store_View");
    c.op<&Menu_Manager::play_click_anim>("play_click_anim");
    c.op<&Menu_Manager::delay_play>("delay_play");
    c.op<&Menu_Manager::select_level_dialogue>("select_level_dialogue");
    c.op<&Menu_Manager::storeToMenu>("storeToMenu");
    c.op<&Menu_Manager::storeToMenu_anim_play>("storeToMenu_anim_play");
    c.op<&Menu_Manager::store_2_menu>("store_2_menu");
    c.op<&Menu_Manager::levelToMenu>("levelToMenu");
    c.op<&Menu_Manager::level_2_menu>("level_2_menu");
    c.op<&Menu_Manager::level_2_menu_activation>("level_2_menu_activation");
    c.op<&Menu_Manager::setting>("setting");
    c.op<&Menu_Manager::backToMenu>("backToMenu");
    c.op<&Menu_Manager::back_2_menu>("back_2_menu");
    c.op<&Menu_Manager::back_2_menu_anim>("back_2_menu_anim");
    c.op<&Menu_Manager::play_click_anim_active>("play_click_anim_active");
    c.op<&Menu_Manager::noButton>("noButton");
    c.op<&Menu_Manager::play_quit>("play_quit");
    c.op<&Menu_Manager::quit_reverse_anim>("quit_reverse_anim");
    c.op<&Menu_Manager::yesButton>("yesButton");
    c.op<&Menu_Manager::Exit>("Exit");
    c.op<&Menu_Manager::anim_played_set>("anim_played_set");
    c.op<&Menu_Manager::activate_container_Slider>("activate_container_Slider");
    c.op<&Menu_Manager::activate_temploading>("activate_temploading");
    c.op<&Menu_Manager::deactivate_temploading>("deactivate_temploading");

    c.op<&Menu_Manager::sound>("sound");
    c.op<&Menu_Manager::music>("music");
    c.op<&Menu_Manager::MenuSound_click>("MenuSound_click");
    c.op<&Menu_Manager::MenuMusic_click>("MenuMusic_click");
    c.op<&Menu_Manager::more>("more");
    c.op<&Menu_Manager::link_Kelvarion>("link_Kelvarion");
    c.op<&Menu_Manager::link_Zumbrix>("link_Zumbrix");
    c.op<&Menu_Manager::share>("share");
    c.op<&Menu_Manager::fbShare>("fbShare");
    c.op<&Menu_Manager::click_sound>("click_sound");
    c.op<&Menu_Manager::showAdmobBanner>("showAdmobBanner");
    c.op<&Menu_Manager::show_aplovinVid>("show_aplovinVid");

    c.op<&Menu_Manager::level1_Button>("level1_Button");
    c.op<&Menu_Manager::level2_Button>("level2_Button");
    c.op<&Menu_Manager::level3_Button>("level3_Button");
    c.op<&Menu_Manager::level4_Button>("level4_Button");
    c.op<&Menu_Manager::level5_Button>("level5_Button");
    c.op<&Menu_Manager::level6_Button>("level6_Button");
    c.op<&Menu_Manager::level7_Button>("level7_Button");
    c.op<&Menu_Manager::level8_Button>("level8_Button");
    c.op<&Menu_Manager::level9_Button>("level9_Button");
    c.op<&Menu_Manager::level10_Button>("level10_Button");
    c.op<&Menu_Manager::level11_Button>("level11_Button");
    c.op<&Menu_Manager::level12_Button>("level12_Button");
    c.op<&Menu_Manager::level13_Button>("level13_Button");
    c.op<&Menu_Manager::level14_Button>("level14_Button");
    c.op<&Menu_Manager::level15_Button>("level15_Button");
    c.op<&Menu_Manager::level16_Button>("level16_Button");
    c.op<&Menu_Manager::level17_Button>("level17_Button");
    c.op<&Menu_Manager::level18_Button>("level18_Button");
    c.op<&Menu_Manager::level19_Button>("level19_Button");
    c.op<&Menu_Manager::level20_Button>("level20_Button");
    c.op<&Menu_Manager::level21_Button>("level21_Button");
    c.op<&Menu_Manager::level_selection_pannel>("level_selection_pannel");
    c.op<&Menu_Manager::load_level>("load_level");
    c.op<&Menu_Manager::activate_loading>("activate_loading");
    c.op<&Menu_Manager::level1>("level1");
    c.op<&Menu_Manager::level2>("level2");
    c.op<&Menu_Manager::level3>("level3");
    c.op<&Menu_Manager::level4>("level4");
    c.op<&Menu_Manager::level5>("level5");
    c.op<&Menu_Manager::level6>("level6");
    c.op<&Menu_Manager::level7>("level7");
    c.op<&Menu_Manager::level8>("level8");
    c.op<&Menu_Manager::level9>("level9");
    c.op<&Menu_Manager::level10>("level10");
    c.op<&Menu_Manager::level11>("level11");
    c.op<&Menu_Manager::level12>("level12");
    c.op<&Menu_Manager::level13>("level13");
    c.op<&Menu_Manager::level14>("level14");
    c.op<&Menu_Manager::level15>("level15");
    c.op<&Menu_Manager::level16>("level16");
    c.op<&Menu_Manager::level17>("level17");
    c.op<&Menu_Manager::level18>("level18");
    c.op<&Menu_Manager::level19>("level19");
    c.op<&Menu_Manager::level20>("level20");
    c.op<&Menu_Manager::level21>("level21");
    c.op<&Menu_Manager::startLevel>("startLevel");
    c.op<&Menu_Manager::level_unlocked_refresh>("level_unlocked_refresh");
    c.op<&Menu_Manager::level_unlocked_refresh_three>("level_unlocked_refresh_three");
    c.op<&Menu_Manager::level_unlocked_refresh_four>("level_unlocked_refresh_four");
    c.op<&Menu_Manager::level_unlocked_refresh_five>("level_unlocked_refresh_five");
    c.op<&Menu_Manager::level_unlocked_refresh_six>("level_unlocked_refresh_six");
    c.op<&Menu_Manager::level_unlocked_refresh_seven>("level_unlocked_refresh_seven");
    c.op<&Menu_Manager::levelChekYes>("levelChekYes");
    c.op<&Menu_Manager::watch_video>("watch_video");
    c.op<&Menu_Manager::Wideoad_Money>("Wideoad_Money");
    c.op<&Menu_Manager::Wideoad_Unlnock>("Wideoad_Unlnock");
    c.op<&Menu_Manager::Wideoad_Unlnock_Obratno>("Wideoad_Unlnock_Obratno");
    c.op<&Menu_Manager::close_videoPanel>("close_videoPanel");

    c.op<&Menu_Manager::print_text>("print_text");
    c.op<&Menu_Manager::disable_text>("disable_text");
}

td::SettingsStore& Menu_Manager::store() const {
    return engine().store();
}

// ---- Lifecycle ----

void Menu_Manager::on_load() {
    (void)ops();  // intern the scheduled names now, not at the first press
    // Each has() test makes the default a first-run value: a key that is already stored keeps the
    // player's value on later starts.
    auto& s = store();
    if (!s.has(keys::AdStatus)) s.set_string(keys::AdStatus, keys::kAdStatusOn);
    if (!s.has(keys::level_Unlocked)) s.set_int(keys::level_Unlocked, 1);
    // With this switch on, the stored progress is replaced at every load. It comes after the
    // default so that it wins on a first run too.
    if (unlock_All_levels) s.set_int(keys::level_Unlocked, kAllUnlocked);
    // The first run stores the value the scene gave the field. From then on the stored number
    // replaces the scene's, through the read on the next line.
    if (!s.has(keys::level_played)) s.set_int(keys::level_played, level_played);
    level_played = s.get_int(keys::level_played);
    // Has to follow the writes above, since it copies the stored level_Unlocked into the field
    // that select_mission later compares against.
    level_unlocked_refresh();

    // The players are taken from the panel objects here, so whatever the scene bound to these five
    // fields is replaced, by null if the panel is unassigned or has no player. The clip lookups
    // below depend on these assignments.
    store_ani = player_of(store_obj);
    quit_ani = player_of(quitDialogue);
    level_ani = player_of(levelsDialogue);
    setting_ani = player_of(settingDialogue);
    menu_ani = player_of(menu);
    menu_clip_ = clip_of(menu_ani, kMenuClip);
    store_clip_ = clip_of(store_ani, kStoreClip);
    quit_clip_ = clip_of(quit_ani, kQuitClip);
    levels_clip_ = clip_of(level_ani, kLevelsClip);
    setting_clip_ = clip_of(setting_ani, kSettingClip);

    obj_text = all_objective_text;
    input_ = engine().system<td::Input>();
}

// Puts the shared menu state back to its starting values before a panel is chosen. The mission
// selection further down reads level_unlocked, which on_load has already filled.
void Menu_Manager::on_start() {
    if (auto* video = rewarded_video(engine())) video->initialize(rewarded_game_id, false);

    instance = this;
    // A time scale left over from an earlier scene would otherwise also affect the menu, where
    // panel changes depend on delayed calls.
    engine().time().time_scale = 1.0f;
    level_number = 1;
    isEscape = false;
    isPlay = false;
    is_videoForlevel = false;

    // Any switch value other than 0 or 1 leaves the icons as the scene has them.
    auto icons = [](int value, td::SceneObject* on, td::SceneObject* off) {
        if (value == 1) {
            show(off, false);
            show(on, true);
        } else if (value == 0) {
            show(off, true);
            show(on, false);
        }
    };
    icons(MyAudioSettings::background, musicOn, musicOff);
    icons(MyAudioSettings::soundEffects, soundOn, soundOff);

    // The continue path opens the store directly, without the menu's closing clip, and sets up
    // what play() would: isPlay is true, static_plane is hidden, prices are refreshed and the
    // slider is scheduled.
    if (Game_Manager::isLevel_Continue) {
        show(menu, false);
        show(store_obj, true);
        isPlay = true;
        show(static_plane, false);
        if (Store_Manager::instance) Store_Manager::instance->plane_price_refresh();
        invoke(ops().activate_container_Slider, 1.01f);
        // Missions 2 to 21 are preselected. With a value outside that range, such as 1 or 22,
        // nothing is selected here and level_number keeps the 1 set above.
        const int next = Game_Manager::current_Level_unlocked;
        if (next >= 2 && next <= kMissionCount) select_mission(next);
    } else {
        level1_Button();
        level_selection_pannel();
    }
    // Runs on both paths. On the continue path the call scheduled above brings the slider back
    // after 1.01 seconds; from the menu, play() or store_View() schedules it.
    show(container_Slider, false);
    if (auto* device = engine().system<td::Device>()) device->keep_screen_awake = true;
}

void Menu_Manager::on_destroy() {
    // Clears the shared pointer only if it still refers to this object, so a menu that has
    // registered itself in the meantime is not lost.
    if (instance == this) instance = nullptr;
}

void Menu_Manager::update() {
    if (deletePrefs) store().delete_all();
    // anim_played is false while a panel change is under way. A back press in that time is
    // dropped, not kept for later.
    if (input_ && input_->back_key_down() && anim_played) handle_back_key();
}

// isEscape stands for "the quit dialogue is open or opening". It is flipped up front, and the
// branches that merely close something flip it back. So from the menu false becomes true and
// stays, while from the store it goes false, true, false and the next press is again treated as a
// normal one.
void Menu_Manager::handle_back_key() {
    // The old value picks the branch, so it must be saved before the flip two lines below.
    const bool was_escape = isEscape;
    anim_played = false;
    isEscape = !isEscape;
    if (was_escape) {
        play_quit();
    } else {
        // While one of these overlays is on, the menu, mission and store branches are passed over,
        // so the press closes the overlay and leaves the panel beneath it in place.
        const bool overlay = itself_active(inapp_cash_dialogue) || itself_active(ad_life_dialogue) ||
                             itself_active(temploading);
        if (shown(menu) && !overlay) {
            show(ad_life_dialogue, false);
            show(inapp_cash_dialogue, false);
            // The follow-up opens the quit dialogue. isEscape is left true here on purpose of the
            // test at the top: the next back press then closes that dialogue through play_quit.
            close_with_clip(menu_ani, menu_clip_, kPanelSwapDelay, ops().play_click_anim_active);
            showAdmobBanner();
        } else if (shown(levelsDialogue) && !overlay) {
            isEscape = !isEscape;
            // The video offer lies over the mission panel, so the first press closes the offer and
            // a second one leaves the panel.
            if (itself_active(video_panel)) {
                close_videoPanel();
            } else {
                level_2_menu();
                show(ad_life_dialogue, false);
                show(inapp_cash_dialogue, false);
            }
        } else if (shown(store_obj) && !overlay) {
            isEscape = !isEscape;
            storeToMenu_anim_play();
            show(inapp_cash_dialogue, false);
            show(ad_life_dialogue, false);
        } else if (shown(settingDialogue)) {
            isEscape = !isEscape;
            back_2_menu();
        } else if (itself_active(inapp_cash_dialogue)) {
            isEscape = !isEscape;
            show(inapp_cash_dialogue, false);
        } else if (itself_active(temploading)) {
            isEscape = !isEscape;
            show(temploading, false);
        }
        // Stands outside the chain because ad_life_dialogue has no branch there. Over the menu,
        // for instance, the overlay test rejects the panel branches and this block hides the
        // dialogue and restores isEscape.
        if (itself_active(ad_life_dialogue)) {
            isEscape = !isEscape;
            show(ad_life_dialogue, false);
        }
    }
    // Accepts the back key again after two seconds, whichever branch ran. Without this call the
    // key would stay dead, since anim_played was cleared above.
    invoke(ops().anim_played_set, 2.0f);
}

// ---- Panels ----

// A panel leaves by its clip played backwards from its end; the follow-up swaps the panels and
// turns the clip forwards again.
void Menu_Manager::close_with_clip(td::AnimationPlayer* player, int clip, float follow_delay,
                                   td::NameId follow) {
    // With no player or clip the animation is skipped but the follow-up is still scheduled, so the
    // panels change even in a scene without clips.
    if (player && clip >= 0) {
        player->set_speed(clip, -1.0f);
        // Time runs down at speed -1, so the clip has to start from its full length; from zero it
        // would have nothing left to play.
        player->set_time(clip, player->length(clip));
        player->play(clip);
    }
    invoke(follow, follow_delay);
}

// Times run from the press: the temporary loading picture shows from 1 to 3 seconds, the slider
// appears at 2.01, and the back key works again at 4, after the last of these. A change to one
// delay should keep that order.
void Menu_Manager::play() {
    isPlay = true;
    anim_played = false;
    invoke(ops().anim_played_set, 4.0f);
    show(static_plane, false);
    if (Store_Manager::instance) Store_Manager::instance->plane_price_refresh();
    play_click_anim();
    invoke(ops().activate_container_Slider, 2.01f);
    invoke(ops().activate_temploading, 1.0f);
    invoke(ops().deactivate_temploading, 3.0f);
}

// Takes the same route to the store as play(), but without the temporary loading picture, so the
// back key is released after two seconds instead of four. static_plane is left as it is.
void Menu_Manager::store_View() {
    isPlay = true;
    anim_played = false;
    invoke(ops().anim_played_set, 2.0f);
    play_click_anim();
    if (Store_Manager::instance) Store_Manager::instance->plane_price_refresh();
    invoke(ops().activate_container_Slider, 2.01f);
}

void Menu_Manager::play_click_anim() {
    close_with_clip(menu_ani, menu_clip_, kPanelSwapDelay, ops().delay_play);
}

// Second half of play_click_anim. The clip's direction is restored once the menu is hidden, ready
// for its next showing.
void Menu_Manager::delay_play() {
    show(menu, false);
    show(store_obj, true);
    forward_again(menu_ani, menu_clip_);
}

// Moves from the store to the mission panel at once, with no closing clip and no delayed step.
void Menu_Manager::select_level_dialogue() {
    show(store_obj, false);
    show(levelsDialogue, true);
    if (Store_Manager::instance) Store_Manager::instance->active_plane_acessaries();
}

// Leaves play mode as well as the store: the swap itself waits for the clip, while static_plane,
// the plane and isPlay are put back immediately.
void Menu_Manager::storeToMenu() {
    storeToMenu_anim_play();
    show(static_plane, true);
    if (Store_Manager::instance) Store_Manager::instance->enable_plane_OnBack();
    isPlay = false;
}

void Menu_Manager::storeToMenu_anim_play() {
    close_with_clip(store_ani, store_clip_, kPanelSwapDelay, ops().store_2_menu);
}

void Menu_Manager::store_2_menu() {
    show(store_obj, false);
    show(menu, true);
    forward_again(store_ani, store_clip_);
}

void Menu_Manager::levelToMenu() {
    isEscape = false;
    level_2_menu();
    show(static_plane, true);
    isPlay = false;
}

void Menu_Manager::level_2_menu() {
    close_with_clip(level_ani, levels_clip_, kPanelSwapDelay, ops().level_2_menu_activation);
}

// Despite its name this returns to the store, not to the menu, so going back from the missions
// takes two steps to reach the menu.
void Menu_Manager::level_2_menu_activation() {
    show(levelsDialogue, false);
    show(store_obj, true);
    forward_again(level_ani, levels_clip_);
}

void Menu_Manager::setting() {
    show(menu, false);
    show(settingDialogue, true);
    showAdmobBanner();
}

void Menu_Manager::backToMenu() {
    isEscape = false;
    back_2_menu();
    show(static_plane, true);
    isPlay = false;
}

void Menu_Manager::back_2_menu() {
    close_with_clip(setting_ani, setting_clip_, kPanelSwapDelay, ops().back_2_menu_anim);
}

// Hides the mission panel along with the settings, so the menu comes back alone whichever of the
// two was active.
void Menu_Manager::back_2_menu_anim() {
    show(menu, true);
    show(levelsDialogue, false);
    show(settingDialogue, false);
    forward_again(setting_ani, setting_clip_);
}

// Follow-up of the back key's menu branch: the quit dialogue replaces the menu, and the menu clip
// is turned forwards for when noButton or the back key brings the menu back.
void Menu_Manager::play_click_anim_active() {
    show(quitDialogue, true);
    show(menu, false);
    forward_again(menu_ani, menu_clip_);
    invoke(ops().show_aplovinVid, 0.8f);
}

void Menu_Manager::noButton() {
    // The back key left isEscape true when it opened the dialogue. Unless it is cleared here, the
    // next back press on the menu would try to close a quit dialogue that is already gone.
    isEscape = false;
    play_quit();
}

void Menu_Manager::play_quit() {
    close_with_clip(quit_ani, quit_clip_, kPanelSwapDelay, ops().quit_reverse_anim);
}

void Menu_Manager::quit_reverse_anim() {
    show(quitDialogue, false);
    show(menu, true);
    forward_again(quit_ani, quit_clip_);
}

void Menu_Manager::yesButton() {
    if (auto* device = engine().system<td::Device>())
        device->quit();
    else
        engine().quit();
}

void Menu_Manager::Exit() {
    yesButton();
}

void Menu_Manager::anim_played_set() {
    anim_played = true;
}

void Menu_Manager::activate_container_Slider() {
    show(container_Slider, true);
}

void Menu_Manager::activate_temploading() {
    show(temploading, true);
}

void Menu_Manager::deactivate_temploading() {
    show(temploading, false);
}

// ---- Settings, links, advertising hooks ----

void Menu_Manager::sound() {
    // The old value selects the icons: if sound was on, soundOff is shown and soundOn hidden. Only
    // isSound and the icons change here; the stored audio setting is handled by MenuSound_click.
    const bool was = isSound;
    isSound = !isSound;
    show(soundOff, was);
    show(soundOn, !was);
}

void Menu_Manager::music() {
    const bool was = isMusic;
    isMusic = !isMusic;
    show(musicOff, was);
    show(musicOn, !was);
}

// status is the state wanted, and on_start reads 1 as on. The field is first set to the opposite,
// so status true gives 0, and then takes the value returned by the toggling call. PlaySound is
// asked to check afterwards, once the new value is in place.
void Menu_Manager::MenuSound_click(bool status) {
    show(soundOn, status);
    show(soundOff, !status);
    MyAudioSettings::soundEffects = status ? 0 : 1;
    MyAudioSettings::soundEffects = MyAudioSettings::ToggleSaveSoundEffectsSettings(store());
    if (PlaySound::instance) {
        PlaySound::instance->PlaneSoundCheck();
        PlaySound::instance->flySoundCheck();
    }
}

void Menu_Manager::MenuMusic_click(bool status) {
    show(musicOn, status);
    show(musicOff, !status);
    // Same order as in MenuSound_click: the opposite value goes in first, the toggle's result
    // replaces it, and the music check comes last.
    MyAudioSettings::background = status ? 0 : 1;
    MyAudioSettings::background = MyAudioSettings::ToggleSaveBackgroundSoundSettings(store());
    if (PlaySound::instance) PlaySound::instance->BgMusicCheck();
}

void Menu_Manager::more() {
    open_page(engine(), OutsidePage::DeveloperStore);
}

// This link and the next go through more(), so a change of page there changes all three buttons.
void Menu_Manager::link_Kelvarion() {
    more();
}

void Menu_Manager::link_Zumbrix() {
    more();
}

void Menu_Manager::share() {
    open_page(engine(), OutsidePage::GameStore);
}

// Both only read the ads switch; no banner or video is asked for from the menu.
void Menu_Manager::showAdmobBanner() {
    (void)(store().get_string(keys::AdStatus) == keys::kAdStatusOn);
}

void Menu_Manager::show_aplovinVid() {
    (void)(store().get_string(keys::AdStatus) == keys::kAdStatusOn);
}

// ---- Mission selection ----

void Menu_Manager::level1_Button() {
    select_mission(1);
}
void Menu_Manager::level2_Button() {
    select_mission(2);
}
void Menu_Manager::level3_Button() {
    select_mission(3);
}
void Menu_Manager::level4_Button() {
    select_mission(4);
}
void Menu_Manager::level5_Button() {
    select_mission(5);
}
void Menu_Manager::level6_Button() {
    select_mission(6);
}
void Menu_Manager::level7_Button() {
    select_mission(7);
}
void Menu_Manager::level8_Button() {
    select_mission(8);
}
void Menu_Manager::level9_Button() {
    select_mission(9);
}
void Menu_Manager::level10_Button() {
    select_mission(10);
}
void Menu_Manager::level11_Button() {
    select_mission(11);
}
void Menu_Manager::level12_Button() {
    select_mission(12);
}
void Menu_Manager::level13_Button() {
    select_mission(13);
}
void Menu_Manager::level14_Button() {
    select_mission(14);
}
void Menu_Manager::level15_Button() {
    select_mission(15);
}
void Menu_Manager::level16_Button() {
    select_mission(16);
}
void Menu_Manager::level17_Button() {
    select_mission(17);
}
void Menu_Manager::level18_Button() {
    select_mission(18);
}
void Menu_Manager::level19_Button() {
    select_mission(19);
}
void Menu_Manager::level20_Button() {
    select_mission(20);
}
void Menu_Manager::level21_Button() {
    select_mission(21);
}

// Common path of the mission buttons. level_number is set first because both
// level_selection_pannel and print_text read the field instead of taking the number as an
// argument.
void Menu_Manager::select_mission(int n) {
    level_number = n;
    set_label(level_Number_Text, std::to_string(n));
    level_selection_pannel();

    obj_text = all_objective_text;
    // Stops the briefing still being typed before a new one starts. Two running copies of
    // print_text would otherwise write their letters side by side.
    stop_all_routines();
    start_routine(print_text());

    if (n == 1) {
        if (level_unlocked >= 1) {
            show(start, true);
            show(start_disable, false);
        }
        return;
    }
    // A locked mission can still be selected and its briefing read; just the start button is
    // withheld. With level_unlocked at 4, choosing mission 5 also offers the video panel, while
    // choosing mission 6 does not.
    if (level_unlocked < n) {
        show(start, false);
        show(start_disable, true);
        if (level_unlocked == n - 1) show(video_panel, true);
    } else {
        show(start, true);
        show(start_disable, false);
        if (n == 3 || n == 6) show(locked_levels, false);
    }
}

// Redraws the buttons and the fee for level_number, and does nothing for a number outside 1 to 21.
void Menu_Manager::level_selection_pannel() {
    const int n = level_number;
    if (n < 1 || n > kMissionCount) return;
    // Missions come in rows of three, and this finds the first of the row. For n = 5, (5 - 1) % 3
    // is 1, so first is 4 and the loop covers 4, 5 and 6; for n = 21 it covers 19 to 21 and stays
    // within the mission count.
    const int first = n - (n - 1) % 3;
    for (int m = first; m < first + 3; ++m) {
        show(at(levels_buttons, m - 1), m == n);
        show(at(levels_disable_buttons, m - 1), m != n);
    }
    if (n == 1) {
        show(at(plane_images, 0), true);
        show(at(plane_images, 1), false);
        show(at(plane_images, 2), false);
    }
    // The fee is shown just for the mission that follows the last one played. With level_played at
    // 4, mission 5 shows its price; the others get an empty label and no money picture.
    if (level_played == n - 1) {
        set_label(missions_Text, std::to_string(entry_fee(n)));
        show(moneyMissionImage, true);
    } else {
        set_label(missions_Text, "");
        show(moneyMissionImage, false);
    }
}

void Menu_Manager::load_level() {
    const int n = level_number;
    if (n < 1 || n > kMissionCount) return;
    // Uses the same condition as the fee label, so a mission without a displayed price is not
    // checked. A balance equal to the fee is enough. The amount is compared here, not taken off.
    if (level_played == n - 1 && store().get_int(keys::health_Index) < entry_fee(n)) {
        show(ad_life_dialogue, true);
        return;
    }
    activate_loading();
    // The load is delayed so that the loading picture is on screen first. The name for mission n
    // leads to the matching level method below, and from there to load_mission_scene.
    invoke(ops().level[static_cast<std::size_t>(n)], kMissionLoadDelay);
}

void Menu_Manager::activate_loading() {
    show(loading, true);
}

// Mission scenes sit one place after their number: mission 1 is scene 2 and mission 21 is scene
// 22. Reordering the scene list means changing this offset.
void Menu_Manager::load_mission_scene(int n) {
    sliderMgr::load_through_loader(world(), n + 1);
}

void Menu_Manager::level1() {
    load_mission_scene(1);
}
void Menu_Manager::level2() {
    load_mission_scene(2);
}
void Menu_Manager::level3() {
    load_mission_scene(3);
}
void Menu_Manager::level4() {
    load_mission_scene(4);
}
void Menu_Manager::level5() {
    load_mission_scene(5);
}
void Menu_Manager::level6() {
    load_mission_scene(6);
}
void Menu_Manager::level7() {
    load_mission_scene(7);
}
void Menu_Manager::level8() {
    load_mission_scene(8);
}
void Menu_Manager::level9() {
    load_mission_scene(9);
}
void Menu_Manager::level10() {
    load_mission_scene(10);
}
void Menu_Manager::level11() {
    load_mission_scene(11);
}
void Menu_Manager::level12() {
    load_mission_scene(12);
}
void Menu_Manager::level13() {
    load_mission_scene(13);
}
void Menu_Manager::level14() {
    load_mission_scene(14);
}
void Menu_Manager::level15() {
    load_mission_scene(15);
}
void Menu_Manager::level16() {
    load_mission_scene(16);
}
void Menu_Manager::level17() {
    load_mission_scene(17);
}
void Menu_Manager::level18() {
    load_mission_scene(18);
}
void Menu_Manager::level19() {
    load_mission_scene(19);
}
void Menu_Manager::level20() {
    load_mission_scene(20);
}
void Menu_Manager::level21() {
    load_mission_scene(21);
}

void Menu_Manager::startLevel() {
    // Zero is not a mission; with the offset of one it asks for scene 1, the scene just before the
    // first mission.
    load_mission_scene(0);
}

// Leaves the field and label alone if nothing is stored yet. From level 4 upwards the covers of
// six groups are hidden together; below that they stay as the scene has them, since this method
// does not show a cover again.
void Menu_Manager::level_unlocked_refresh() {
    auto& s = store();
    if (!s.has(keys::level_Unlocked)) return;
    level_unlocked = s.get_int(keys::level_Unlocked);
    set_label(level_Number_Text, "1");
    if (level_unlocked >= 4)
        for (td::SceneObject* cover : {locked_levels, locked_levels_three, locked_levels_four,
                                       locked_levels_five, locked_levels_six, locked_levels_seven})
            show(cover, false);
}

// Shared by the refreshes of groups three to seven. The value goes into the same level_unlocked
// that select_mission and levelChekYes use, so the latest refresh that found its key decides what
// those see.
void Menu_Manager::group_refresh(std::string_view key, int first_mission, td::SceneObject* cover) {
    auto& s = store();
    if (!s.has(key)) return;
    level_unlocked = s.get_int(key);
    set_label(level_Number_Text, std::to_string(first_mission));
    // The cover goes once the stored level reaches the group's first mission: for the group that
    // starts at 7, a value of 6 keeps it and 7 hides it.
    if (level_unlocked >= first_mission) show(cover, false);
}

void Menu_Manager::level_unlocked_refresh_three() {
    group_refresh(keys::level_Unlocked_three, 7, locked_levels_three);
}
void Menu_Manager::level_unlocked_refresh_four() {
    group_refresh(keys::level_Unlocked_four, 10, locked_levels_four);
}
void Menu_Manager::level_unlocked_refresh_five() {
    group_refresh(keys::level_Unlocked_five, 13, locked_levels_five);
}
void Menu_Manager::level_unlocked_refresh_six() {
    group_refresh(keys::level_Unlocked_six, 16, locked_levels_six);
}
void Menu_Manager::level_unlocked_refresh_seven() {
    group_refresh(keys::level_Unlocked_seven, 19, locked_levels_seven);
}

void Menu_Manager::levelChekYes() {
    // A mission counts as done when the one after it is unlocked. With level_unlocked at 4 the
    // loop marks missions 1 to 3 and stops; marking mission 21 takes a value of 22. Images beyond
    // the stop are not touched.
    for (int k = 1; k <= kMissionCount && level_unlocked >= k + 1; ++k) {
        show(this->*kDoneImages[static_cast<std::size_t>(k - 1)], true);
        show(this->*kOpenImages[static_cast<std::size_t>(k - 1)], false);
    }
}

void Menu_Manager::watch_video() {
    is_videoForlevel = true;
}

void Menu_Manager::Wideoad_Money() {
    auto* video = rewarded_video(engine());
    if (video && video->is_ready()) {
        video->show();
        close_videoPanel();
        if (Store_Manager::instance) Store_Manager::instance->buy_life_From_View_add();
    } else if (Store_Manager::instance) {
        Store_Manager::instance->errorconnnn();
    }
}

void Menu_Manager::Wideoad_Unlnock_Obratno() {
    show(ButtonLock, true);
    close_videoPanel();
}

// Clears the flag that watch_video sets, so closing the offer also withdraws the request for a
// level video.
void Menu_Manager::close_videoPanel() {
    is_videoForlevel = false;
    show(video_panel, false);
}

// ---- Briefing ----

td::Routine Menu_Manager::print_text() {
    // Labels are emptied before the number is checked, so a half-typed briefing disappears even if
    // the routine then ends early.
    for (td::Text* label : mission) set_label(label, "");
    const int n = level_number;
    if (n < 1 || n > kMissionCount || static_cast<std::size_t>(n) > mission.size()) co_return;
    td::Text* label = mission[static_cast<std::size_t>(n - 1)];
    if (label) {
        // An earlier disable_text may have switched this label off when another mission was
        // selected, so it is enabled again before typing starts.
        label->object().set_active(true);
        label->set_enabled(true);
    }
    disable_text();
    // The text is copied into the routine's own frame, so it stays valid across the waits below
    // even if obj_text is assigned again. A mission with no entry gets an empty string and the
    // loop ends at once.
    const std::string letters = static_cast<std::size_t>(n) <= obj_text.size()
                                    ? obj_text[static_cast<std::size_t>(n - 1)]
                                    : std::string();
    // The whole text fits from the start, so typing it never grows the label's storage.
    if (label) label->text.reserve(letters.size());
    // The index moves by whole UTF-8 sequences, so the label is not given half a character. A
    // two-byte letter, for example, adds 2 to i but takes one typing step.
    for (std::size_t i = 0; i < letters.size();) {
        const Letter l = letter_at(letters, i);
        // A letter outside the 16-bit range is two steps: it shows whole at the second.
        for (int unit = 0; unit < l.units; ++unit) {
            // The bytes go in at the letter's last step and only while the mission panel is
            // visible. The waits run either way, so the typing pace does not depend on the panel.
            if (unit + 1 == l.units && label && shown(levelsDialogue))
                label->text.append(letters, i, l.bytes);
            co_await td::next_frame();
            // A zero pause adds no frame of its own: one letter per frame.
            if (letterPause > 0.0f) co_await td::seconds(letterPause);
        }
        i += l.bytes;
    }
}

void Menu_Manager::disable_text() {
    // Falls back to null when level_number has no label, and the loop below then disables every
    // label in the list.
    const td::Text* selected = level_number >= 1 && static_cast<std::size_t>(level_number) <= mission.size()
                                   ? mission[static_cast<std::size_t>(level_number - 1)]
                                   : nullptr;
    for (td::Text* label : mission)
        if (label && label != selected) label->set_enabled(false);
}

}  // namespace game
