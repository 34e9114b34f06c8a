// Widgets holding no finger skip asking the canvas while no finger is on the screen and none is
// remembered. In every shipped scene, the same taps, holds, drags and idle frames leave every
// object, frame by frame, where asking every frame leaves it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/canvas.h"
#include "harness/runtime_setup.h"
#include "tests/support/float_bits.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

void mix(std::uint64_t& h, std::uint64_t v) {
    h = (h ^ v) * 1099511628211ull;
}

// The scene shown, and every object's activity and local place, bit for bit.
std::uint64_t fingerprint(td::Engine& engine) {
    std::uint64_t h = 14695981039346656037ull;
    mix(h, static_cast<std::uint64_t>(engine.scenes().active_index() + 1));
    engine.world().visit_depth_first([&](td::SceneObject& o) {
        mix(h, o.active_self() ? 1u : 2u);
        const td::Vec3 p = o.transform().local_position();
        mix(h, td_test::float_bits(p.x));
        mix(h, td_test::float_bits(p.y));
        mix(h, td_test::float_bits(p.z));
    });
    return h;
}

struct Guard {
    ~Guard() { td::Canvas::idle_shortcut = true; }
};

std::vector<std::uint64_t> play(int scene, bool shortcut) {
    Guard guard;
    td::Canvas::idle_shortcut = shortcut;
    touchdown::Options options;
    options.content_dir = touchdown::default_content_dir();
    options.attach_store = false;
    auto engine = touchdown::make_engine(options);
    auto* input = engine->system<td::Input>()->source_as<td::ScriptedInput>();
    EXPECT_NE(input, nullptr);
    if (!input) return {};
    engine->scenes().load_now(scene);
    std::vector<std::uint64_t> trace;
    auto run = [&](int frames) {
        for (int i = 0; i < frames && !engine->quit_requested(); ++i) {
            engine->frame(kDt);
            trace.push_back(fingerprint(*engine));
        }
    };
    run(30);
    const float w = static_cast<float>(engine->system<td::Input>()->screen_width());
    const float h = static_cast<float>(engine->system<td::Input>()->screen_height());
    for (int gy = 1; gy <= 4; ++gy)
        for (int gx = 1; gx <= 5; ++gx) {
            const td::Vec2 at{w * static_cast<float>(gx) / 6.0f, h * static_cast<float>(gy) / 5.0f};
            if (gx % 2 == 0) {
                input->tap(at);
                run(12);
            } else {
                // Down, a drag across, held still, then up: the finger stays remembered meanwhile.
                input->hold(0, at);
                run(3);
                input->hold(0, {at.x + w * 0.1f, at.y});
                run(5);
                input->touch_end(0);
                run(12);
            }
        }
    return trace;
}

TEST(CanvasIdle, EveryShippedSceneRunsAsWhenEveryWidgetAsksEveryFrame) {
    const int scenes = touchdown::make_headless_engine(true)->scenes().count();
    ASSERT_GT(scenes, 2);
    for (int scene = 0; scene < scenes; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        const std::vector<std::uint64_t> asked = play(scene, false);
        const std::vector<std::uint64_t> skipped = play(scene, true);
        ASSERT_EQ(skipped.size(), asked.size());
        for (std::size_t f = 0; f < asked.size(); ++f) ASSERT_EQ(skipped[f], asked[f]) << "frame " << f;
    }
}

}  // namespace
