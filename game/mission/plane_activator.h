// plane_activator: shows the chosen aircraft when a mission scene loads, runs the countdown of a
// timed mission (failing it when the time runs out), keeps the hold button's state for the flight
// controller and forwards the gear and camera buttons to the chosen aircraft.
#pragma once

#include <array>
#include <vector>

#include "engine/core/component.h"

namespace td {
class Text;
}

namespace game {

class plane_activator : public td::GameComponent {
  public:
    static constexpr int kTimerFontSize = 30;
    static constexpr const char* kTimerIntro = "Time Left : ";

    bool isTime_Based = false;
    std::vector<td::SceneObject*> players;
    td::SceneObject* conves = nullptr;
    td::SceneObject* Score = nullptr;
    static plane_activator*& instance;
    float missionTime = 60.0f;
    static bool& is_missionTimeOver;
    td::Text* score_Text = nullptr;
    td::SceneObject* environment_Enable = nullptr;
    bool buttonHold = false;
    td::SceneObject* time_end_text = nullptr;

    static void describe(td::ClassBuilder<plane_activator>& c);

    void on_load() override;
    void update() override;
    void on_destroy() override;

    // The hold button's pointer-down and pointer-up bindings. They take no argument: the engine's
    // button events carry no event object, and the state is all the flight controller reads.
    void pressed() { buttonHold = true; }
    void notpressed() { buttonHold = false; }
    // Bound to the landing-gear and camera buttons; sent to the chosen aircraft and below it.
    void landing_DownGear();
    void switch_camera();
    // One frame of the countdown (run by update in a timed mission unless the low-fuel alert
    // holds the flight).
    void time_Calculation();

  private:
    // Writes "Time : ", the seconds left rounded half to even, and " Sec" into the timer label.
    void show_time();
    // The chosen aircraft, or null when the aircraft number has no entry.
    td::SceneObject* chosen_aircraft() const;

    // "Time : <n> Sec" is formatted here each frame, so the label is rebuilt without allocating.
    std::array<char, 48> time_text_{};
};

}  // namespace game
