// The screen's back-to-front order, written once: the renderer draws the canvas in this order and a
// finger's hit test reads it from the far end (the topmost widget under a finger is the last one
// listed that contains it).
//
// Every top-level object is a canvas. Canvases are drawn by ascending `Canvas::sort_order` (0 for a
// top-level object without a Canvas component), canvases of equal sort order in scene order; inside a
// canvas objects come depth first: a parent before its children, earlier siblings before later ones
// (and so before their children). Only objects active in the hierarchy are listed. Within one object
// its own pieces (picture, caption, slider, label) are drawn in that order, as one.
//
// Outside this order: the window's joystick pad lies under every canvas, and the immediate-mode
// draw list (on_gui) over every canvas.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"

namespace td {

class World;
class SceneObject;

// Sorts a top-level object's canvas among the others. The flight HUD, for instance, is a canvas of
// its own that sorts below the mission canvas's panels, so a panel shown over it hides it.
class Canvas : public GameComponent {
  public:
    int sort_order = 0;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("sort_order", &Canvas::sort_order);
    }

    // A Canvas sorts whole canvases, so it belongs on a top-level object: elsewhere it throws
    // td::SceneError naming the object.
    void validate_scene_data() override;
};

struct CanvasEntry {
    SceneObject* object = nullptr;
    int depth = 0;  // 0 for the canvas's top-level object
};

class CanvasOrder {
  public:
    // Lists the world's objects in the order above. Allocates nothing once its lists have grown to
    // the world's size.
    const std::vector<CanvasEntry>& build(const World& world);
    const std::vector<CanvasEntry>& entries() const { return entries_; }

  private:
    struct Root {
        int sort_order;
        std::uint32_t index;
        SceneObject* object;
    };
    std::vector<Root> roots_;
    std::vector<CanvasEntry> stack_;
    std::vector<CanvasEntry> entries_;
};

}  // namespace td
