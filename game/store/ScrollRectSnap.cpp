// ScrollRectSnap: paging, snapping, wrap-around jumps and entry scaling over a ScrollView.
#include "game/store/ScrollRectSnap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "game/audio/PlaySound.h"
#include "game/mission/Game_Manager.h"

namespace game {

// Drives a horizontal scroll view as a row of evenly spaced pages at positions 0 to 1. set_up
// computes the page positions, the paging and drag methods choose a goal in targetH and raise
// LerpH, and update glides the view there, shifts the collected rectangles and works out the
// current page. From that page update also sets screen_fwd and screen_bkw, which decide whether
// NextItem and PreviousItem obey. on_enable has to collect the rectangles before anything shifts
// them, and on_start records the goal that later enables return to.
void ScrollRectSnap::describe(td::ClassBuilder<ScrollRectSnap>& c) {
    c.field("screens", &ScrollRectSnap::screens);
    c.field("snapInH", &ScrollRectSnap::snapInH);
    c.field("enableScaling", &ScrollRectSnap::enableScaling);
    c.field("scrollSpeed", &ScrollRectSnap::scrollSpeed);
    c.field("items", &ScrollRectSnap::items);
    c.field("index", &ScrollRectSnap::index);
    c.field("index1", &ScrollRectSnap::index1);
    c.field("next_btn", &ScrollRectSnap::next_btn);
    c.field("previous_btn", &ScrollRectSnap::previous_btn);
    c.field("content", &ScrollRectSnap::content);
    c.op<&ScrollRectSnap::NextItem>("NextItem");
    c.op<&ScrollRectSnap::PreviousItem>("PreviousItem");
    c.op<&ScrollRectSnap::OnDrag>("OnDrag");
    c.op<&ScrollRectSnap::DragEnd>("DragEnd");
}

namespace {

// Equal within a millionth of the larger magnitude, or within a tiny margin near zero.
bool approximately(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::max(1e-6f * scale, 1.1920929e-7f * 8.0f);
}

void show(td::SceneObject* o, bool on) {
    if (o && o->active_self() != on) o->set_active(on);
}

}  // namespace

// The strict comparison lets the lower index win a tie: 0.125 between 0 and 0.25 gives 0. An empty
// array also gives 0, so callers test points before indexing with the result.
int ScrollRectSnap::FindNearest(float f, const std::vector<float>& array) {
    float best = INFINITY;
    int found = 0;
    for (std::size_t i = 0; i < array.size(); ++i) {
        const float d = std::fabs(array[i] - f);
        if (d < best) {
            best = d;
            found = static_cast<int>(i);
        }
    }
    return found;
}

float ScrollRectSnap::position() const {
    return scroll ? scroll->horizontal_normalized_position : 0.0f;
}

void ScrollRectSnap::play_button_sound() {
    if (auto* s = PlaySound::instance) s->PlayButtonSound();
}

// A single page has no step between pages; it is treated as one page that never moves rather
// than dividing by zero.
void ScrollRectSnap::set_up() {
    scroll = get_component<td::ScrollView>();
    if (scroll) scroll->inertia = false;
    if (screens >= 1) {
        points.assign(static_cast<std::size_t>(screens), 0.0f);
        stepSize = screens > 1 ? 1.0f / static_cast<float>(screens - 1) : 0.0f;
        for (int i = 0; i < screens; ++i)
            points[static_cast<std::size_t>(i)] = static_cast<float>(i) * stepSize;
    }
    if (enableScaling) {
        // With scaling on, the set-up itself moves the goal: DragEnd may page or snap, then
        // PreviousItem may step again. That is why on_enable restores scrol_cash only after
        // set_up.
        DragEnd();
        PreviousItem();
    }
}

void ScrollRectSnap::collect_content() {
    // move_content overwrites position.x, so a second pass would take shifted values as base_x.
    // The flag stays down while content is null, so a later enable can still collect.
    if (content_collected_ || !content) return;
    content_collected_ = true;
    std::vector<td::SceneObject*> pending{content};
    while (!pending.empty()) {
        td::SceneObject* o = pending.back();
        pending.pop_back();
        if (auto* r = o->get_component<td::RectTransform>()) placed_.push_back({r->handle(), r->position.x});
        for (td::SceneObject* child : o->children()) pending.push_back(child);
    }
}

void ScrollRectSnap::move_content() {
    if (placed_.empty() || !scroll) return;
    // Offsets start from base_x each time, so nothing accumulates. At position 0.5 with a range of
    // 800, a rectangle laid out at 300 goes to -100.
    const float offset = position() * scroll->scroll_range().x;
    for (const Placed& p : placed_)
        if (auto* r = static_cast<td::RectTransform*>(world().resolve(p.rect)))
            r->position.x = p.base_x - offset;
}

void ScrollRectSnap::on_enable() {
    collect_content();
    set_up();
    // -1 means on_start has not stored a goal yet; real goals stay between 0 and 1.
    if (scrol_cash != -1.0f) {
        targetH = scrol_cash;
        if (scroll) scroll->set_horizontal_position(scrol_cash);
    }
    move_content();
}

void ScrollRectSnap::on_start() {
    set_up();
    if (Game_Manager::isLevel_Continue && Game_Manager::current_Level_unlocked >= 4) NextItem();
    scrol_cash = targetH;
}

void ScrollRectSnap::NextItem() {
    if (!screen_fwd || stepSize <= 0.0f) return;
    scrollSpeedLst = 1.0f;
    targetH += stepSize;
    // The arrow gates follow the nearest page while targetH may already be ahead, so a quick
    // second press can pass the end: with five pages, 1.0 + 0.25 wraps to 0 at kWrapSpeed.
    if (targetH > 1.0f) {
        targetH = 0.0f;
        scrollSpeedLst = kWrapSpeed;
    }
    LerpH = true;
    play_button_sound();
}

void ScrollRectSnap::PreviousItem() {
    if (!screen_bkw || stepSize <= 0.0f) return;
    scrollSpeedLst = 1.0f;
    targetH -= stepSize;
    if (targetH < 0.0f) {
        targetH = 1.0f;
        scrollSpeedLst = kWrapSpeed;
    }
    LerpH = true;
    play_button_sound();
}

void ScrollRectSnap::OnDrag() {
    // Stops the glide so update does not pull against the finger.
    LerpH = false;
    LerpV = true;
    index1 = position();
}

void ScrollRectSnap::DragEnd() {
    const float p = position();
    if (!scroll || !snapInH) return;
    // index1 is the position at the latest drag event. From 0.40 to a release at 0.43 is 0.03,
    // above the threshold, and pages forward; a release at 0.41 snaps to the nearest page.
    const float diff = p - index1;
    if (diff > kDragPageThreshold) {
        NextItem();
    } else if (diff < -kDragPageThreshold) {
        PreviousItem();
    } else if (!points.empty()) {
        targetH = points[static_cast<std::size_t>(FindNearest(p, points))];
        LerpH = true;
    }
}

void ScrollRectSnap::update() {
    if (!scroll) return;
    const float elasticity = scroll->elasticity;
    if (LerpH) {
        const float p = position();
        // Each update covers this fraction of the remaining distance. With an elasticity of 0.1
        // and scrollSpeed 2 it is 0.2, and a wrap's factor of 5 raises it to 1, a jump in one
        // update.
        const float t = std::clamp(scrollSpeed * scrollSpeedLst * elasticity, 0.0f, 1.0f);
        const float moved = p + (targetH - p) * t;
        scroll->horizontal_normalized_position = moved;
        if (approximately(moved, targetH)) {
            LerpH = false;
            scrollSpeedLst = 1.0f;
        }
    }
    if (LerpV) {
        const float p = scroll->vertical_normalized_position;
        const float t = std::clamp(scrollSpeed * elasticity, 0.0f, 1.0f);
        const float moved = p + (targetV - p) * t;
        scroll->vertical_normalized_position = moved;
        if (approximately(moved, targetV)) LerpV = false;
    }
    if (enableScaling) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            td::RectTransform* item = items[i];
            if (!item) continue;
            const float goal = static_cast<int>(i) == index ? kCurrentScale : kOtherScale;
            const td::Vec3 s = item->scale;
            item->scale = {s.x + (goal - s.x) * kScaleEase, s.y + (goal - s.y) * kScaleEase,
                           s.z + (goal - s.z) * kScaleEase};
        }
    }
    move_content();
    if (points.empty() || stepSize <= 0.0f) return;
    const int n = FindNearest(position(), points);
    // Rounded rather than raised: the quotient is a whole number but for float error.
    index = static_cast<int>(std::lround((1.0f - points[static_cast<std::size_t>(n)]) / stepSize));
    // index counts from the right end: with five pages, position 0 gives 4 and position 1 gives 0.
    // So going back is barred at 4, and going on at 0.
    screen_bkw = index != screens - 1;
    show(previous_btn, screen_bkw);
    screen_fwd = index > 0;
    show(next_btn, screen_fwd);
}

}  // namespace game
