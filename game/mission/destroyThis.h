// destroyThis: removes its object from the scene 6 s of game time after it starts.
#pragma once

#include "engine/core/component.h"

namespace game {

class destroyThis : public td::GameComponent {
  public:
    static constexpr float kLifetime = 6.0f;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        c.template op<&destroyThis::destroyMe>("destroyMe");
    }

    void on_start() override;
    void destroyMe();
};

}  // namespace game
