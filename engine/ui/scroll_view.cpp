// ScrollView: drag mapping with rubber-band overscroll, inertia and the elastic return.
#include "engine/ui/scroll_view.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/rect_transform.h"

namespace td {
namespace {

// Resistance past an end: the shown overscroll approaches one viewport as the pull grows.
float rubber_band(float over_px, float view) {
    // With a 400 pixel view, a pull of 400 shows as 200 and one of 1200 as 300.
    return over_px / (1.0f + std::fabs(over_px) / view);
}
// Inverse of rubber_band: 200 shown in a 400 pixel view gives k = 0.5, so a pull of 400. The floor
// on k keeps the result finite and its sign right when the overscroll shown reaches a whole
// viewport or more.
float undo_rubber_band(float shown_px, float view) {
    const float k = 1.0f - std::fabs(shown_px) / view;
    return k > 1e-3f ? shown_px / k : shown_px / 1e-3f;
}

float* axis_of(ScrollView& s, int axis) {
    return axis == 0 ? &s.horizontal_normalized_position : &s.vertical_normalized_position;
}
float& component(Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float component(const Vec2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

}  // namespace

const EventFields<ScrollView>& ScrollView::event_info(ScrollEvent e) {
    // Indexed by the enumerator's value, so the rows must stay in the order of ScrollEvent, as
    // must the entries of calls_.
    static const EventFields<ScrollView> kEvents[3] = {
        {&ScrollView::begin_drag_targets, &ScrollView::begin_drag_classes, &ScrollView::begin_drag_ops,
         &ScrollView::begin_drag_args, "on_begin_drag"},
        {&ScrollView::drag_targets, &ScrollView::drag_classes, &ScrollView::drag_ops, &ScrollView::drag_args,
         "on_drag"},
        {&ScrollView::end_drag_targets, &ScrollView::end_drag_classes, &ScrollView::end_drag_ops,
         &ScrollView::end_drag_args, "on_end_drag"},
    };
    return kEvents[static_cast<int>(e)];
}

void ScrollView::resolve_bindings() {
    for (auto e : {ScrollEvent::BeginDrag, ScrollEvent::Drag, ScrollEvent::EndDrag})
        calls_[static_cast<int>(e)].resolve(world(), object(), "ScrollView", event_info(e).name,
                                            event_info(e).of(*this), false);
}

void ScrollView::add_binding(ScrollEvent e, std::string target, std::string component_class, std::string op,
                             std::string arg) {
    const EventFields<ScrollView>& info = event_info(e);
    append_binding(this->*info.targets, this->*info.classes, this->*info.ops, this->*info.args,
                   std::move(target), std::move(component_class), std::move(op), std::move(arg));
    // The lists have just grown, so the calls resolved from them are out of date; the next fire
    // resolves them again.
    calls_[static_cast<int>(e)].invalidate();
}

bool ScrollView::fire(ScrollEvent e) {
    BoundCalls& c = calls_[static_cast<int>(e)];
    // Passing the present number of targets lets a list that grew or shrank since it was resolved
    // be noticed. One stale event resolves all three.
    if (!c.current((this->*event_info(e).targets).size())) resolve_bindings();
    return c.run(world(), handle());
}

void ScrollView::on_enable() {
    last_position_ = normalized_position();
}

// Drops a drag without sending on_end_drag, unlike end_drag; a listener that pairs the two events
// gets no end here.
void ScrollView::on_disable() {
    latch_.release();
    dragging_ = false;
}

// Each axis falls back on its own: a viewport_size of (0, 300) on a 400x200 RectTransform gives
// (400, 300). Without a RectTransform the field's values stand.
Vec2 ScrollView::effective_viewport() const {
    Vec2 v = viewport_size;
    if (v.x <= 0.0f || v.y <= 0.0f) {
        if (const RectTransform* r = find_rect_transform(*this, rect_cache_)) {
            if (v.x <= 0.0f) v.x = r->size.x;
            if (v.y <= 0.0f) v.y = r->size.y;
        }
    }
    return v;
}

// Content 1000 wide in a 400 view gives 600; content 300 wide gives 0. Callers divide by this, so
// they must skip an axis where it is 0.
Vec2 ScrollView::scroll_range() const {
    const Vec2 view = effective_viewport();
    return {horizontal ? std::fmax(0.0f, content_size.x - view.x) : 0.0f,
            vertical ? std::fmax(0.0f, content_size.y - view.y) : 0.0f};
}

// The position is stored unclamped. A drag in progress is not ended, and its next move computes
// the position from the drag's start again, replacing the one set here.
void ScrollView::set_normalized_position(Vec2 p) {
    horizontal_normalized_position = p.x;
    vertical_normalized_position = p.y;
    velocity = {};
    last_position_ = p;
}

void ScrollView::begin_drag(Vec2 screen_point) {
    dragging_ = true;
    velocity = {};
    drag_start_point_ = screen_point;
    last_drag_point_ = screen_point;
    last_position_ = normalized_position();
    // Grabbing the content while it is past an end continues from where the finger would have
    // had to pull it, so the content does not jump.
    const Vec2 range = scroll_range();
    const Vec2 view = effective_viewport();
    drag_start_position_ = normalized_position();
    if (elasticity > 0.0f) {
        // Example: range 600, view 400 and p = -1/3 show 200 pixels of overscroll, which stand for
        // a pull of 400, so the drag starts from p = -2/3. The view is held to at least 1 pixel
        // because the rubber band divides by it.
        for (int axis = 0; axis < 2; ++axis) {
            const float r = component(range, axis);
            const float v = std::fmax(1.0f, component(view, axis));
            float& p = component(drag_start_position_, axis);
            if (r <= 0.0f) continue;
            if (p < 0.0f) p = undo_rubber_band(p * r, v) / r;
            if (p > 1.0f) p = 1.0f + undo_rubber_band((p - 1.0f) * r, v) / r;
        }
    }
    // Sent last, with the drag fully set up, because a binding may end the drag or destroy the
    // view.
    fire(ScrollEvent::BeginDrag);
}

void ScrollView::drag(Vec2 screen_point) {
    if (!dragging_) return;
    // Stored before the event, as the view may be gone after it; follow_touches compares against
    // it to tell whether the finger moved.
    last_drag_point_ = screen_point;
    if (!fire(ScrollEvent::Drag) || !dragging_) return;  // gone, or a listener ended the drag
    const Vec2 range = scroll_range();
    const Vec2 view = effective_viewport();
    // The position comes from the whole distance since the drag began, not from the last move, so
    // resistance is applied once to the full pull. With range 600, a finger 150 pixels left of its
    // start adds 0.25.
    for (int axis = 0; axis < 2; ++axis) {
        const float r = component(range, axis);
        if (r <= 0.0f) continue;
        // Content follows the finger, so moving the finger left or down shows what lies right or below.
        float p = component(drag_start_position_, axis) -
                  (component(screen_point, axis) - component(drag_start_point_, axis)) / r;
        if (elasticity > 0.0f) {
            const float v = std::fmax(1.0f, component(view, axis));
            if (p < 0.0f) p = rubber_band(p * r, v) / r;
            if (p > 1.0f) p = 1.0f + rubber_band((p - 1.0f) * r, v) / r;
        } else {
            p = clamp01(p);
        }
        *axis_of(*this, axis) = p;
    }
}

void ScrollView::end_drag() {
    // Comes before the dragging test, so a finger that never passed the threshold is let go too.
    latch_.release();
    if (!dragging_) return;
    // Cleared before the event, so a listener that calls end_drag does not send it a second time.
    dragging_ = false;
    fire(ScrollEvent::EndDrag);
}

void ScrollView::step(float dt) {
    // Written as a negation so that a NaN dt is refused along with zero and negative ones; the
    // velocity below divides by dt.
    if (!(dt > 0.0f)) return;
    const Vec2 now = normalized_position();
    if (dragging_) {
        // The release velocity is the recent drag speed, smoothed over about a tenth of a second.
        const float k = std::fmin(1.0f, dt * 10.0f);
        // A frame of 0.02 s gives k = 0.2, a fifth of the way to the newest speed; frames of 0.1 s
        // or longer take it whole.
        velocity = lerp_unclamped(velocity, (now - last_position_) / dt, k);
        last_position_ = now;
        return;
    }
    const Vec2 range = scroll_range();
    // A power of dt makes the slowdown independent of the frame rate: at rate 0.135, two
    // half-second steps of about 0.367 multiply to one full second's 0.135.
    const float decay =
        static_cast<float>(std::pow(static_cast<double>(deceleration_rate), static_cast<double>(dt)));
    for (int axis = 0; axis < 2; ++axis) {
        const float r = component(range, axis);
        float& v = component(velocity, axis);
        if (r <= 0.0f) {
            v = 0.0f;
            continue;
        }
        float& p = *axis_of(*this, axis);
        const float stop_speed = 1.0f / r;  // one pixel per second
        // Comes before the inertia test, so an overscroll springs back even with inertia off.
        if (elasticity > 0.0f && (p < 0.0f || p > 1.0f)) {
            const float end = p < 0.0f ? 0.0f : 1.0f;
            p = smooth_damp(p, end, v, elasticity, kInfinity, dt);
            // Within a hundredth of a pixel the spring is ended by hand, since damping only creeps
            // toward its end.
            if (std::fabs(p - end) * r < 0.01f) {
                p = end;
                v = 0.0f;
            }
        } else if (inertia) {
            v *= decay;
            if (std::fabs(v) < stop_speed) v = 0.0f;
            // With elasticity the glide may carry past an end, and the next step then takes the
            // spring branch; without it the position stops dead at the end.
            p += v * dt;
            if (!(elasticity > 0.0f) && (p < 0.0f || p > 1.0f)) {
                p = clamp01(p);
                v = 0.0f;
            }
        } else {
            v = 0.0f;
            if (!(elasticity > 0.0f)) p = clamp01(p);
        }
    }
    last_position_ = normalized_position();
}

void ScrollView::follow_touches() {
    if (!touch_input) return;
    const FingerLatch::Result f = latch_.follow(*this);
    switch (f.step) {
        case FingerLatch::Step::None:
            return;
        case FingerLatch::Step::Down:
            // Only remembers where the finger landed; the drag starts from this point later, if
            // the threshold is passed.
            press_point_ = f.touch->position;
            return;
        case FingerLatch::Step::Lost:
            end_drag();
            return;
        case FingerLatch::Step::Held:
        case FingerLatch::Step::Up:
            break;
    }
    const Vec2 at = f.touch->position;
    // Bindings run by the drag calls below may destroy the view, so it is looked up again by this
    // handle before its members are used.
    const ComponentHandle self = handle();
    if (!dragging_) {
        if (!(distance(at, press_point_) > drag_threshold)) return;  // a tap so far (or, on Up, a tap)
        if (Canvas* canvas = engine().system<Canvas>()) canvas->take_from_button(f.touch->finger_id);
        // Starting at the press point, not at `at`, makes the drag call below cover the distance
        // already moved.
        begin_drag(press_point_);
        if (!world().resolve(self)) return;
    }
    // A resting finger sends no on_drag. On Up the last move is applied before the drag ends.
    if (at != last_drag_point_) drag(at);
    if (f.step == FingerLatch::Step::Up && world().resolve(self)) end_drag();
}

void ScrollView::update() {
    // Fingers come first, so step measures this frame's move, or starts the glide in the frame of
    // the release.
    follow_touches();
    step(engine().time().unscaled_delta_time);
}

}  // namespace td
