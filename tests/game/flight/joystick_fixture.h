// Joystick scenes: knob joysticks on a 1000 x 500 screen and the screen point that asks for a given
// raw stick output.
#pragma once

#include "engine/ui/image.h"
#include "game/flight/Aircraft_Handle.h"
#include "tests/game/flight/flight_fixture.h"

namespace game::test {

class JoystickTest : public FlightTest {
  protected:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 500;

    void SetUp() override {
        FlightTest::SetUp();
        touches->set_screen(kWidth, kHeight);
    }

    Aircraft_Handle& add_joystick(const char* name = "Joystick", bool touch_pad = false) {
        td::SceneObject& o = make(name);
        o.add_component<td::Image>();
        Aircraft_Handle& h = o.add_component<Aircraft_Handle>();
        h.touchPad = touch_pad;
        return h;
    }

    // Where a finger must be for the knob to sit at the raw output `raw` (before shaping).
    static td::Vec2 point_for(const Aircraft_Handle& h, td::Vec2 raw) {
        return {h.guiCenter.x + raw.x * h.guiTouchOffset.x, h.guiCenter.y + raw.y * h.guiTouchOffset.y};
    }
    static td::Rect knob(const Aircraft_Handle& h) { return h.gui->pixel_rect(); }
};

}  // namespace game::test
