// The campaign driver: taps its way through the menu and the store, lets the bot fly, keeps the
// books of the economy and prints the table.
#include "harness/campaign.h"

#include <algorithm>
#include <functional>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/device.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/core/keys.h"
#include "game/menu/Menu_Manager.h"
#include "game/mission/Game_Manager.h"
#include "game/store/Store_Manager.h"
#include "harness/bot.h"
#include "harness/store_saving.h"

namespace touchdown {

namespace {

// The step of one frame, shared with the pilot. The waits, the device clock and the per-mission
// frame limit all count in it, so a wait of 3 seconds is about 180 frames of game time however
// long they take to run.
constexpr float kDt = BotPilot::kFrameTime;
// Scene 0 is the start-up scene that run() loads first, this one is the menu, and mission n is
// scene n + 1, so mission 1 is scene 2.
constexpr int kMenuScene = 1;
// The campaign's device clock starts here and moves with the frames.
constexpr td::LocalDateTime kCampaignStart{2026, 1, 5, 9, 0, 0};
// A wait for the bonus moves the clock on by three periods, the most one payment gives.
constexpr double kBonusWaitSeconds = 3 * 6 * 60.0;

using game::Menu_Manager;
using game::Store_Manager;

// A null object counts as hidden, so callers can pass a panel pointer without testing it first.
bool shown(const td::SceneObject* o) {
    return o && o->active_in_hierarchy();
}

// Plays a whole campaign on one engine. For each mission run() calls start_mission, which goes
// through the store, picks the aircraft and gathers the fee, then fly, which hands the frames to a
// BotPilot and leads back to the menu. Everything moves through frame(), so the clock, the frame
// count and the caller's stop request are handled in one place. Menu steps follow one pattern: tap
// a button, then wait_until the expected panel or scene is there. The economy is booked from
// differences in the stored coins and life cash, read before and after a step.
class Driver {
  public:
    Driver(td::Engine& engine, const CampaignConfig& config, std::ostream* progress,
           const BetweenFrames& between_frames)
        : engine_(engine), config_(config), progress_(progress), between_frames_(between_frames) {
        // touches_ stays null when there is no input system or its source is not a scripted one.
        // run() refuses to start in that case and tap returns false, so input_ can be used
        // wherever touches_ has been checked.
        input_ = engine.system<td::Input>();
        touches_ = input_ ? input_->source_as<td::ScriptedInput>() : nullptr;
        device_ = engine.system<td::Device>();
    }

    CampaignResult run();

  private:
    td::World& world() { return engine_.world(); }
    td::SettingsStore& store() { return engine_.store(); }
    int coins() { return store().get_int(game::keys::p_Cash); }
    int life() { return store().get_int(game::keys::health_Index); }
    int scene() const { return engine_.scenes().active_index(); }
    // The index alone is not enough: while a load is under way the scene is not yet ready to be
    // tapped, so both conditions must hold.
    bool in_scene(int index) const { return scene() == index && !engine_.scenes().loading(); }

    // One frame; false once the caller has stopped the run (then no frame runs any more).
    bool frame() {
        // Once set, interrupted_ stays set and no further frame runs, which lets nested waits and
        // taps unwind quickly. Their results then mean little, so run() tests interrupted_ before
        // it judges a step as failed.
        if (interrupted_) return false;
        engine_.frame(kDt);
        // The device clock has to move together with the game time, or what depends on the clock
        // would stand still during the campaign. It is pushed just when it is a manual one.
        if (device_ && device_->clock_is_manual()) device_->advance_clock(kDt);
        ++frames_;
        // The caller is asked after the frame, so the frame that leads to the stop has been run
        // and counted. An empty callback means that the run is not interrupted.
        if (between_frames_ && !between_frames_()) interrupted_ = true;
        return !interrupted_;
    }
    void wait(double seconds) {
        for (double t = 0.0; t < seconds && frame(); t += kDt) {
        }
    }
    bool wait_until(const std::function<bool()>& done, double limit_seconds) {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // After the limit or an interruption it is tested once more, because the last frame may
        // have made it true; a true result therefore does not prove that the run was not
        // interrupted.
        for (double t = 0.0; t < limit_seconds; t += kDt) {
            if (done()) return true;
            if (!frame()) break;
        }
        return done();
    }

