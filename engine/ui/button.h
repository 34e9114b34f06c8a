// Button: runs its bindings (see binding.h) when clicked, pressed down and released. Three events,
// each with four parallel string lists filled by the scene file:
//
//   on_click         click_targets, click_classes, click_ops, click_args
//   on_pointer_down  down_targets,  down_classes,  down_ops,  down_args
//   on_pointer_up    up_targets,    up_classes,    up_ops,    up_args
//
// e.g. click_targets ["Canvas/Pause"], click_classes ["PauseMenu"], click_ops ["show"],
// click_args ["int:3"]. The bindings resolve when the button loads (after its scene is built) and
// a bad one throws td::SceneError naming the button's path, the event and the binding index.
//
// Bindings run only while the button's object is active in the hierarchy and the button is enabled
// and interactable. With the Input and Canvas systems and a RectTransform, fingers drive it too: a
// touch that the canvas gives it (one that begins on it or on a child of it, with nothing in front
// that catches fingers: see canvas.h) is a pointer down, its end a pointer up, and a click when it
// ends still inside. A scroll view that starts dragging with that finger takes it away: a pointer
// up, and no click.
//
// `keys` names keys and controller buttons (td::Key names: ["G", "ControllerA"]) that work the
// button wherever it is drawn: a key going down is a pointer down and at once a click (a key acts
// when it is pressed, not when it is let go), going up a pointer up. The names resolve when the
// button loads; a name that is no key throws td::SceneError naming the button's path.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/binding.h"
#include "engine/ui/canvas.h"
#include "engine/ui/key_binding.h"
#include "engine/ui/rect_transform.h"

namespace td {

enum class ButtonEvent : std::uint8_t { Click, PointerDown, PointerUp };

class Button : public GameComponent {
  public:
    bool interactable = true;
    bool touch_input = true;
    std::vector<std::string> click_targets, click_classes, click_ops, click_args;
    std::vector<std::string> down_targets, down_classes, down_ops, down_args;
    std::vector<std::string> up_targets, up_classes, up_ops, up_args;
    std::vector<std::string> keys;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("interactable", &Button::interactable);
        c.field("touch_input", &Button::touch_input);
        c.field("click_targets", &Button::click_targets);
        c.field("click_classes", &Button::click_classes);
        c.field("click_ops", &Button::click_ops);
        c.field("click_args", &Button::click_args);
        c.field("down_targets", &Button::down_targets);
        c.field("down_classes", &Button::down_classes);
        c.field("down_ops", &Button::down_ops);
        c.field("down_args", &Button::down_args);
        c.field("up_targets", &Button::up_targets);
        c.field("up_classes", &Button::up_classes);
        c.field("up_ops", &Button::up_ops);
        c.field("up_args", &Button::up_args);
        c.field("keys", &Button::keys);
        c.template op<&Button::press>("press");
        c.template op<&Button::pointer_down>("pointer_down");
        c.template op<&Button::pointer_up>("pointer_up");
        c.template op<&Button::set_interactable>("set_interactable");
    }

    void on_load() override;

    void validate_scene_data() override;
    void on_disable() override;
    void update() override;

    // Each returns whether the bindings ran (false when the button is inactive, disabled or not
    // interactable). A binding's target destroyed since loading is skipped.
    bool press();
    bool pointer_down();
    bool pointer_up();
    bool can_run() const { return interactable && is_active_and_enabled(); }
    void set_interactable(bool on) { interactable = on; }

    // Appends a binding to an event's lists (argument text as in binding.h).
    void add_binding(ButtonEvent event, std::string target, std::string component_class, std::string op,
                     std::string arg = "");
    // Resolves all three events now; throws td::SceneError. Loading does this, and a press does it
    // for lists that grew since. Call it after editing entries in place.
    void resolve_bindings();
    std::size_t binding_count(ButtonEvent event) const;

    // Whether a finger is holding the button down.
    bool held() const { return latch_.held(); }

  private:
    static const EventFields<Button>& event_info(ButtonEvent e);
    BoundCalls& calls(ButtonEvent e) { return calls_[static_cast<int>(e)]; }
    void resolve_event(ButtonEvent e);
    // Runs one event; false when a binding destroyed the button.
    bool fire(ButtonEvent e, bool& ran);
    bool taken_by_drag(int finger_id) const;
    // The keys' presses and releases this frame; false when a binding destroyed the button.
    bool follow_keys();

    BoundCalls calls_[3];
    RectCache rect_cache_;
    FingerLatch latch_;
    KeyBits key_bits_ = 0;
};

}  // namespace td
