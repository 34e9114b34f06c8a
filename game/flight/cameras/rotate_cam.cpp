// rotate_cam: swipe reading and the view changes, which run as delayed calls so that each step
// starts when the clip before it has had its time.
#include "game/flight/cameras/rotate_cam.h"

#include "engine/anim/animation_player.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"

namespace game {

namespace {

// A swipe or a named operation ends in call, which starts the clip changes and schedules the later
// steps by name. The four flags are the only record of the state: all true means the home view,
// one false means that view is in force, and all false means a change is running. A change from
// home plays one clip and then settles; a change between views plays the old clip backwards, then
// the new one, then settles.
struct DirectionInfo {
    const char* clip;
    const char* view_step;
    const char* settle_step;
    // The other directions, in the order their flags are examined to find the current view.
    rotate_cam::Direction others[3];
};

// Indexed by Direction, so the rows must stay in enum order: left, up, right, down.
constexpr DirectionInfo kDirections[rotate_cam::kDirectionCount] = {
    {"camera_rot_left",
     "left_anim",
     "set_true_other_l",
     {rotate_cam::kUp, rotate_cam::kRight, rotate_cam::kDown}},
    {"camera_rot_up",
     "up_anim",
     "set_true_other_u",
     {rotate_cam::kLeft, rotate_cam::kRight, rotate_cam::kDown}},
    {"camera_rot_right",
     "right_anim",
     "set_true_other_r",
     {rotate_cam::kLeft, rotate_cam::kUp, rotate_cam::kDown}},
    {"camera_rot_down",
     "down_anim",
     "set_true_other_d",
     {rotate_cam::kLeft, rotate_cam::kUp, rotate_cam::kRight}},
};

struct StepNames {
    td::NameId view[rotate_cam::kDirectionCount];
    td::NameId settle[rotate_cam::kDirectionCount];
};

const StepNames& step_names() {
    static const StepNames names = [] {
        StepNames n;
        for (int d = 0; d < rotate_cam::kDirectionCount; ++d) {
            // These texts must match the operation names registered in describe, because the
            // delayed calls refer to the methods by name.
            n.view[d] = td::NameId::intern(kDirections[d].view_step);
            n.settle[d] = td::NameId::intern(kDirections[d].settle_step);
        }
        return n;
    }();
    return names;
}

}  // namespace

const char* rotate_cam::clip_name(Direction d) {
    return kDirections[d].clip;
}

void rotate_cam::describe(td::ClassBuilder<rotate_cam>& c) {
    c.field("camera_obj", &rotate_cam::camera_obj);
    c.field("anim", &rotate_cam::anim);
    c.field("posF", &rotate_cam::posF);
    c.field("posL", &rotate_cam::posL);
    c.field("left", &rotate_cam::left);
    c.field("right", &rotate_cam::right);
    c.field("up", &rotate_cam::up);
    c.field("down", &rotate_cam::down);
    c.op<&rotate_cam::call_left>("call_left");
    c.op<&rotate_cam::call_right>("call_right");
    c.op<&rotate_cam::call_up>("call_up");
    c.op<&rotate_cam::call_down>("call_down");
    c.op<&rotate_cam::left_anim>("left_anim");
    c.op<&rotate_cam::right_anim>("right_anim");
    c.op<&rotate_cam::up_anim>("up_anim");
    c.op<&rotate_cam::down_anim>("down_anim");
    c.op<&rotate_cam::set_true_other_l>("set_true_other_l");
    c.op<&rotate_cam::set_true_other_r>("set_true_other_r");
    c.op<&rotate_cam::set_true_other_u>("set_true_other_u");
    c.op<&rotate_cam::set_true_other_d>("set_true_other_d");
    c.op<&rotate_cam::reverse_left>("reverse_left");
    c.op<&rotate_cam::reverse_right>("reverse_right");
    c.op<&rotate_cam::reverse_up>("reverse_up");
    c.op<&rotate_cam::reverse_down>("reverse_down");
    c.op<&rotate_cam::set_false>("set_false");
}

void rotate_cam::on_start() {
    input_ = engine().system<td::Input>();
    anim = camera_obj ? camera_obj->get_component<td::AnimationPlayer>() : nullptr;
    // -1 stands for every clip when there is no animation player; the methods that use the indices
    // return early in that case.
    for (int d = 0; d < kDirectionCount; ++d) clips_[d] = anim ? anim->clip_index(kDirections[d].clip) : -1;
    // Interns the names now, so the first view change does not have to.
    step_names();
}

void rotate_cam::update() {
    if (!input_) return;
    for (int i = 0; i < input_->touch_count(); ++i) {
        const td::Touch& t = input_->touch(i);
        switch (t.phase) {
            case td::TouchPhase::Began:
                posF = posL = t.position;
                break;
            case td::TouchPhase::Moved:
                posL = t.position;
                break;
            case td::TouchPhase::Ended: {
                // A tap or a mostly vertical swipe selects up; down is left to a button.
                const float dx = posF.x - posL.x;
                // dx is start minus end, so a leftward swipe is positive: from x 300 to 200 gives
                // 100 and selects left, 300 to 350 gives -50 and selects up, and 300 to 400 gives
                // -100 and selects right. The right view also needs y to grow by less than 80;
                // otherwise the swipe selects nothing.
                if (dx > kSwipePixels)
                    call_left();
                else if (dx > -kSwipePixels)
                    call_up();
                else if (posF.y - posL.y > -kSwipePixels)
                    call_right();
                break;
            }
            default:
                break;
        }
    }
}

bool& rotate_cam::flag(Direction d) {
    switch (d) {
        case kLeft:
            return left;
        case kUp:
            return up;
        case kRight:
            return right;
        default:
            return down;
    }
}

void rotate_cam::set_all(bool value) {
    left = right = up = down = value;
}

void rotate_cam::set_false() {
    set_all(false);
}

// reverse leaves a clip at speed -1, so its speed must be put back before the clip can play
// forwards again.
void rotate_cam::resetAll_anim(bool l, bool r, bool u, bool d) {
    if (!anim) return;
    if (l) anim->set_speed(clips_[kLeft], 1.0f);
    if (r) anim->set_speed(clips_[kRight], 1.0f);
    if (u) anim->set_speed(clips_[kUp], 1.0f);
    if (d) anim->set_speed(clips_[kDown], 1.0f);
}

void rotate_cam::play(Direction d) {
    if (anim) anim->play(clips_[d]);
}

void rotate_cam::call(Direction d) {
    // While a change runs all flags are false, so further requests are dropped, not queued. In a
    // settled view this refuses only the view already showing.
    if (!flag(d)) return;
    const StepNames& names = step_names();
    if (left && right && up && down) {
        resetAll_anim(true, true, true, true);
        set_all(false);
        play(d);
        // The flags stay locked until this call runs, 2.51 s later.
        invoke(names.settle[d], kSettleFromHome);
        return;
    }
    // Not home: the first locked direction is the view in force; undo it on the way.
    for (Direction other : kDirections[d].others) {
        // The wanted flag is true and not all four are, so one of the other three must be false.
        if (!flag(other)) {
            reverse(other);
            break;
        }
    }
    set_all(false);
    // Only the wanted clip returns to speed 1. Resetting all of them would turn the clip that is
    // now reversing forwards again.
    resetAll_anim(d == kLeft, d == kRight, d == kUp, d == kDown);
    // Going from left to right, the left clip runs backwards at once, the right clip starts after
    // 2.5 s, and after 5.1 s every flag but right becomes true.
    invoke(names.view[d], kViewAfterReverse);
    invoke(names.settle[d], kSettleAfterReverse);
}

void rotate_cam::view_step(Direction d) {
    set_all(false);
    play(d);
}

void rotate_cam::settle(Direction d) {
    // Unlock everything first, then lock the view now in force; the other order would lose the
    // lock and make the state look like home.
    set_all(true);
    flag(d) = false;
}

void rotate_cam::reverse(Direction d) {
    if (!anim) return;
    anim->set_speed(clips_[d], -1.0f);
    // Backward play has to begin at the clip's end, since at time 0 there would be nothing left to
    // run through.
    anim->set_time(clips_[d], anim->length(clips_[d]));
    anim->play(clips_[d]);
}

}  // namespace game
