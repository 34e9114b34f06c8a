// destroy_this: a checkpoint sprite. When the player's aircraft flies through it, it counts once
// towards the completion reward, reveals the next checkpoint, turns green with the collect sound
// and removes itself shortly after.
#pragma once

#include "engine/core/component.h"
#include "game/core/tags.h"

namespace game {

class destroy_this : public td::GameComponent {
  public:
    static constexpr std::string_view kPlayerTag = tags::Player;
    static constexpr float kRemoveDelay = 0.1f;

    int this_number = 0;
    bool play_once = true;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        c.field("this_number", &destroy_this::this_number);
        c.field("play_once", &destroy_this::play_once);
        c.template op<&destroy_this::destroy_this_obj>("destroy_this_obj");
    }

    void on_trigger_enter(td::Collider& other) override;
    void on_destroy() override;
    void destroy_this_obj();
};

}  // namespace game
