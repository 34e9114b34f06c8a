// speedometer: the per-frame read-out and the dial drawing. The dial's layout is given with the
// origin at the top-left of the screen and y down; the drawing layer has it at the bottom-left with
// y up, so rectangles are flipped and the needle's clockwise turn becomes a negative angle.
#include "game/flight/speedometer.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/engine.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/text.h"

namespace game {

void speedometer::describe(td::ClassBuilder<speedometer>& c) {
    c.field("displayV", &speedometer::displayV);
    c.field("dialTex", &speedometer::dialTex);
    c.field("needleTex", &speedometer::needleTex);
    c.field("topSpeed", &speedometer::topSpeed);
    c.field("stopAngle", &speedometer::stopAngle);
    c.field("topSpeedAngle", &speedometer::topSpeedAngle);
    c.field("speedMov", &speedometer::speedMov);
    c.field("speedText", &speedometer::speedText);
    c.field("spText", &speedometer::spText);
    c.field("needle_texture_height", &speedometer::needle_texture_height);
}

void speedometer::on_start() {
    kph = 0.0;
    spText = speedText ? speedText->get_component<td::Text>() : nullptr;
    if (auto* body = get_component<td::Rigidbody>()) body_ = body->handle();
    input_ = engine().system<td::Input>();
    gui_ = engine().system<td::ImmediateGui>();
    dial_id_ = dialTex.empty() ? td::NameId{} : td::NameId::intern(dialTex);
    needle_id_ = needleTex.empty() ? td::NameId{} : td::NameId::intern(needleTex);
}

void speedometer::update() {
    const auto* body = static_cast<const td::Rigidbody*>(world().resolve(body_));
    const double v = body ? static_cast<double>(td::length(body->velocity)) : 0.0;
    kph = v * 3.6 * static_cast<double>(engine().time().delta_time);
    displayV = static_cast<float>(kph * 10.0);
    if (spText) readout_.show(*spText, displayV);
    speedMov = displayV * 2.0f;
}

float speedometer::needle_angle() const {
    // Without a top speed the scale is undefined; the needle then rests, or stands at the top once
    // the aircraft moves, instead of turning to a NaN angle.
    const float t = topSpeed != 0.0f ? speedMov / topSpeed : (speedMov > 0.0f ? 1.0f : 0.0f);
    return td::lerp(stopAngle, topSpeedAngle, t);
}

void speedometer::on_gui() {
    if (!gui_) return;
    const float w = static_cast<float>(input_ ? input_->screen_width() : td::InputState::kDefaultScreenWidth);
    const float h =
        static_cast<float>(input_ ? input_->screen_height() : td::InputState::kDefaultScreenHeight);
    // A rectangle given from the top-left, in the drawing layer's bottom-left coordinates.
    auto from_top = [h](float x, float y, float width, float height) {
        return td::Rect{x, h - y - height, width, height};
    };

    const float dial_x = w * kDialX;
    const float dial_y = h * kDialY;
    const float dial_size = w * kDialSize;
    if (dial_id_.valid()) gui_->draw_texture(from_top(dial_x, dial_y, dial_size, dial_size), dial_id_);

    const td::Vec2 pivot{dial_x + dial_size * 0.5f, dial_y + dial_size * 0.5f};
    gui_->push_rotation(-needle_angle(), {pivot.x, h - pivot.y});
    const int needle_h = needle_texture_height;
    const td::Rect needle = from_top(pivot.x, pivot.y - static_cast<float>(needle_h / 2), w * kNeedleWidth,
                                     static_cast<float>(needle_h) * 0.5f);
    if (needle_id_.valid()) gui_->draw_texture(needle, needle_id_);
    gui_->pop_rotation();
}

}  // namespace game
