// Fuel_count_down: the "3, 2, 1" shown while the flight resumes after the low-fuel alert.
#pragma once

#include "engine/core/component.h"

namespace td {
class Text;
}

namespace game {

class Fuel_count_down : public td::GameComponent {
  public:
    static constexpr float kStart = 3.0f;

    td::SceneObject* fuel_counter_bg = nullptr;
    td::Text* count_down_text = nullptr;
    float count_down_time = kStart;

    static void describe(td::ClassBuilder<Fuel_count_down>& c);

    void on_start() override { count_down_time = kStart; }
    void update() override;

  private:
    char digits_[16] = {};
};

}  // namespace game
