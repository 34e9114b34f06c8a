// Button: event lists, resolution at load and the guarded press path.
#include "engine/ui/button.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/rect_transform.h"

namespace td {

// Runs a button's bindings for three events, set off by code, by keys or by a finger. The lists
// and the message name of an event come from a table indexed by the ButtonEvent value, so its rows
// must stay in the order of the enum. Loading resolves bindings and key names; after that update()
// handles the keys first and then the finger held by the latch. These paths meet in fire(), which
// checks that the button can act, resolves again if needed and makes the calls. Once fire()
// returns false the button is gone and its members must not be touched.
const EventFields<Button>& Button::event_info(ButtonEvent e) {
    static const EventFields<Button> kEvents[3] = {
        {&Button::click_targets, &Button::click_classes, &Button::click_ops, &Button::click_args, "on_click"},
        {&Button::down_targets, &Button::down_classes, &Button::down_ops, &Button::down_args,
         "on_pointer_down"},
        {&Button::up_targets, &Button::up_classes, &Button::up_ops, &Button::up_args, "on_pointer_up"},
    };
    return kEvents[static_cast<int>(e)];
}

void Button::on_load() {
    resolve_bindings();
    key_bits_ = resolve_key_names(keys, object(), "Button", "keys");
}

void Button::validate_scene_data() {
    resolve_bindings();
    // The resulting bits are dropped; the call is here for the error that a bad name throws.
    resolve_key_names(keys, object(), "Button", "keys");
}

void Button::on_disable() {
    // A finger that was holding the button no longer counts; no pointer-up runs for it.
    latch_.release();
}

void Button::resolve_event(ButtonEvent e) {
    const EventFields<Button>& info = event_info(e);
    // The last argument is false because a press carries no value, so an operation taking a float
    // needs a constant in its entry.
    calls(e).resolve(world(), object(), "Button", info.name, info.of(*this), false);
}

void Button::resolve_bindings() {
    for (auto e : {ButtonEvent::Click, ButtonEvent::PointerDown, ButtonEvent::PointerUp}) resolve_event(e);
}

std::size_t Button::binding_count(ButtonEvent e) const {
    return (this->*event_info(e).targets).size();
}

void Button::add_binding(ButtonEvent e, std::string target, std::string component_class, std::string op,
                         std::string arg) {
    const EventFields<Button>& info = event_info(e);
    append_binding(this->*info.targets, this->*info.classes, this->*info.ops, this->*info.args,
                   std::move(target), std::move(component_class), std::move(op), std::move(arg));
    // The count check in fire() is not enough here: if a list resolved with 2 entries is cut to 1
    // and then added to, it has 2 again but holds a different binding.
    calls(e).invalidate();
}

bool Button::fire(ButtonEvent e, bool& ran) {
    ran = false;
    // Returns true although nothing ran, because the result tells whether the button still exists;
    // ran carries the other answer.
    if (!can_run()) return true;
    BoundCalls& c = calls(e);
    // Compares only the number of targets, so an entry edited in place goes unnoticed. Resolving
    // here can throw in the middle of a press.
    if (!c.current((this->*event_info(e).targets).size())) resolve_event(e);
    // Set before the calls, so it is true even if the list is empty or every target is skipped.
    ran = true;
    return c.run(world(), handle());
}

bool Button::press() {
    bool ran = false;
    fire(ButtonEvent::Click, ran);
    // ran is a local, so it can be returned even when a binding has just destroyed the button.
    return ran;
}

bool Button::pointer_down() {
    bool ran = false;
    fire(ButtonEvent::PointerDown, ran);
    return ran;
}

bool Button::pointer_up() {
    bool ran = false;
    fire(ButtonEvent::PointerUp, ran);
    return ran;
}

bool Button::taken_by_drag(int finger_id) const {
    const Canvas* canvas = engine().system<Canvas>();
    return canvas && canvas->taken_from_button(finger_id);
}

bool Button::follow_keys() {
    const Input* input = engine().system<Input>();
    if (!input) return true;
    const KeyEdges keys_did = key_edges(input->state(), input->previous_state(), key_bits_);
    bool ran = false;
    // The short circuit matters: the click fires only if the button survived its pointer-down
    // bindings.
    if (keys_did.down && (!fire(ButtonEvent::PointerDown, ran) || !fire(ButtonEvent::Click, ran)))
        return false;
    return !keys_did.up || fire(ButtonEvent::PointerUp, ran);
}

void Button::update() {
    if (key_bits_ != 0 && !follow_keys()) return;  // the button is gone
    if (!touch_input) return;
    const FingerLatch::Result f = latch_.follow(*this);
    bool ran = false;
    switch (f.step) {
        case FingerLatch::Step::None:
            return;
        case FingerLatch::Step::Down:
            // A button that cannot act still takes the finger, so nothing beneath it is pressed.
            if (!can_run()) {
                latch_.release();
                return;
            }
            fire(ButtonEvent::PointerDown, ran);
            return;
        case FingerLatch::Step::Held:
            if (!taken_by_drag(f.touch->finger_id)) return;
            // Released before the bindings run, because they may destroy the button and latch_
            // with it. The same finger cannot be latched again, since the canvas hands out only
            // touches that have just begun.
            latch_.release();
            fire(ButtonEvent::PointerUp, ran);
            return;
        case FingerLatch::Step::Up:
        case FingerLatch::Step::Lost: {
            // The rectangle is looked up only when the finger lifts. A drag that begins with the
            // lift itself (its last move carried it past the threshold) takes the click too.
            const RectTransform* r = find_rect_transform(*this, rect_cache_);
            // The step is tested first because a lost finger may come with a null touch. The
            // answer is worked out before the pointer-up bindings run, so they cannot change it by
            // moving the button.
            const bool click = f.step == FingerLatch::Step::Up && !taken_by_drag(f.touch->finger_id) && r &&
                               r->contains(f.touch->position);
            if (!fire(ButtonEvent::PointerUp, ran)) return;  // the button is gone
            if (click) fire(ButtonEvent::Click, ran);
            return;
        }
    }
}

}  // namespace td
