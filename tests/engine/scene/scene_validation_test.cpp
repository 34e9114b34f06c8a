// A scene whose bindings cannot resolve is refused before it replaces the current scene, and a
// scene reloaded beside itself binds to its own new objects.
#include <gtest/gtest.h>

#include "../core/probe.h"
#include "engine/runtime/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_classes.h"

namespace td::test {
namespace {

// Both ways of loading meet the same unresolvable target name "Nowhere": load_now throws
// SceneError, while load_async finishes normally and carries the failure in op->error.
TEST(SceneValidation, BadBindingRefusesTheLoadAndKeepsTheCurrentScene) {
    register_ui_classes();
    register_probe();
    Engine engine;
    int good =
        engine.scenes().add({"Good", "", [](World& w) { w.create_object("Keeper").add_component<Probe>(); }});
    int bad = engine.scenes().add({"Bad", "", [](World& w) {
                                       auto& b = w.create_object("Btn").add_component<Button>();
                                       b.add_binding(ButtonEvent::Click, "Nowhere", "Probe", "ping");
                                   }});
    engine.scenes().load_now(good);
    EXPECT_THROW(engine.scenes().load_now(bad), SceneError);
    EXPECT_NE(engine.world().find_path("Keeper"), nullptr);
    // The builder had already created Btn when the binding was refused, so its absence shows that
    // a refused load also takes away what it built.
    EXPECT_EQ(engine.world().find_any("Btn"), nullptr);
    EXPECT_EQ(engine.scenes().active_index(), good);

    auto op = engine.scenes().load_async(bad);
    // One frame beyond kLoadFrames, so the asynchronous load has ended before op->done and
    // op->error are read.
    engine.run_frames(SceneManager::kLoadFrames + 1, 1.0f / 60);
    EXPECT_TRUE(op->done);
    EXPECT_NE(op->error.find("Nowhere"), std::string::npos) << op->error;
    EXPECT_NE(engine.world().find_path("Keeper"), nullptr);
}

TEST(SceneValidation, ReloadBindsToTheNewObjects) {
    register_ui_classes();
    register_probe();
    Engine engine;
    int scene = engine.scenes().add({"Same", "", [](World& w) {
                                         w.create_object("Target").add_component<Probe>();
                                         auto& b = w.create_object("Btn").add_component<Button>();
                                         b.add_binding(ButtonEvent::Click, "Target", "Probe", "ping");
                                     }});
    engine.scenes().load_now(scene);
    // The second load builds another Target with the same name and path as the running one, so a
    // binding resolved by name alone could pick the outgoing object.
    engine.scenes().load_now(scene);
    ASSERT_TRUE(press_button(engine.world(), "Btn"));
    // A press that reached the outgoing Target would leave this Probe at 0 pings, and one bound
    // twice would give 2.
    EXPECT_EQ(engine.world().find_path("Target")->get_component<Probe>()->pings, 1);
}

}  // namespace
}  // namespace td::test
