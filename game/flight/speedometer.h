// speedometer: a dial with a turning needle drawn in the immediate-mode layer, and a text read-out,
// both fed from the rigid body on the same object. The read-out is the velocity times the frame time,
// so it tracks the distance moved per frame rather than a true speed; that is how the game shows it.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/number_text.h"

namespace td {
class Text;
class Rigidbody;
class Input;
class ImmediateGui;
}  // namespace td

namespace game {

class speedometer : public td::GameComponent {
  public:
    double kph = 0.0;
    float displayV = 0.0f;
    std::string dialTex;
    std::string needleTex;
    float topSpeed = 0.0f;
    float stopAngle = 0.0f;
    float topSpeedAngle = 0.0f;
    float speedMov = 0.0f;
    td::SceneObject* speedText = nullptr;
    td::Text* spText = nullptr;
    // The needle texture's height in pixels; the needle's drawn size derives from it.
    int needle_texture_height = 0;

    static constexpr float kDialX = 0.45f;     // of the screen width, from the left
    static constexpr float kDialY = 0.75f;     // of the screen height, from the top
    static constexpr float kDialSize = 0.15f;  // of the screen width
    static constexpr float kNeedleWidth = 0.06f;
    static constexpr const char* kReadoutPattern = "0.000";

    static void describe(td::ClassBuilder<speedometer>& c);

    void on_start() override;
    void update() override;
    void on_gui() override;

    // The needle's angle in degrees for the current speedMov.
    float needle_angle() const;

  private:
    // By handle: the body may be removed while the dial stays.
    td::ComponentHandle body_;
    td::Input* input_ = nullptr;
    td::ImmediateGui* gui_ = nullptr;
    td::NameId dial_id_;
    td::NameId needle_id_;
    td::NumberText readout_{kReadoutPattern};
};

}  // namespace game
