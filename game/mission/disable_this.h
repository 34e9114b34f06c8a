// disable_this: hides its object 4 s of game time after each showing, or at once on the back key.
#pragma once

#include "engine/core/component.h"

namespace td {
class Input;
}

namespace game {

class disable_this : public td::GameComponent {
  public:
    static constexpr float kShowTime = 4.0f;

    bool is_active = false;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        c.field("is_active", &disable_this::is_active);
        c.template op<&disable_this::disable_obj>("disable_obj");
    }

    void on_enable() override;
    void update() override;
    void on_disable() override;
    td::Routine disable_obj();

  private:
    td::Input* input_ = nullptr;
};

}  // namespace game