    // The shown button that calls `cls`.`op` when clicked, or null.
    td::SceneObject* button(std::string_view cls, std::string_view op) {
        for (td::Button* b : world().find_components<td::Button>()) {
            // A disabled or non-interactable button is passed over, so the same action on another
            // button that can be pressed is still found.
            if (!b->is_active_and_enabled() || !b->interactable) continue;
            // click_ops and click_classes are parallel lists, where entry i of both describes one
            // click action. The loop stops at the shorter one, so an operation without its class
            // is not matched.
            for (std::size_t i = 0; i < b->click_ops.size() && i < b->click_classes.size(); ++i)
                if (b->click_ops[i] == op && b->click_classes[i] == cls) return &b->object();
        }
        return nullptr;
    }
    // Taps the centre of the button's rectangle, as a finger would, and runs the frames that see
    // the tap. A button that has no rectangle on the screen cannot be tapped; it is pressed as a
    // widget instead, and the campaign reports which ones were. False when no such button is shown.
    bool tap(std::string_view cls, std::string_view op) {
        td::SceneObject* o = button(cls, op);
        if (!o || !touches_) return false;
        auto* rect = o->get_component<td::RectTransform>();
        // This path runs a single frame and leaves the tap counter alone, since no touch was made.
        // The name is listed once however often the button is pressed.
        if (!rect) {
            const std::string name = std::string(cls) + "." + std::string(op);
            auto& list = result_.pressed_without_rectangle;
            if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
            o->get_component<td::Button>()->press();
            frame();
            return true;
        }
        const td::Vec2 c = rect->screen_rect().center();
        // A centre outside the screen cannot be reached by a finger, so the caller gets false and
        // can report the step as impossible. The coordinates of the edges themselves are accepted.
        if (c.x < 0 || c.y < 0 || c.x > input_->screen_width() || c.y > input_->screen_height()) return false;
        // True means that the touch was queued at the button, not that the button's action had the
        // wanted effect. Callers check the effect themselves, by waiting for a panel or comparing
        // the stored amounts.
        touches_->tap(c);
        frame();
        // A tap queued behind a finger the bot lifted in the same frame arrives a frame late; run
        // until the button has seen all of it, or the next tap looks for a panel not shown yet.
        for (int guard = 0; guard < 10; ++guard)
            if (!frame() || touches_->pending() == 0) break;
        ++result_.taps;
        return true;
    }
    void note(const std::string& line) {
        if (progress_) *progress_ << line << "\n";
    }

    bool to_store();
    bool to_mission_panel(int mission);
    void close_life_offer();
    void shop();
    bool choose_aircraft(int aircraft);
    int best_owned() const;
    bool claim_page_visits();
    bool earn_life(int mission, int fee);
    bool start_mission(int mission, CampaignMission& row);
    bool fly(int mission, CampaignMission& row);
    bool back_to_menu();

