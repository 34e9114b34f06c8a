// The main camera: the first enabled Camera, in scene order, on an active object tagged "MainCamera".
#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_classes.h"
#include "engine/runtime/engine.h"

namespace td::test {
namespace {

// Checks which camera Camera::main picks from a fresh world while tags, active flags and enabled
// flags change, with the render classes registered by the fixture before a camera is added.
class Cameras : public ::testing::Test {
  protected:
    void SetUp() override { register_render_classes(); }
    Engine engine;
};

TEST_F(Cameras, MainCameraIsTheFirstEnabledCameraOnAnActiveTaggedObject) {
    World& w = engine.world();
    auto& untagged = w.create_object("Untagged");
    untagged.add_component<Camera>();
    EXPECT_EQ(Camera::main(w), nullptr);

    auto& rig = w.create_object("Rig");
    auto& hidden = w.create_object("Hidden", &rig);
    hidden.set_tag("MainCamera");
    hidden.add_component<Camera>();
    hidden.set_active(false);
    auto& off = w.create_object("Off", &rig);
    off.set_tag("MainCamera");
    off.add_component<Camera>().set_enabled(false);
    // A second camera on the same object: the first one being disabled must not rule the object
    // out, so the search has to go on to the next component.
    auto& second_on_off = off.add_component<Camera>();
    auto& later = w.create_object("Later");
    later.set_tag("MainCamera");
    auto& later_cam = later.add_component<Camera>();

    EXPECT_EQ(Camera::main(w), &second_on_off);
    off.set_active(false);
    EXPECT_EQ(Camera::main(w), &later_cam);
    // Hidden stands before Off and Later in scene order, so it takes over once it is active.
    hidden.set_active(true);
    EXPECT_EQ(Camera::main(w), hidden.get_component<Camera>());
    EXPECT_FLOAT_EQ(later_cam.field_of_view, 60);
    EXPECT_FLOAT_EQ(later_cam.far_clip, 1000);
}

}  // namespace
}  // namespace td::test
