// blink: flashes the sprite on its own object by toggling it every 0.27 s while the object is shown.
#pragma once

#include "engine/core/component.h"

namespace td {
class SpriteRenderer;
}

namespace game {

class blink : public td::GameComponent {
  public:
    td::SpriteRenderer* sp = nullptr;

    static constexpr float kPeriod = 0.27f;

    static void describe(td::ClassBuilder<blink>& c);

    void on_start() override;
    void blinking();
};

}  // namespace game