    td::Engine& engine_;
    const CampaignConfig& config_;
    std::ostream* progress_;
    // Held by reference like the configuration, so both must outlive the driver; run_campaign
    // keeps it for the length of one call.
    const BetweenFrames& between_frames_;
    // Set in frame() and not cleared again during the run.
    bool interrupted_ = false;
    td::Input* input_ = nullptr;
    td::ScriptedInput* touches_ = nullptr;
    td::Device* device_ = nullptr;
    // Counts the frames of the whole run, menus included; fly() takes the difference for a single
    // mission.
    std::uint64_t frames_ = 0;
    CampaignResult result_;
    long long earned_in_menu_ = 0;  // life cash from taps (videos, pages) during this menu visit
    // Life cash when the mission's turn in the menu began. start_mission books the growth that
    // taps do not explain as timed bonus: with 1000 here, 500 earned by taps and 2100 now, 600 is
    // bonus.
    int life_at_menu_ = 0;
    // Set to 0 by run() for the second round after a bought aircraft has failed, and put back to
    // -1 after it. It is read in to_mission_panel, when the way leads through the store.
    int forced_aircraft_ = -1;  // the aircraft to fly instead of the best owned, when set
};

// ---- the menu ----

void Driver::close_life_offer() {
    auto* s = Store_Manager::instance;
    if (s && shown(s->ad_life_dialogue)) tap("Store_Manager", "close_ad_life_dialogue");
}

// From whichever panel is in front to the store panel, entered to play (so that it offers the
// way on to mission selection), with its carousel shown.
bool Driver::to_store() {
    // The checks below are ordered so that each one leaves the state the next one handles. From
    // the mission panel the way is back to the store, out to the main menu, and in again through
    // play; from the main menu just the last step is needed.
    auto* m = Menu_Manager::instance;
    if (!m) return false;
    close_life_offer();
    if (shown(m->levelsDialogue)) {
        if (!tap("Menu_Manager", "levelToMenu")) return false;
        if (!wait_until([m] { return shown(m->store_obj) && !shown(m->levelsDialogue); }, 3.0)) return false;
    }
    // Leaving the mission panel by its back button forgets that the store was entered to play;
    // back to the main menu and in again through play.
    if (shown(m->store_obj) && !Menu_Manager::isPlay) {
        if (!tap("Menu_Manager", "storeToMenu")) return false;
        if (!wait_until([m] { return shown(m->menu) && !shown(m->store_obj); }, 3.0)) return false;
    }
    if (shown(m->menu)) {
        close_life_offer();
        if (!tap("Menu_Manager", "play")) return false;
        if (!wait_until([m] { return shown(m->store_obj) && !shown(m->menu); }, 3.0)) return false;
    }
    close_life_offer();
    // The carousel can appear later than the store panel itself, and choose_aircraft needs its
    // buttons, so the result depends on the carousel and not on the panel.
    return wait_until([m] { return shown(m->container_Slider); }, 3.0);
}

// The highest owned number from 1 to the configured best, capped at 4. Aircraft 0 is the answer
// when none of those is owned or there is no store, so the result can be used as a choice without
// a further check.
int Driver::best_owned() const {
    auto* s = Store_Manager::instance;
    int best = 0;
    for (int k = 1; k <= std::min(config_.best_aircraft, 4); ++k)
        if (s && s->owns(k)) best = k;
    return best;
}

bool Driver::choose_aircraft(int aircraft) {
    // Each tap moves the carousel one place and the loop compares again, so going from 1 to 3
    // takes two taps of the forward button. The guard of 16 ends the loop when taps stop changing
    // the selection, and the final comparison then reports the failure.
    for (int guard = 0; guard < 16 && Store_Manager::plane_number != aircraft; ++guard) {
        const bool forward = Store_Manager::plane_number < aircraft;
        if (!tap("Store_Manager", forward ? "Next_player" : "Previous_player")) return false;
    }
    return Store_Manager::plane_number == aircraft;
}

// Buys, in order, every aircraft up to the best wanted that the coins now cover.
void Driver::shop() {
    auto* s = Store_Manager::instance;
    if (!s) return;
    // Buying stops at the first aircraft that cannot be paid for, even if a later one would be
    // affordable, so the coins are saved for the next in order. Owned ones are skipped.
    for (int k = 1; k <= std::min(config_.best_aircraft, 4); ++k) {
        if (s->owns(k)) continue;
        const int price = static_cast<std::size_t>(k) < s->prices_Val.size()
                              ? s->prices_Val[static_cast<std::size_t>(k)]
                              : 0;
        if (coins() < price) break;
        // The cost is taken from the change in stored coins and not from the price list, so the
        // books show what the store really charged. The carousel is left at the aircraft bought
        // last, which is why to_mission_panel chooses again after shopping.
        const int before = coins();
        if (!choose_aircraft(k) || !tap("Store_Manager", "buy_plane") || !s->owns(k)) break;
        result_.economy.aircraft_bought.push_back(k);
        result_.economy.coins_spent += before - coins();
        note("  bought aircraft " + std::to_string(k) + " for " + std::to_string(before - coins()) +
             " coins");
    }
}

// From the store, or anywhere in the menu, to the mission panel with `mission` selected.
bool Driver::to_mission_panel(int mission) {
    auto* m = Menu_Manager::instance;
    if (!m) return false;
    // Shopping and choosing an aircraft happen just on the way in. When the mission panel is
    // already open, the current aircraft stays selected and nothing is bought.
    if (!shown(m->levelsDialogue)) {
        if (!to_store()) return false;
        shop();
        if (!choose_aircraft(forced_aircraft_ >= 0 ? forced_aircraft_ : best_owned())) return false;
        if (!tap("Store_Manager", "select_level_dialogue")) return false;
        if (!wait_until([m] { return shown(m->levelsDialogue); }, 2.0)) return false;
    }
    // The level button is tapped just when another mission is selected, and the selection is then
    // read back, so a tap that was not accepted counts as a failure.
    if (m->level_number != mission && !tap("Menu_Manager", "level" + std::to_string(mission) + "_Button"))
        return false;
    return m->level_number == mission;
}

bool Driver::claim_page_visits() {
    auto* s = Store_Manager::instance;
    if (!s) return false;
    struct Page {
        td::SceneObject* cover;
        const char* op;
    };
    const Page pages[] = {{s->cosialoff0, "subscribeRate"},
                          {s->cosialoff, "subscribeInstagram"},
                          {s->cosialoff1, "subscribeVK"},
                          {s->cosialoff2, "subscribeFB"},
                          {s->cosialoff3, "subscribeYOUTUBE"}};
    // A cover that is not active marks a reward still to be claimed. Testing this first spares the
    // trip through the store once the rewards are used up, since earn_life comes here on every
    // round.
    const bool any = std::any_of(std::begin(pages), std::end(pages),
                                 [](const Page& p) { return p.cover && !p.cover->active_self(); });
    if (!any || !to_store() || !tap("Store_Manager", "Sociaal")) return false;
    bool claimed = false;
    for (const Page& p : pages) {
        if (!p.cover || p.cover->active_self()) continue;
        // Both amounts are read anew for each page, because a difference taken over several pages
        // could not be booked page by page.
        const int life_before = life(), coins_before = coins();
        if (!tap("Store_Manager", p.op)) continue;
        if (!p.cover->active_self()) continue;  // no connection: the alert showed instead
        claimed = true;
        ++result_.economy.page_visits;
        result_.economy.page_life += life() - life_before;
        result_.economy.page_coins += coins() - coins_before;
        // Counted as earned by tapping as well, or start_mission would book the same life cash a
        // second time as timed bonus.
        earned_in_menu_ += life() - life_before;
    }
    tap("Store_Manager", "backkSocial");
    return claimed;
}

// On the mission panel with a fee the stored life cash does not cover: takes the one-time page
// rewards first, then waits for the timed bonus, and tops up the last few thousand with a
// rewarded video from the offer that a refused start opens.
bool Driver::earn_life(int mission, int fee) {
    // Taken before the page rewards, but still right below them: when a page was claimed the
    // method returns at once, and the caller works out anew whether the fee is covered.
    const int missing = fee - life();
    if (claim_page_visits()) return to_mission_panel(mission);
    // A gap larger than one bonus period is closed by waiting, a smaller one by a video. The wait
    // moves the device clock by 3 * 6 * 60 = 1080 seconds in one step, then runs up to 2.5 seconds
    // of frames until the payment shows in the stored life cash. No payment in that time returns
    // false, which ends the attempt to earn the fee.
    if (missing > game::Store_Manager::kBonusPerPeriod || !Store_Manager::instance) {
        const int before = life();
        if (device_) device_->advance_clock(kBonusWaitSeconds);
        ++result_.economy.bonus_waits;
        return wait_until([&] { return life() > before; }, 2.5);
    }
    auto* s = Store_Manager::instance;
    // This start is meant to be refused: the stored life cash is below the fee here, and the
    // refusal opens the offer with the video button.
    if (!tap("Menu_Manager", "load_level") || !shown(s->ad_life_dialogue)) return false;
    const int before = life();
    if (!tap("Store_Manager", "buy_life_From_View_add") || life() <= before) return false;
    ++result_.economy.videos;
    result_.economy.video_life += life() - before;
    earned_in_menu_ += life() - before;
    return true;
}

// On false, row.reason says which step failed and run() records the mission as unreachable. On
// true, the mission scene is loaded and its manager exists, which is what fly() needs.
bool Driver::start_mission(int mission, CampaignMission& row) {
    auto* m = Menu_Manager::instance;
    if (!to_mission_panel(mission)) {
        row.reason = "mission " + std::to_string(mission) + " could not be selected";
        return false;
    }
    if (!shown(m->start)) {
        row.reason = "mission " + std::to_string(mission) + " is locked";
        return false;
    }
    const int fee = Menu_Manager::entry_fee(mission);
    // The fee is gathered and booked just for the mission that follows the last one played: with
    // level_played at 3 that is mission 4. For another mission the loop below is skipped.
    const bool due = m->level_played == mission - 1;
    // One round of earn_life may bring less than the whole fee, so the balance is tested after
    // each. The bound of 400 rounds keeps a fee that cannot be reached from looping without end.
    for (int guard = 0; due && life() < fee; ++guard) {
        if (guard >= 400 || !earn_life(mission, fee)) {
            row.reason = "could not earn the entry fee of " + std::to_string(fee);
            return false;
        }
        // Fetched again because earning can lead through other panels; the mission panel must be
        // in front before the start button can be tapped.
        m = Menu_Manager::instance;
        if (!shown(m->levelsDialogue) && !to_mission_panel(mission)) {
            row.reason = "lost the mission panel while earning the fee";
            return false;
        }
    }
    // Noted before the start, together with the bonus below, which has to be worked out while the
    // fee is still in the stored life cash.
    row.aircraft = Store_Manager::plane_number;
    // Whatever else the life cash gained in the menu came from the timed bonus.
    result_.economy.bonus_life += std::max(0LL, life() - life_at_menu_ - earned_in_menu_);
    if (!tap("Menu_Manager", "load_level")) {
        row.reason = "the start button is not on the screen";
        return false;
    }
    // The scene index alone would be too early: fly() reads the manager at once, so its instance
    // must exist too.
    if (!wait_until([&] { return in_scene(mission + 1) && game::Game_Manager::instance; }, 15.0)) {
        row.reason = "the mission scene did not load";
        return false;
    }
    // Booked after the scene has loaded, so a start that did not go through adds no fee to the
    // books.
    if (due) {
        ++result_.economy.fees;
        result_.economy.fees_paid += fee;
    }
    return true;
}

// Flies the loaded mission, restarting it from its own panels after a failure.
bool Driver::fly(int mission, CampaignMission& row) {
    // The limit holds for each attempt by itself, as a number of frames: 600 seconds are about
    // 36000 frames.
    const auto limit = static_cast<std::uint64_t>(config_.mission_time_limit / kDt);
    const double started = engine_.time().time;
    const std::uint64_t frames_started = frames_;
    for (row.attempts = 1;; ++row.attempts) {
        game::Game_Manager* manager = game::Game_Manager::instance;
        // Read again for each attempt, so the earnings booked on completion are those of the
        // successful flight alone.
        const int life_before = life();
        const int coins_before = coins();
        int sprites = 0;
        {
            // The pilot lives in its own block because its destructor lifts the fingers it holds
            // down. That has to happen before the taps on the end-of-flight panels below.
            BotPilot pilot(engine_);
            std::string why;
            if (!pilot.attach(why)) {
                // This outcome tells run() that the scene itself cannot be flown, so it does not
                // try again with aircraft 0.
                row.outcome = "unreachable";
                row.reason = "cannot be flown: " + why;
                return false;
            }
            std::uint64_t f = 0;
            // Both flags are true while the flight goes on, and the one that belongs to the
            // outcome turns false when it is reached. The pilot's touches must be queued before
            // the frame that reads them, and the manager is fetched again after each frame in case
            // it has gone.
            for (; f < limit && manager && manager->isCompleteOnce && manager->isFailedOnce; ++f) {
                pilot.step();
                if (!frame()) return false;
                manager = game::Game_Manager::instance;
            }
            sprites = pilot.sprites_passed();
        }
        // A manager that has gone counts as neither complete nor failed, so such a flight ends up
        // as unfinished.
        const bool complete = manager && !manager->isCompleteOnce;
        if (complete) {
            row.outcome = "complete";
            row.reason.clear();
            row.sprites = sprites;
            row.stars = 0;
            for (const td::SceneObject* star : manager->stars_on_Complete)
                if (star && star->active_self()) ++row.stars;
            // Gives the mission one more second of frames to pay out before the coins and life
            // cash are compared with those at the start of the attempt.
            wait(1.0);
            row.coins_earned = coins() - coins_before;
            result_.economy.mission_coins += row.coins_earned;
            result_.economy.mission_life += std::max(0, life() - life_before);
            break;
        }
        const bool failed = manager && !manager->isFailedOnce;
        row.outcome = failed ? "failed" : "unfinished";
        row.reason = failed ? "the flight failed" : "not finished within the time limit";
        // Gives up before any restart, with the end state still on the screen. back_to_menu starts
        // from there.
        if (row.attempts >= config_.attempts) return false;
        note("  mission " + std::to_string(mission) + ": " + row.reason + ", restarting");
        // The failed panel's restart, or the pause panel's for a flight that did not end.
        wait(1.0);
        if (!failed) tap("Game_Manager", "onPauseClick");
        // Kept just to be compared, not read through: the restart has worked once a different
        // manager exists and loading is over. Without the comparison the wait could end at once on
        // the manager of the old flight.
        game::Game_Manager* old = game::Game_Manager::instance;
        if (!tap("Game_Manager", "onRestartClick") || !wait_until(
                                                          [&] {
                                                              return game::Game_Manager::instance != old &&
                                                                     game::Game_Manager::instance &&
                                                                     !engine_.scenes().loading();
                                                          },
                                                          15.0)) {
            row.reason += "; the restart did not reload the mission";
            return false;
        }
    }
    // Covers every attempt with the restarts between them, not the successful flight alone.
    row.game_seconds = engine_.time().time - started;
    row.frames = frames_ - frames_started;
    if (!tap("Game_Manager", "Continue") || !wait_until([&] { return in_scene(kMenuScene); }, 15.0)) {
        row.reason = "Continue did not lead back to the menu";
        return false;
    }
    return true;
}

// From a mission that did not end well back to the menu through its own panels.
bool Driver::back_to_menu() {
    auto* manager = game::Game_Manager::instance;
    // A failed flight already shows its own panel; one that is still running needs the pause panel
    // opened first to reach the menu button.
    if (manager && manager->isFailedOnce) tap("Game_Manager", "onPauseClick");
    if (!tap("Game_Manager", "onMenuClick")) return false;
    return wait_until([&] { return in_scene(kMenuScene) && Menu_Manager::instance; }, 15.0);
}

CampaignResult Driver::run() {
    if (!touches_) {
        result_.stopped = "the engine has no scripted input to tap with";
        return result_;
    }
    if (device_) device_->set_clock(kCampaignStart);
    engine_.scenes().load_now(0);
    // An interruption during start-up is kept apart from a menu that did not load, so that it is
    // reported at the end as a stop by the caller.
    if (!wait_until([&] { return in_scene(kMenuScene) && Menu_Manager::instance && Store_Manager::instance; },
                    30.0) &&
        !interrupted_) {
        result_.stopped = "the menu did not load from the start-up scene";
        return result_;
    }
    if (!interrupted_) note("start-up: splash, then the menu");
    for (int mission = 1; mission <= config_.last_mission && !interrupted_; ++mission) {
        CampaignMission row;
        row.mission = mission;
        wait(0.5);
        // These two start the menu books of this mission and belong together: the timed bonus is
        // worked out from both in start_mission.
        earned_in_menu_ = 0;
        life_at_menu_ = life();
        const bool started = start_mission(mission, row);
        // A mission interrupted in the menu or in its first round of flights gets no row in the
        // table.
        if (interrupted_) break;
        if (!started) {
            row.outcome = "unreachable";
            result_.missions.push_back(row);
            result_.stopped = "mission " + std::to_string(mission) + ": " + row.reason;
            break;
        }
        bool flown = fly(mission, row);
        // Tried just when a bought aircraft was flown, since with aircraft 0 there is nothing
        // simpler to fall back on.
        if (interrupted_) break;
        // A player whose bought aircraft keeps failing goes back to the store for the first one.
        if (!flown && row.outcome != "unreachable" && row.aircraft > 0) {
            note("  mission " + std::to_string(mission) + ": back to the menu to fly aircraft 0");
            // fly() counts from 1 again, so the first round's number is kept and added afterwards:
            // 3 attempts and then 2 give 5.
            const int attempts = row.attempts;
            forced_aircraft_ = 0;
            flown = back_to_menu() && start_mission(mission, row) && fly(mission, row);
            forced_aircraft_ = -1;
            row.attempts += attempts;
        }
        // The balances after the mission, also for one that was not flown to its end; what the
        // flight itself brought is in coins_earned.
        row.coins = coins();
        row.life_cash = life();
        result_.missions.push_back(row);
        note("mission " + std::to_string(mission) + ": " + row.outcome + " with aircraft " +
             std::to_string(row.aircraft));
        if (!flown) {
            result_.stopped = "mission " + std::to_string(mission) + ": " + row.reason;
            break;
        }
    }
    // Replaces a reason that a step cut short by the interruption may have left behind.
    if (interrupted_) {
        result_.interrupted = true;
        result_.stopped = "stopped by its caller between two frames";
    }
    // Needs a row for each mission up to the last as well as no stop reason.
    result_.complete =
        result_.stopped.empty() && static_cast<int>(result_.missions.size()) == config_.last_mission;
    result_.coins = coins();
    result_.life_cash = life();
    result_.unlocked = store().get_int(game::keys::level_Unlocked);
    result_.store_file = store().file().string();
    result_.game_seconds = engine_.time().time;
    result_.frames = frames_;
    return result_;
}

}  // namespace

// Runs the campaign on the caller's engine and leaves it running in the state reached; saving the
// store and quitting are up to the caller. A null progress stream keeps the run silent.
CampaignResult run_campaign(td::Engine& engine, const CampaignConfig& config, std::ostream* progress,
                            const BetweenFrames& between_frames) {
    Driver driver(engine, config, progress, between_frames);
    return driver.run();
}

void print_campaign(const CampaignResult& r, bool json, std::ostream& out) {
    const auto& e = r.economy;
    // The whole result goes out as one object on a single line. Both a stopped and a complete
    // campaign print the same keys, so a reader can rely on them.
    if (json) {
        nlohmann::json doc = nlohmann::json::object();
        doc["missions"] = nlohmann::json::array();
        for (const auto& m : r.missions)
            doc["missions"].push_back({{"mission", m.mission},
                                       {"aircraft", m.aircraft},
                                       {"outcome", m.outcome},
                                       {"reason", m.reason},
                                       {"attempts", m.attempts},
                                       {"stars", m.stars},
                                       {"sprites", m.sprites},
                                       {"coins_earned", m.coins_earned},
                                       {"coins", m.coins},
                                       {"life_cash", m.life_cash},
                                       {"game_seconds", m.game_seconds},
                                       {"frames", m.frames}});
        doc["economy"] = {{"fees_paid", e.fees_paid},
                          {"fees", e.fees},
                          {"bonus_waits", e.bonus_waits},
                          {"bonus_life", e.bonus_life},
                          {"videos", e.videos},
                          {"video_life", e.video_life},
                          {"page_visits", e.page_visits},
                          {"page_life", e.page_life},
                          {"page_coins", e.page_coins},
                          {"aircraft_bought", e.aircraft_bought},
                          {"coins_spent", e.coins_spent},
                          {"mission_coins", e.mission_coins},
                          {"mission_life", e.mission_life}};
        doc["taps"] = r.taps;
        doc["pressed_without_rectangle"] = r.pressed_without_rectangle;
        doc["complete"] = r.complete;
        doc["stopped"] = r.stopped;
        doc["coins_stored"] = r.coins;
        doc["life_cash_stored"] = r.life_cash;
        doc["level_unlocked"] = r.unlocked;
        // An empty path becomes null, so a store kept in memory can be told from one with a file.
        doc["store_file"] = r.store_file.empty() ? nlohmann::json() : nlohmann::json(r.store_file);
        doc["game_seconds"] = r.game_seconds;
        doc["frames"] = r.frames;
        out << doc.dump() << "\n";
        return;
    }
    out << "mission  aircraft  outcome      stars  sprites    coins  life cash  game s   frames\n";
    for (const auto& m : r.missions) {
        // Just the outcome is aligned to the left. The alignment stays set on the stream, so it is
        // switched back before the numbers that follow.
        out << std::setw(7) << m.mission << std::setw(10) << m.aircraft << "  " << std::left << std::setw(11)
            << m.outcome << std::right << std::setw(6) << m.stars << std::setw(9) << m.sprites << std::setw(9)
            << m.coins << std::setw(11) << m.life_cash << std::setw(8) << std::fixed << std::setprecision(1)
            << m.game_seconds << std::setw(9) << m.frames << "\n";
        // The reason goes on a line of its own below the row, as its length would break the
        // columns.
        if (!m.reason.empty()) out << "         " << m.reason << "\n";
    }
    out << "economy: fees " << e.fees << " paid " << e.fees_paid << " life cash; timed bonus " << e.bonus_life
        << " (" << e.bonus_waits << " waits); videos " << e.videos << " for " << e.video_life
        << " life cash; page visits " << e.page_visits << " for " << e.page_life << " life cash and "
        << e.page_coins << " coins; missions paid " << e.mission_coins << " coins and " << e.mission_life
        << " life cash; aircraft bought";
    if (e.aircraft_bought.empty()) out << " none";
    for (int k : e.aircraft_bought) out << " " << k;
    out << " for " << e.coins_spent << " coins\n";
    out << "taps " << r.taps;
    if (!r.pressed_without_rectangle.empty()) {
        out << "; pressed as widgets, having no rectangle on the screen:";
        for (const auto& name : r.pressed_without_rectangle) out << " " << name;
    }
    out << "\n";
    out << (r.complete ? "campaign complete" : "campaign stopped: " + r.stopped) << "; coins " << r.coins
        << ", life cash " << r.life_cash << ", mission unlocked " << r.unlocked << "; " << std::fixed
        << std::setprecision(1) << r.game_seconds << " s of game time, " << r.frames << " frames\n";
    if (r.store_file.empty())
        out << "progress kept in memory only: give --data-dir D to keep it\n";
    else
        out << "progress goes to " << r.store_file << "\n";
}

int campaign_command(const Options& options, const CampaignConfig& config, bool json, std::ostream& out,
                     std::ostream& err) {
    // A save failing during the run is reported once, by save_for_good at its end.
    auto engine = make_tool_engine(options, err);
    // Progress goes to the error stream and is left out for JSON, so the output stream carries
    // nothing but the result.
    const CampaignResult result = run_campaign(*engine, config, json ? nullptr : &err);
    print_campaign(result, json, out);
    // The store belongs to the engine, so it is saved before quit. A campaign that stopped early
    // is saved too, and the exit code is 0 just when the campaign is complete and the save
    // succeeded.
    const bool saved = save_for_good(engine->store(), options, "the campaign's progress is lost", err);
    engine->quit();
    return result.complete && saved ? 0 : 1;
}

}  // namespace touchdown
