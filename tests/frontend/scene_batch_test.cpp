// What the scene batch draws from a cockpit: the aircraft's own parts next to the eye are left out
// (they would fill the view from inside), the rest of it and the world stay, and an instrument panel
// in the aircraft's colour is drawn before the eye; from any other camera nothing is left out.
#include "frontend/scene_batch.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/render_classes.h"
#include "engine/render/renderers.h"
#include "engine/runtime/engine.h"

namespace {

namespace fr = td::frontend;
using td::SceneObject;
using td::Vec3;

class CockpitView : public ::testing::Test {
  protected:
    void SetUp() override {
        td::register_render_classes();
        aircraft = &object("Aircraft", {0, 10, 0});
        part("Canopy", {0, 10.4f, 1.0f}, aircraft, {0.2f, 0.5f, 0.9f});  // 0.45 from the eye
        part("Nose", {0, 10, 2.5f}, aircraft, {0.9f, 0.2f, 0.1f});       // 1.9 from the eye
        part("Hill", {0, 10.5f, 0.9f}, nullptr, {0.3f, 0.5f, 0.2f});     // near, but not the aircraft's
        eye = {0, 10.6f, 0.8f};
    }
    SceneObject& object(const char* name, Vec3 at, SceneObject* parent = nullptr) {
        SceneObject& o = engine.world().create_object(name, parent);
        o.transform().set_position(at);
        return o;
    }
    void part(const char* name, Vec3 at, SceneObject* parent, td::Color color) {
        auto& mr = object(name, at, parent).add_component<td::MeshRenderer>();
        mr.mesh = "sphere";
        mr.material_color = color;
    }
    int count(td::Color c) const {
        int n = 0;
        for (const fr::Instance& in : batch.instances())
            n += in.color[0] == c.r && in.color[1] == c.g && in.color[2] == c.b;
        return n;
    }

    td::Engine engine;
    fr::LookCache looks{
        fr::LookTable::from_json_text(R"({"meshes": [{"name": "sphere", "primitive": "sphere"}]})", "looks")};
    fr::SceneBatch batch{looks};
    SceneObject* aircraft = nullptr;
    Vec3 eye;
};

TEST_F(CockpitView, LeavesOutTheAircraftsPartsNextToTheEyeAndDrawsAPanel) {
    looks.prepare(engine.world());
    const td::Color trim{0.9f, 0.2f, 0.1f, 1};
    batch.gather(engine.world(), nullptr, nullptr, {eye, td::Quat::identity(), aircraft, trim}, 1);
    EXPECT_EQ(count({0.2f, 0.5f, 0.9f, 1}), 0) << "the canopy round the eye";
    EXPECT_EQ(count({0.3f, 0.5f, 0.2f, 1}), 1) << "the world near the eye stays";
    // The nose, and the panel's glare shield in the trim colour.
    EXPECT_EQ(count(trim), 2);
    bool panel_ahead_below = false;
    for (const fr::Instance& in : batch.instances())
        if (in.color[0] == trim.r && in.model[14] > eye.z && in.model[14] < eye.z + 1 && in.model[13] < eye.y)
            panel_ahead_below = true;
    EXPECT_TRUE(panel_ahead_below);
}

TEST_F(CockpitView, AnyOtherCameraSeesTheWholeAircraft) {
    looks.prepare(engine.world());
    batch.gather(engine.world(), nullptr, nullptr, {eye, td::Quat::identity(), nullptr, {}}, 1);
    EXPECT_EQ(batch.instances().size(), 3u);
}

}  // namespace
