// Working the buttons the platform places itself, from the touches that name them.
#include "engine/ui/placed_buttons.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"

namespace td {

namespace {

// Walks `o` and what lies below it in depth-first order, counting down `left`; the object where it
// reaches zero, or null.
SceneObject* nth_below(SceneObject& o, int& left) {
    // Numbers the world's objects depth first, one count running on through all top-level objects,
    // and works buttons from touches that carry such a number. Root A with child B, then root C,
    // are 0, 1 and 2. Inactive objects and those without a button count too, so a number holds
    // only while the tree keeps its shape. One finger at a time is followed, from its start to its
    // end or cancellation.
    if (left-- == 0) return &o;
    for (SceneObject* c : o.children())
        if (SceneObject* found = c ? nth_below(*c, left) : nullptr) return found;
    return nullptr;
}

bool count_to(const SceneObject& o, const SceneObject& wanted, int& index) {
    if (&o == &wanted) return true;
    ++index;
    for (const SceneObject* c : o.children())
        if (c && count_to(*c, wanted, index)) return true;
    return false;
}

Button* button_at(const World& world, int index) {
    SceneObject* o = index >= 0 ? placed_object(world, index) : nullptr;
    return o ? o->get_component<Button>() : nullptr;
}

}  // namespace

int placed_object_index(const World& world, const SceneObject& object) {
    // Shared by all the walks: a root that lacks the object leaves its whole size added.
    int index = 0;
    for (const SceneObject* r : world.roots())
        if (r && count_to(*r, object, index)) return index;
    return -1;
}

SceneObject* placed_object(const World& world, int index) {
    if (index < 0) return nullptr;
    int left = index;
    for (SceneObject* r : world.roots())
        if (SceneObject* found = r ? nth_below(*r, left) : nullptr) return found;
    return nullptr;
}

void PlacedButtons::begin_frame(Engine& engine) {
    const Input* input = engine.system<Input>();
    if (!input) return;
    World& world = engine.world();
    for (int i = 0; i < input->touch_count(); ++i) {
        const Touch& t = input->touch(i);
        if (t.phase == TouchPhase::Began && finger_ < 0) {
            Button* button = button_at(world, t.placed_button);
            // A button that refuses the press leaves the finger slot free for a later touch.
            if (button && button->pointer_down()) {
                finger_ = t.finger_id;
                button_ = button->handle();
            }
        } else if (t.finger_id == finger_ &&
                   (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled)) {
            // The slot is freed before the button is resolved, so a button that has gone cannot
            // keep it occupied.
            finger_ = -1;
            const ComponentHandle held = button_;
            button_ = {};
            auto* button = static_cast<Button*>(world.resolve(held));
            if (!button) continue;
            // Worked out before pointer_up, whose binding may change the tree and with it the
            // numbering. A cancelled touch releases the button without a press.
            const bool inside = t.phase == TouchPhase::Ended && button_at(world, t.placed_button) == button;
            button->pointer_up();
            // The up binding may have taken the button away.
            if (inside && world.resolve(held) == button) button->press();
        }
    }
}

void PlacedButtons::scene_unloading(Engine&) {
    finger_ = -1;
    button_ = {};
}

const SceneObject* PlacedButtons::held(const World& world) const {
    const GameComponent* button = finger_ >= 0 ? world.resolve(button_) : nullptr;
    return button ? &button->object() : nullptr;
}

}  // namespace td
