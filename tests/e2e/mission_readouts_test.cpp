// The speed read-out and needle of the shipped mission 1, which format and turn again only when
// what they show changes, read and stand every frame of a flight exactly as formatting and setting
// them every frame would leave them: at rest and through take-off, the boost surge, a slow-down,
// turns of the instrument panel and turns of the needle by something else.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/world.h"
#include "engine/math/format.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/flight/HeliController.h"
#include "game/mission/Game_Manager.h"
#include "harness/runtime_setup.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST(MissionReadouts, SpeedTextAndNeedleAreWhatSettingThemEveryFrameGives) {
    game::reset_shared_state();
    auto engine = touchdown::make_headless_engine(true);
    engine->store().set_int(game::keys::health_Index, 100000);
    engine->scenes().load_now(2);  // mission 1
    engine->run_frames(1, kDt);
    auto* heli = game::Game_Manager::instance->Player_Collection.at(0)->get_component<game::HeliController>();
    ASSERT_NE(heli, nullptr);
    ASSERT_NE(heli->spText, nullptr);
    ASSERT_NE(heli->uiNeedle, nullptr);
    td::SceneObject& needle = *heli->uiNeedle;
    td::SceneObject* panel = needle.parent();
    ASSERT_NE(panel, nullptr);
    // A twin beside the needle, set every frame as plainly written.
    td::SceneObject& twin = engine->world().create_object("NeedleTwin", panel);
    twin.transform().set_local_rotation(needle.transform().local_rotation());

    int changes = 0;
    std::string last;
    for (int frame = 0; frame < 60 * 42; ++frame) {
        // At rest on the runway first, where the setting stays the same frame after frame, so only
        // the transform chain tells the turns of the panel and of the needle; then a flight.
        const float t = static_cast<float>(frame) * kDt - 2.0f;
        if (frame % 60 == 0)
            heli->Throttle->set_value(t < 0.0f ? 0.0f : (t < 12.0f ? t / 12.0f : (t < 30.0f ? 1.0f : 0.55f)));
        if (frame == 30 || frame == 60 * 27)
            panel->transform().set_local_euler_angles({0.0f, 0.0f, 12.0f + t});
        if (frame == 80 || frame == 60 * 29)
            for (td::SceneObject* o : {&needle, &twin})
                o->transform().set_local_euler_angles({0.0f, 0.0f, 3.0f});
        if (frame == 60 * 17) heli->speedboostbtn();
        if (frame == 60 * 22) heli->boostButton();
        engine->run_frames(1, kDt);
        td::Transform& plain = twin.transform();
        const td::Quat q = plain.rotation();
        plain.set_euler_angles({q.x, q.y, 108.0f - 0.5f * heli->displayV});
        const td::Quat a = needle.transform().local_rotation();
        const td::Quat b = plain.local_rotation();
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "frame " << frame;
        ASSERT_EQ(heli->spText->text, td::format_pattern(heli->displayV / 1.5f, "000")) << "frame " << frame;
        if (heli->spText->text != last) ++changes;
        last = heli->spText->text;
    }
    EXPECT_GT(changes, 50) << "the read-out moved through many values";
    EXPECT_FALSE(game::Game_Manager::isFailed);
    game::reset_shared_state();
}

}  // namespace
