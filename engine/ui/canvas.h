// The canvas: the order the screen widgets are drawn in, what a finger touches, and which widget
// takes a finger that comes down.
//
// Order. list_canvas lists the canvas back to front: every object active in the hierarchy, each
// before its children, the children in their order. Each top-level object is a canvas of its own:
// canvases go by ascending CanvasSort::sort_order (0 for a top-level object without a CanvasSort),
// canvases of equal sort order in the world's order. An object's own graphics are drawn where it
// stands in that list (so a child lies in front of its parent and a later sibling in front of an
// earlier one, with all of its children), its own pieces (picture, caption, slider, label) in that
// order. The window's joystick pad lies under every canvas, the immediate-mode list over them all.
// An object with a widget whose RectTransform has no area covers nothing and is left out together
// with everything below it. The window draws in exactly this order (frontend/canvas_layout.cpp walks
// this list), and the hit test below reads the same list from the back, so what is drawn on top is
// what a finger touches.
//
// Raycast targets. What catches a finger on an object, over the object's RectTransform as shown:
//   Image       while enabled, unless its raycast_target is off (on by default: a picture in front
//               stops fingers, so a cover over a button blocks it)
//   Text        only when its raycast_target is set (off by default: a label lets fingers through
//               to what it labels); then while shown, over its whole rectangle
//   Slider      while enabled, unless its raycast_target is off
//   Button      on an object with no enabled Image: the plate the window draws for it
//   ScrollView  while enabled: its viewport, behind its content, so a drag between the entries
//               still scrolls
// An object without a RectTransform is placed by the window's flow, which the engine does not know:
// it catches nothing here (the platform names such a button on the touch instead: placed_buttons.h).
// Ancestors' scales apply; an image's turn and nudge by its own transform
// (a needle, a horizon) do not.
//
// Routing. When a touch begins, the topmost object with a raycast target under it takes the finger
// and nothing beneath it does. The press goes to the nearest enabled Button (with touch_input) on
// that object or above it, the drag to the nearest enabled Slider or ScrollView (with touch_input)
// on it or above it; either may be none. So a picture below a button presses that button (an icon,
// a caption), and a cover that is to block a button must not hang below it. The hit test runs once
// per frame, and only on frames where a touch begins, when the first widget asks for its fingers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/input/input_state.h"
#include "engine/math/vec.h"
#include "engine/runtime/system.h"

namespace td {

class World;
class SceneObject;
class GameComponent;
class Input;

// Sorts a top-level object's canvas among the others. The flight HUD, for instance, is a canvas of
// its own that sorts below the mission canvas, so a panel shown over the HUD hides its buttons and
// takes their taps.
class CanvasSort : public GameComponent {
  public:
    int sort_order = 0;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("sort_order", &CanvasSort::sort_order);
    }

    // It sorts whole canvases, so it belongs on a top-level object: elsewhere it throws
    // td::SceneError naming the object.
    void validate_scene_data() override;
};

struct CanvasEntry {
    const SceneObject* object = nullptr;
    int depth = 0;  // 0 for a root, its children 1, ...
};

// Fills `out` (cleared first) with the canvas back to front; allocates only to grow it.
void list_canvas(const World& world, std::vector<CanvasEntry>& out);

// Whether a raycast target on `object` catches `point`.
bool catches(const SceneObject& object, Vec2 point);

// The topmost object in `order` (a list_canvas list) that catches `point`, or null.
const SceneObject* topmost_at(const std::vector<CanvasEntry>& order, Vec2 point);

class Canvas : public EngineSystem {
  public:
    Canvas();

    // The touch that began this frame and whose press (for a Button) or drag (for a Slider or a
    // ScrollView) the canvas gives to `widget`, or null.
    const Touch* began_on(const GameComponent& widget);
    // A drag has taken the finger: the button it pressed lets go of it without a click.
    void take_from_button(int finger_id);
    bool taken_from_button(int finger_id) const;
    // No finger began this frame and every remembered finger is still down: began_on would route
    // nothing and give nothing, so a widget holding no finger may skip asking (most frames of a
    // flight, the bot's too, begin no touch). Worked out once per frame of input.
    bool idle(const Input* input);
    // Off, every widget asks began_on every frame: tests hold the shortcut against that.
    static inline bool idle_shortcut = true;

    void scene_unloading(Engine&) override { count_ = 0; }

  private:
    struct Finger {
        int id = -1;
        ComponentHandle button;  // takes the press
        ComponentHandle drag;    // takes the drag
        bool taken = false;      // a drag took it from the button
    };
    void route(Engine& engine);

    std::vector<CanvasEntry> order_;
    std::array<Finger, InputState::kMaxTouches> fingers_{};
    int count_ = 0;
    std::uint64_t idle_input_ = 0;  // Input::frames_taken() when idle_ was found; 0 for never
    bool idle_ = false;
    std::uint64_t routed_frame_ = 0;
    bool routed_ = false;
};

// A widget's hold on one finger, from the frame the canvas gives it a finger that came down on it
// until that finger lifts. The button, the slider and the scroll view each keep one and call
// follow() once a frame in their update.
class FingerLatch {
  public:
    enum class Step : std::uint8_t {
        None,  // no finger held
        Down,  // a finger came down on the widget this frame and is now held
        Held,  // still down (moved or not: see the touch's phase)
        Up,    // lifted this frame; no longer held
        Lost,  // cancelled or gone; no longer held
    };
    struct Result {
        Step step = Step::None;
        const Touch* touch = nullptr;  // null for None and for a finger that is gone
    };

    Result follow(const GameComponent& widget);
    void release() { finger_ = -1; }
    bool held() const { return finger_ >= 0; }
    int finger() const { return finger_; }

  private:
    int finger_ = -1;
};

}  // namespace td
