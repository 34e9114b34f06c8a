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
// so lists scroll on a paused game. With an Input system and a RectTransform, a finger that begins
// inside drives the drag; headless callers use begin_drag/drag/end_drag or set the position.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace td {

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
        c.template op<&ScrollView::set_horizontal_position>("set_horizontal_position");
        c.template op<&ScrollView::set_vertical_position>("set_vertical_position");
    }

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

    void begin_drag(Vec2 screen_point);
    void drag(Vec2 screen_point);
    void end_drag();
    bool dragging() const { return dragging_; }

    // Pixels of content scrolled per unit of normalized position, per axis (0 when it cannot scroll).
    Vec2 scroll_range() const;
    // Advances the motion by `dt` seconds (update does this with the frame's unscaled time).
    void step(float dt);

  private:
    Vec2 effective_viewport() const;
    void follow_touches();

    mutable RectCache rect_cache_;
    int finger_ = -1;
    bool dragging_ = false;
    Vec2 drag_start_point_;
    Vec2 drag_start_position_;
    Vec2 last_position_;
};

}  // namespace td
