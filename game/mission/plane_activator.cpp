// plane_activator: aircraft activation on load, the mission countdown, and the button forwards.
#include "game/mission/plane_activator.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/math/scalar.h"
#include "engine/runtime/engine.h"
#include "engine/ui/text.h"
#include "game/core/messages.h"
#include "game/core/shared_state.h"

namespace game {

// Runs a mission's countdown and routes button presses to the aircraft picked by the stored plane
// number. The static members are references into the shared state, so a write here changes that
// state directly. Loading clears the time-over flag and prepares the timer label before update
// counts down, redraws the label and, once time is gone, marks the mission failed through the
// shared game manager. The button forwards look the aircraft up again on each press instead of
// keeping what loading found.
plane_activator*& plane_activator::instance = shared().plane_activator.instance;
bool& plane_activator::is_missionTimeOver = shared().plane_activator.is_missionTimeOver;

void plane_activator::describe(td::ClassBuilder<plane_activator>& c) {
    c.field("isTime_Based", &plane_activator::isTime_Based);
    c.field("players", &plane_activator::players);
    c.field("conves", &plane_activator::conves);
    c.field("Score", &plane_activator::Score);
    c.field("missionTime", &plane_activator::missionTime);
    c.static_field("is_missionTimeOver", &plane_activator::is_missionTimeOver);
    c.field("score_Text", &plane_activator::score_Text);
    c.field("environment_Enable", &plane_activator::environment_Enable);
    c.field("buttonHold", &plane_activator::buttonHold);
    c.field("time_end_text", &plane_activator::time_end_text);

    c.op<&plane_activator::pressed>("pressed");
    c.op<&plane_activator::notpressed>("notpressed");
    c.op<&plane_activator::landing_DownGear>("landing_DownGear");
    c.op<&plane_activator::switch_camera>("switch_camera");
    c.op<&plane_activator::time_Calculation>("time_Calculation");
}

namespace {

// Accepts null, so a scene reference left unset is skipped.
void show(td::SceneObject* o, bool on) {
    if (o) o->set_active(on);
}

constexpr std::string_view kTimePrefix = "Time : ";
constexpr std::string_view kTimeSuffix = " Sec";

}  // namespace

void plane_activator::on_load() {
    instance = this;
    show(environment_Enable, true);
    buttonHold = false;
    is_missionTimeOver = false;

    const int n = shared().store.plane_number;
    // Every entry is switched, so at most one index is shown. If the number matches no index, all
    // the aircraft are hidden and conves keeps its state.
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (static_cast<int>(i) == n) {
            show(players[i], true);
            show(conves, true);
            if (isTime_Based) show(Score, true);
        } else {
            show(players[i], false);
        }
    }

    if (!isTime_Based) {
        show(Score, false);
        return;
    }
    // Without a Score object, score_Text keeps the value it already had.
    if (Score) score_Text = Score->get_component<td::Text>();
    if (score_Text) {
        score_Text->font_size = kTimerFontSize;
        score_Text->set_text(kTimerIntro);
    }
}

void plane_activator::on_destroy() {
    // Another instance may have loaded since and taken the slot; clearing it unconditionally would
    // drop that one.
    if (instance == this) instance = nullptr;
}

void plane_activator::update() {
    if (isTime_Based && !shared().game_manager.end_fuel_once) time_Calculation();
}

void plane_activator::time_Calculation() {
    // Counting stops once the value is negative. With 0.01 left and a 0.02 frame it becomes -0.01,
    // the label is drawn one last time, and the failure test below passes in the same call.
    if (missionTime >= 0.0f) {
        missionTime -= engine().time().delta_time;
        show_time();
    }
    // Tested on the value just counted down, so the mission fails on the frame the time runs out.
    if (missionTime >= 0.0f) return;
    auto& gm = shared().game_manager;
    // The time stays negative, so a pause only delays the failure: the test repeats on later
    // calls. Once isFailed is set, this return keeps the steps below from repeating.
    if (gm.isComplete || gm.isFailed || gm.isPause) return;
    is_missionTimeOver = true;
    show(time_end_text, true);
    gm.isFailed = true;
}

void plane_activator::show_time() {
    if (!score_Text) return;
    char* const first = time_text_.data();
    char* const last = first + time_text_.size();
    char* p = first;
    std::memcpy(p, kTimePrefix.data(), kTimePrefix.size());
    p += kTimePrefix.size();
    // The buffer holds the widest 64-bit number, so the conversion cannot run out of room.
    p = std::to_chars(p, last - kTimeSuffix.size(), td::round_half_even(missionTime)).ptr;
    // The conversion stopped short of the buffer's end by the suffix length, so these characters
    // always fit.
    std::memcpy(p, kTimeSuffix.data(), kTimeSuffix.size());
    p += kTimeSuffix.size();
    // No terminator is written; the length comes from the pointers. 2.5 seconds gives "Time : 2
    // Sec", 12 characters.
    score_Text->set_text(std::string_view(first, static_cast<std::size_t>(p - first)));
}

td::SceneObject* plane_activator::chosen_aircraft() const {
    const int n = shared().store.plane_number;
    // With three players, 0 to 2 are valid; -1 or 3 gives null and the button does nothing.
    if (n < 0 || static_cast<std::size_t>(n) >= players.size()) return nullptr;
    return players[static_cast<std::size_t>(n)];
}

void plane_activator::landing_DownGear() {
    if (auto* aircraft = chosen_aircraft()) world().broadcast(*aircraft, messages::landingDownGear());
}

void plane_activator::switch_camera() {
    if (auto* aircraft = chosen_aircraft()) world().broadcast(*aircraft, messages::switchCamera());
}

}  // namespace game
