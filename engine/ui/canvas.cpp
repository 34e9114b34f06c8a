// The canvas order, its hit test and the routing of fingers that come down.
#include "engine/ui/canvas.h"

#include <cstdint>
#include <limits>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace td {

namespace {

// Whether the object draws something on the canvas (the zero-area rule applies only to these).
bool is_widget(const SceneObject& o) {
    const auto* image = o.get_component<Image>();
    const auto* text = o.get_component<Text>();
    const auto* slider = o.get_component<Slider>();
    // A Button counts by being there, enabled or not, while an Image or Slider must be enabled and
    // a Text visible.
    return (image && image->enabled()) || (text && text->visible()) || (slider && slider->enabled()) ||
           o.get_component<Button>();
}

// Lists an object before its children, so whatever comes later in the list lies in front. A with
// children B and C, and D under B, gives A 0, B 1, D 2, C 1. A widget without area drops out with
// its whole subtree; a zero-sized object that draws nothing is still listed and its children are
// visited. The caller must have checked that the first object is active.
void add_subtree(const SceneObject& o, int depth, std::vector<CanvasEntry>& out) {
    if (const auto* r = o.get_component<RectTransform>(); r && (r->size.x <= 0.0f || r->size.y <= 0.0f)) {
        if (is_widget(o)) return;
    }
    out.push_back({&o, depth});
    for (const SceneObject* child : o.children())
        if (child && child->active_in_hierarchy()) add_subtree(*child, depth + 1, out);
}

// interactable is left out on purpose of the routing: such a button still receives the finger, and
// Button::update() lets go of it.
bool takes_touches(const Button& b) {
    return b.enabled() && b.touch_input;
}
template <class W>
bool takes_drags(const W& w) {
    return w.enabled() && w.touch_input;
}

bool began(const Touch& t) {
    return t.phase == TouchPhase::Began;
}

}  // namespace

void CanvasSort::validate_scene_data() {
    // list_canvas() reads CanvasSort from root objects only, so on a child it would have no
    // effect.
    if (object().parent())
        throw SceneError(object().path() +
                         ": CanvasSort: it sorts a whole canvas and belongs on a top-level object");
}

void list_canvas(const World& world, std::vector<CanvasEntry>& out) {
    out.clear();
    const auto sort_order = [](const SceneObject& root) {
        const auto* s = root.get_component<CanvasSort>();
        return s ? s->sort_order : 0;
    };
    // One pass over the roots for each sort order in use, lowest first; scenes use one or two. The
    // bound starts below every int, so it is 64 bits wide (long has only 32 on some targets).
    bool any_left = true;
    // Each pass finds the smallest order above done and lists its roots. With orders 0, 5, 0 the
    // first pass lists both roots of order 0, the second the root of order 5, and the third finds
    // nothing and ends the loop.
    for (std::int64_t done = std::numeric_limits<std::int64_t>::min(); any_left;) {
        any_left = false;
        std::int64_t next = std::numeric_limits<std::int64_t>::max();
        for (const SceneObject* root : world.roots())
            if (root && root->active_in_hierarchy())
                if (const std::int64_t order = sort_order(*root); order > done && order <= next) {
                    next = order;
                    any_left = true;
                }
        if (!any_left) break;
        // Roots that share an order keep their sequence in the world, so the later one lies in
        // front.
        for (const SceneObject* root : world.roots())
            if (root && root->active_in_hierarchy() && sort_order(*root) == next) add_subtree(*root, 0, out);
        done = next;
    }
}

bool catches(const SceneObject& o, Vec2 point) {
    const auto* rect = o.get_component<RectTransform>();
    if (!rect || !rect->contains(point)) return false;
    const auto* image = o.get_component<Image>();
    const bool image_shown = image && image->enabled();
    if (image_shown && image->raycast_target) return true;
    if (const auto* text = o.get_component<Text>(); text && text->visible() && text->raycast_target)
        return true;
    if (const auto* slider = o.get_component<Slider>(); slider && slider->enabled() && slider->raycast_target)
        return true;
    // Without a shown image, the button catches by its rectangle alone. With one, the image's
    // raycast_target has already decided, and a false there is not overruled by the button.
    if (!image_shown && o.get_component<Button>()) return true;
    if (const auto* view = o.get_component<ScrollView>(); view && view->enabled()) return true;
    return false;
}

const SceneObject* topmost_at(const std::vector<CanvasEntry>& order, Vec2 point) {
    // Walks from the back of the list, where the frontmost objects are, so the first hit is the
    // topmost one.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (catches(*it->object, point)) return it->object;
    return nullptr;
}

Canvas::Canvas() {
    // Lists of up to 1024 entries are built without allocating, as clear() keeps the capacity.
    order_.reserve(1024);
}

