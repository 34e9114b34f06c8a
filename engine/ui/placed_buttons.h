// Buttons the platform places itself. A scene may give a button no RectTransform: the window's canvas
// flow still draws it (frontend/canvas_layout.h), somewhere the engine knows nothing of, so the
// engine cannot hit-test it. The platform then says with each touch which such button it shows under
// the finger (Touch::placed_button: the button's object by its place in the world, placed_object_index),
// and this system works that button as a finger on a RectTransform works a Button: a pointer down
// when the touch begins on it, a pointer up when the touch ends, and a click when it ends still on
// it; one finger at a time. So a game played on such a scene is still input alone, and a recording of
// it replays headless.
//
// It runs at the start of the frame, right after the Input system has taken the frame's input, so
// the Engine must get it after Input.
#pragma once

#include "engine/core/handle.h"
#include "engine/runtime/system.h"

namespace td {

class World;
class SceneObject;

// An object's place in the world: its index in depth-first order over every object (the roots in
// order, each before its children). Stable while the world is, and the same in a replay of the run;
// -1 for an object not in `world`. Both walk the world: for the rare frames that need them.
int placed_object_index(const World& world, const SceneObject& object);
SceneObject* placed_object(const World& world, int index);

class PlacedButtons : public EngineSystem {
  public:
    void begin_frame(Engine& engine) override;
    void scene_unloading(Engine&) override;
    // The button a finger holds down now, or null (the window draws it pressed).
    const SceneObject* held(const World& world) const;

  private:
    int finger_ = -1;
    ComponentHandle button_;
};

}  // namespace td
