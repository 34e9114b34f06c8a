// ochko: a reward ring. The player flying through its trigger hides the ring's visual, earns the
// ring's coins and hears the click. The trigger itself stays, so every pass pays again.
#pragma once

#include "engine/core/component.h"
#include "game/core/tags.h"

namespace game {

class ochko : public td::GameComponent {
  public:
    td::SceneObject* circle = nullptr;

    static constexpr std::string_view kPlayerTag = tags::Player;

    static void describe(td::ClassBuilder<ochko>& c);

    void on_trigger_enter(td::Collider& other) override;
};

}  // namespace game