void Canvas::route(Engine& engine) {
    const std::uint64_t frame = engine.time().frame_count;
    // Widgets call this in turn within a frame; the first call does the work and the others use
    // its result.
    if (routed_ && routed_frame_ == frame) return;
    routed_ = true;
    routed_frame_ = frame;
    const Input* input = engine.system<Input>();
    if (!input) {
        count_ = 0;
        return;
    }
    // Forget fingers that have left the screen.
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
        const Touch* t = input->find_touch(fingers_[static_cast<std::size_t>(i)].id);
        // Survivors move down in place: fingers 4, 7, 9 with 7 gone become 4, 9. An entry whose
        // touch has just begun is dropped as well, because the loop below routes that touch afresh
        // and the finger would otherwise have two entries.
        if (t && !began(*t))
            fingers_[static_cast<std::size_t>(kept++)] = fingers_[static_cast<std::size_t>(i)];
    }
    count_ = kept;
    bool any = false;
    for (int i = 0; i < input->touch_count(); ++i) any |= began(input->touch(i));
    if (!any) return;  // most frames: no hit test, not even the list

    list_canvas(engine.world(), order_);
    // A touch that finds fingers_ full gets no entry and so reaches no widget.
    for (int i = 0; i < input->touch_count() && count_ < static_cast<int>(fingers_.size()); ++i) {
        const Touch& t = input->touch(i);
        if (!began(t)) continue;
        Finger f;
        f.id = t.finger_id;
        bool button_found = false, drag_found = false;
        // Climbs from the hit object through its parents and takes the nearest button and,
        // separately, the nearest slider or scroll view. For a button inside a scroll view both
        // get the finger, which lets a press turn into a drag. On a single object the slider goes
        // before the scroll view.
        for (const SceneObject* o = topmost_at(order_, t.position); o && !(button_found && drag_found);
             o = o->parent()) {
            if (!button_found)
                if (const auto* b = o->get_component<Button>(); b && takes_touches(*b)) {
                    f.button = b->handle();
                    button_found = true;
                }
            if (!drag_found) {
                if (const auto* s = o->get_component<Slider>(); s && takes_drags(*s)) {
                    f.drag = s->handle();
                    drag_found = true;
                } else if (const auto* v = o->get_component<ScrollView>(); v && takes_drags(*v)) {
                    f.drag = v->handle();
                    drag_found = true;
                }
            }
        }
        // Stored even if neither was found, so the finger takes up a slot until it leaves the
        // screen.
        fingers_[static_cast<std::size_t>(count_++)] = f;
    }
}

const Touch* Canvas::began_on(const GameComponent& widget) {
    Engine& engine = widget.engine();
    route(engine);
    const ComponentHandle h = widget.handle();
    const Input* input = engine.system<Input>();
    for (int i = 0; i < count_; ++i) {
        const Finger& f = fingers_[static_cast<std::size_t>(i)];
        if (f.button != h && f.drag != h) continue;
        const Touch* t = input ? input->find_touch(f.id) : nullptr;
        // Entries last as long as the finger is down, so the phase test limits the answer to the
        // frame in which it came down.
        if (t && began(*t)) return t;
    }
    return nullptr;
}

bool Canvas::idle(const Input* input) {
    // Without input, route() still has to run once if fingers are left, to clear them.
    if (!input) return count_ == 0;
    // The answer is kept per input frame, so many widgets asking share one scan. An idle_input_ of
    // 0 means nothing is kept yet.
    if (idle_input_ != 0 && idle_input_ == input->frames_taken()) return idle_;
    idle_input_ = input->frames_taken();
    // Stored before the scans, so that each early return below leaves false as the kept answer.
    idle_ = false;
    for (int i = 0; i < input->touch_count(); ++i)
        if (began(input->touch(i))) return false;
    // Route would forget a finger that has left the screen: then it must run.
    for (int i = 0; i < count_; ++i)
        if (!input->find_touch(fingers_[static_cast<std::size_t>(i)].id)) return false;
    idle_ = true;
    return true;
}

void Canvas::take_from_button(int finger_id) {
    for (int i = 0; i < count_; ++i)
        if (fingers_[static_cast<std::size_t>(i)].id == finger_id)
            fingers_[static_cast<std::size_t>(i)].taken = true;
}

bool Canvas::taken_from_button(int finger_id) const {
    for (int i = 0; i < count_; ++i)
        if (fingers_[static_cast<std::size_t>(i)].id == finger_id)
            return fingers_[static_cast<std::size_t>(i)].taken;
    return false;
}

// Follows one finger from touch-down to its end. A negative finger_ means none is held, and only
// then is a new touch looked for; while one is held, other fingers are ignored.
FingerLatch::Result FingerLatch::follow(const GameComponent& widget) {
    Engine& engine = widget.engine();
    if (finger_ < 0) {
        Canvas* canvas = engine.system<Canvas>();
        // The idle test comes first because began_on() would route and search the fingers for each
        // widget, even in frames where no touch begins.
        if (!canvas || (Canvas::idle_shortcut && canvas->idle(engine.system<Input>()))) return {};
        const Touch* t = canvas->began_on(widget);
        if (!t) return {};
        finger_ = t->finger_id;
        return {Step::Down, t};
    }
    const Input* input = engine.system<Input>();
    const Touch* t = input ? input->find_touch(finger_) : nullptr;
    // The touch in a Lost result is null if the finger vanished and set if it was cancelled, so
    // callers must check it before use.
    if (!t || t->phase == TouchPhase::Cancelled) {
        finger_ = -1;
        return {Step::Lost, t};
    }
    if (t->phase == TouchPhase::Ended) {
        // Cleared before returning, so the next call can latch a new finger.
        finger_ = -1;
        return {Step::Up, t};
    }
    return {Step::Held, t};
}

}  // namespace td
