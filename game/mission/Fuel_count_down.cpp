// Fuel_count_down: counts down on game time while its panel is shown, then hides the panel.
#include "game/mission/Fuel_count_down.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/format.h"
#include "engine/runtime/engine.h"
#include "engine/ui/text.h"

namespace game {

// Runs a countdown by subtracting each frame's delta_time while its panel is active in the
// hierarchy, and writes the remaining value to the label. Below 1.0 it hides the panel and refills
// the counter to kStart for the next showing, so a panel stays up for about 2 units, from 3.0 to
// just under 1.0.
void Fuel_count_down::describe(td::ClassBuilder<Fuel_count_down>& c) {
    c.field("fuel_counter_bg", &Fuel_count_down::fuel_counter_bg);
    c.field("count_down_text", &Fuel_count_down::count_down_text);
    c.field("count_down_time", &Fuel_count_down::count_down_time);
}

void Fuel_count_down::update() {
    if (fuel_counter_bg && !fuel_counter_bg->active_in_hierarchy()) return;
    count_down_time -= engine().time().delta_time;
    if (count_down_text) {
        std::size_t n = td::format_pattern_to(digits_, sizeof digits_, count_down_time, "0");
        count_down_text->set_text(std::string_view(digits_, n));
    }
    if (count_down_time < 1.0f) {
        if (fuel_counter_bg) fuel_counter_bg->set_active(false);
        count_down_time = kStart;
    }
}

}  // namespace game
