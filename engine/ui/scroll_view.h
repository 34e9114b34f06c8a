// ScrollView: a viewport onto larger content, positioned by normalized positions (0..1 per axis:
// horizontal 0 shows the content's left edge, vertical 0 its bottom edge). Drags move the content
// with the finger; after release, with inertia, the position keeps moving with a velocity that
// decays by deceleration_rate per second (v *= rate^dt). With elasticity > 0 a drag may pull past
// the ends (with growing resistance) and an overscroll springs back, smooth-damped over
// `elasticity` seconds; with elasticity 0 the position is clamped to [0, 1].
//
// `velocity` is in normalized units per second. Drags map pixels to positions through the
// scrollable range, content_size - viewport_size (viewport_size falls back to the RectTransform's
// size when zero); an axis whose content fits its viewport does not move. Motion uses unscaled time,
// so lists scroll on a paused game.
//
// Fingers (with the Input and Canvas systems and a RectTransform): the canvas gives the view a finger
// that comes down on its viewport or on anything inside it that does not drag by itself (see
// canvas.h). The drag begins only once that finger has moved more than drag_threshold pixels of the
// canvas from where it came down, so a tap on an entry stays a tap; when it begins, a button the
// finger pressed lets go of it without a click, and the content catches up with the finger. Headless
// callers use begin_drag/drag/end_drag or set the position.
//
// Drag events, each a list of bindings (see binding.h) filled by the scene like a button's:
//   on_begin_drag  begin_drag_targets, _classes, _ops, _args   the drag begins
//   on_drag        drag_targets, drag_classes, drag_ops, drag_args
//                  every move of the dragging finger, just before the content follows it, so a
//                  listener reads the position that move starts from
//   on_end_drag    end_drag_targets, _classes, _ops, _args     the finger lifts (or is cancelled)
//                  after the content has followed it to the end
// So at the end of a drag the position minus the one read at the last on_drag is the last move.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/binding.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace td {

enum class ScrollEvent : std::uint8_t { BeginDrag, Drag, EndDrag };

class ScrollView : public GameComponent {
  public:
    bool horizontal = true;
    bool vertical = true;
    float horizontal_normalized_position = 0.0f;
    float vertical_normalized_position = 0.0f;
    bool inertia = true;
    float elasticity = 0.1f;
    float deceleration_rate = 0.135f;
    Vec2 velocity;
    Vec2 content_size;
    Vec2 viewport_size;
    bool touch_input = true;
    // How far (canvas pixels: the canvas is laid out in a 1280x720 screen) a finger moves before
    // it drags rather than taps.
    float drag_threshold = kDefaultDragThreshold;
    std::vector<std::string> begin_drag_targets, begin_drag_classes, begin_drag_ops, begin_drag_args;
    std::vector<std::string> drag_targets, drag_classes, drag_ops, drag_args;
    std::vector<std::string> end_drag_targets, end_drag_classes, end_drag_ops, end_drag_args;

    static constexpr float kDefaultDragThreshold = 10.0f;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("horizontal", &ScrollView::horizontal);
        c.field("vertical", &ScrollView::vertical);
        c.field("horizontal_normalized_position", &ScrollView::horizontal_normalized_position);
        c.field("vertical_normalized_position", &ScrollView::vertical_normalized_position);
        c.field("inertia", &ScrollView::inertia);
        c.field("elasticity", &ScrollView::elasticity);
        c.field("deceleration_rate", &ScrollView::deceleration_rate);
        c.field("velocity", &ScrollView::velocity);
        c.field("content_size", &ScrollView::content_size);
        c.field("viewport_size", &ScrollView::viewport_size);
        c.field("touch_input", &ScrollView::touch_input);
        c.field("drag_threshold", &ScrollView::drag_threshold);
        c.field("begin_drag_targets", &ScrollView::begin_drag_targets);
        c.field("begin_drag_classes", &ScrollView::begin_drag_classes);
        c.field("begin_drag_ops", &ScrollView::begin_drag_ops);
        c.field("begin_drag_args", &ScrollView::begin_drag_args);
        c.field("drag_targets", &ScrollView::drag_targets);
        c.field("drag_classes", &ScrollView::drag_classes);
        c.field("drag_ops", &ScrollView::drag_ops);
        c.field("drag_args", &ScrollView::drag_args);
        c.field("end_drag_targets", &ScrollView::end_drag_targets);
        c.field("end_drag_classes", &ScrollView::end_drag_classes);
        c.field("end_drag_ops", &ScrollView::end_drag_ops);
        c.field("end_drag_args", &ScrollView::end_drag_args);
        c.template op<&ScrollView::set_horizontal_position>("set_horizontal_position");
        c.template op<&ScrollView::set_vertical_position>("set_vertical_position");
    }

    void on_load() override { resolve_bindings(); }
    void validate_scene_data() override { resolve_bindings(); }
    void on_enable() override;
    void on_disable() override;
    void update() override;

    Vec2 normalized_position() const {
        return {horizontal_normalized_position, vertical_normalized_position};
    }
    // Jumps there and stops any motion.
    void set_normalized_position(Vec2 p);
    void set_horizontal_position(float p) { set_normalized_position({p, vertical_normalized_position}); }
    void set_vertical_position(float p) { set_normalized_position({horizontal_normalized_position, p}); }

    // Each sends its event (end_drag only when a drag was going on). The headless path: no
    // threshold, no finger.
    void begin_drag(Vec2 screen_point);
    void drag(Vec2 screen_point);
    void end_drag();
    bool dragging() const { return dragging_; }
    // Whether a finger is down on the view (dragging or not yet past the threshold).
    bool touched() const { return latch_.held(); }

    // Appends a binding to an event's lists (argument text as in binding.h).
    void add_binding(ScrollEvent event, std::string target, std::string component_class, std::string op,
                     std::string arg = "");
    // Resolves all three events now; throws td::SceneError. Loading does this.
    void resolve_bindings();

    // Pixels of content scrolled per unit of normalized position, per axis (0 when it cannot scroll).
    Vec2 scroll_range() const;
    // Advances the motion by `dt` seconds (update does this with the frame's unscaled time).
    void step(float dt);

  private:
    static const EventFields<ScrollView>& event_info(ScrollEvent e);
    // Runs one event's bindings; false when a binding destroyed the view.
    bool fire(ScrollEvent e);
    Vec2 effective_viewport() const;
    void follow_touches();

    BoundCalls calls_[3];
    mutable RectCache rect_cache_;
    FingerLatch latch_;
    Vec2 press_point_;
    Vec2 last_drag_point_;
    bool dragging_ = false;
    Vec2 drag_start_point_;
    Vec2 drag_start_position_;
    Vec2 last_position_;
};

}  // namespace td
