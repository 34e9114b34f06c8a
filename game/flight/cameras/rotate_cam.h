// rotate_cam: a four-way view selector. Swipes pick the left, up or right view; each view is an
// animation clip on the camera object, and going from one view to another first plays the current
// view's clip backwards to the home view. While a change runs every direction is locked.
#pragma once

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace td {
class AnimationPlayer;
class Input;
}  // namespace td

namespace game {

class rotate_cam : public td::GameComponent {
  public:
    td::SceneObject* camera_obj = nullptr;
    td::AnimationPlayer* anim = nullptr;
    td::Vec2 posF{0.0f, 0.0f};
    td::Vec2 posL{0.0f, 0.0f};
    // True: that direction may be selected.
    bool left = true;
    bool right = true;
    bool up = true;
    bool down = true;

    static constexpr float kSwipePixels = 80.0f;
    static constexpr float kSettleFromHome = 2.51f;
    static constexpr float kViewAfterReverse = 2.5f;
    static constexpr float kSettleAfterReverse = 5.1f;

    enum Direction : int { kLeft, kUp, kRight, kDown, kDirectionCount };
    static const char* clip_name(Direction d);

    static void describe(td::ClassBuilder<rotate_cam>& c);

    void on_start() override;
    void update() override;

    void call_left() { call(kLeft); }
    void call_right() { call(kRight); }
    void call_up() { call(kUp); }
    void call_down() { call(kDown); }

    void left_anim() { view_step(kLeft); }
    void right_anim() { view_step(kRight); }
    void up_anim() { view_step(kUp); }
    void down_anim() { view_step(kDown); }

    void set_true_other_l() { settle(kLeft); }
    void set_true_other_r() { settle(kRight); }
    void set_true_other_u() { settle(kUp); }
    void set_true_other_d() { settle(kDown); }

    void reverse_left() { reverse(kLeft); }
    void reverse_right() { reverse(kRight); }
    void reverse_up() { reverse(kUp); }
    void reverse_down() { reverse(kDown); }

    // Speed 1 for the clip of each direction given as true; the others keep theirs.
    void resetAll_anim(bool l, bool r, bool u, bool d);
    void set_false();

  private:
    bool& flag(Direction d);
    void set_all(bool value);
    void call(Direction d);
    void view_step(Direction d);
    void settle(Direction d);
    void reverse(Direction d);
    void play(Direction d);

    td::Input* input_ = nullptr;
    int clips_[kDirectionCount] = {-1, -1, -1, -1};
};

}  // namespace game
