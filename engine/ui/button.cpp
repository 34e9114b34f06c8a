// Button: event lists, resolution at load and the guarded press path.
#include "engine/ui/button.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/rect_transform.h"

namespace td {

const Button::Event& Button::event_info(ButtonEvent e) {
    static const Event kEvents[3] = {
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
    resolve_key_names(keys, object(), "Button", "keys");
}

void Button::on_disable() {
    // A finger that was holding the button no longer counts; no pointer-up runs for it.
    finger_ = -1;
}

void Button::resolve_event(ButtonEvent e) {
    const Event& info = event_info(e);
    calls(e).resolve(world(), object(), "Button", info.name,
                     {this->*info.targets, this->*info.classes, this->*info.ops, this->*info.args}, false);
}

void Button::resolve_bindings() {
    for (auto e : {ButtonEvent::Click, ButtonEvent::PointerDown, ButtonEvent::PointerUp}) resolve_event(e);
}

std::size_t Button::binding_count(ButtonEvent e) const {
    return (this->*event_info(e).targets).size();
}

void Button::add_binding(ButtonEvent e, std::string target, std::string component_class, std::string op,
                         std::string arg) {
    const Event& info = event_info(e);
    auto& targets = this->*info.targets;
    auto& args = this->*info.args;
    args.resize(targets.size());
    targets.push_back(std::move(target));
    (this->*info.classes).push_back(std::move(component_class));
    (this->*info.ops).push_back(std::move(op));
    args.push_back(std::move(arg));
    calls(e).invalidate();
}

bool Button::fire(ButtonEvent e, bool& ran) {
    ran = false;
    if (!can_run()) return true;
    BoundCalls& c = calls(e);
    if (!c.resolved() || c.source_count() != (this->*event_info(e).targets).size()) resolve_event(e);
    ran = true;
    return c.run(world(), handle());
}

bool Button::press() {
    bool ran = false;
    fire(ButtonEvent::Click, ran);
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

bool Button::follow_keys() {
    const Input* input = engine().system<Input>();
    if (!input) return true;
    const KeyEdges keys_did = key_edges(input->state(), input->previous_state(), key_bits_);
    bool ran = false;
    if (keys_did.down && (!fire(ButtonEvent::PointerDown, ran) || !fire(ButtonEvent::Click, ran)))
        return false;
    return !keys_did.up || fire(ButtonEvent::PointerUp, ran);
}

void Button::update() {
    if (key_bits_ != 0 && !follow_keys()) return;  // the button is gone
    const Input* input = touch_input ? engine().system<Input>() : nullptr;
    if (!input) return;
    // The rectangle is looked up only on the frames that need it: when a finger comes down, and
    // when the holding finger lifts.
    if (finger_ < 0) {
        if (!any_touch_began(*input)) return;
        const RectTransform* r = find_rect_transform(*this, rect_cache_);
        if (!r || !can_run()) return;
        if (const Touch* t = touch_began_inside(*input, *r)) {
            finger_ = t->finger_id;
            bool ran = false;
            fire(ButtonEvent::PointerDown, ran);
        }
        return;
    }
    const Touch* t = input->find_touch(finger_);
    if (t && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Cancelled) return;
    const RectTransform* r = find_rect_transform(*this, rect_cache_);
    if (!r) return;
    const bool click = t && t->phase == TouchPhase::Ended && r->contains(t->position);
    finger_ = -1;
    bool ran = false;
    if (!fire(ButtonEvent::PointerUp, ran)) return;  // the button is gone
    if (click) fire(ButtonEvent::Click, ran);
}

}  // namespace td
