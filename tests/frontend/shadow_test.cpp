// Shadows lie on whatever solid is straight below their caster (ground, water, a deck), looking
// through the caster's own colliders and through triggers, or on the drawn terrain's relief where
// that is higher, and fade out with height; the scene batch draws the blob there rather than where
// the shadow object hangs below its caster.
#include "frontend/shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/render/render_classes.h"
#include "engine/render/renderers.h"
#include "frontend/scene_batch.h"
#include "tests/engine/physics/physics_fixture.h"

namespace {

using td::SceneObject;
using td::Vec3;
namespace fr = td::frontend;

constexpr float kRest = 1.95f;  // the aircraft's shadow hangs this far below it

// Ground whose top is y = 0 round the origin, the sea (top 0.5) to the east, a ship's deck (top
// 12) to the west, a trigger zone above the ground, and nothing at all far to the north.
class ShadowScene : public td::test::PhysicsTest {
  protected:
    void SetUp() override {
        td::register_render_classes();
        box(make("Ground", {0, -5, 0}), {100, 10, 100});
        box(make("Sea", {150, -4.5f, 0}), {200, 10, 100});
        box(make("Deck", {-100, 11, 0}), {40, 2, 40});
        box(make("Zone", {0, 20, 30}), {20, 10, 20}, true);
        caster = &make("Aircraft", {0, 0, 0});
        // Like the aircraft's own colliders: one round its origin, one (a float) below it.
        box(*caster, {3, 1.5f, 5}, true);
        SceneObject& float_part = make("Float", {0, -1.2f, 0}, caster);
        box(float_part, {0.5f, 0.4f, 3});
        shadow = &make("Shadow", {0, -kRest, 0}, caster);
        shadow->transform().set_local_position({0, -kRest, 0});
        shadow->add_component<td::MeshRenderer>().mesh = "shadow";
    }

    std::optional<fr::ShadowSpot> spot_at(Vec3 position) {
        caster->transform().set_position(position);
        return fr::shadow_below(physics, *caster, kRest);
    }

    SceneObject* caster = nullptr;
    SceneObject* shadow = nullptr;
};

struct SpotCase {
    const char* name;
    Vec3 caster;
    bool found;
    float surface_y;  // of the surface hit
    float height;     // of the caster above its rest over it
};

class ShadowSpots : public ShadowScene, public ::testing::WithParamInterface<SpotCase> {};

TEST_P(ShadowSpots, LieOnTheSolidBelowTheCaster) {
    const SpotCase& c = GetParam();
    const auto spot = spot_at(c.caster);
    ASSERT_EQ(spot.has_value(), c.found);
    if (!spot) return;
    EXPECT_NEAR(spot->point.x, c.caster.x, 1e-4f);
    EXPECT_NEAR(spot->point.z, c.caster.z, 1e-4f);
    EXPECT_NEAR(spot->point.y, c.surface_y + fr::kShadowLift, 1e-4f);
    EXPECT_NEAR(spot->normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(spot->height, c.height, 1e-3f);
    const float fade = 1.0f - c.height / fr::kShadowReach;
    EXPECT_NEAR(spot->strength, fr::kShadowMaxStrength * fade * fade, 1e-4f);
    EXPECT_NEAR(spot->spread, 1.0f + c.height / 60.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Scene, ShadowSpots,
    ::testing::Values(SpotCase{"at_rest_on_the_ground", {0, kRest, 0}, true, 0, 0},
                      SpotCase{"in_flight_over_the_ground", {10, 40, -10}, true, 0, 40 - kRest},
                      SpotCase{"through_a_trigger_zone", {0, 50, 30}, true, 0, 50 - kRest},
                      SpotCase{"over_the_sea", {150, 30, 0}, true, 0.5f, 30 - 0.5f - kRest},
                      SpotCase{"on_a_ship_deck", {-100, 20, 0}, true, 12, 20 - 12 - kRest},
                      SpotCase{"too_high_to_show", {0, 160, 0}, false, 0, 0},
                      SpotCase{"nothing_below", {0, 40, 400}, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A terrain of 3 x 3 heights, 100 m square, round (300, 0, 300): a 20 m peak in the middle, nothing
// solid below it.
class TerrainShadow : public ShadowScene {
  protected:
    void SetUp() override {
        ShadowScene::SetUp();
        terrain = &make("Terrain", {300, 0, 300}).add_component<td::TerrainRenderer>();
        terrain->size = {100, 100};
        terrain->columns = 3;
        terrain->rows = 3;
        terrain->heights = {0, 0, 0, 0, 20, 0, 0, 0, 0};
    }
    td::TerrainRenderer* terrain = nullptr;
};

TEST_F(TerrainShadow, LiesOnTheReliefAtItsVerticesAndOnItsSlopes) {
    const auto peak = fr::terrain_surface(*terrain, 300, 300);
    ASSERT_TRUE(peak);
    EXPECT_NEAR(peak->height, 20.0f, 1e-4f);
    // Halfway down the slope towards +x: 10 m up, the normal leaning 20 m in 50 m towards +x.
    const auto slope = fr::terrain_surface(*terrain, 325, 300);
    ASSERT_TRUE(slope);
    EXPECT_NEAR(slope->height, 10.0f, 1e-4f);
    EXPECT_NEAR(slope->normal.x, 0.4f / std::sqrt(1.16f), 1e-4f);
    EXPECT_NEAR(slope->normal.z, 0.0f, 1e-4f);
    EXPECT_FALSE(fr::terrain_surface(*terrain, 351, 300)) << "outside the grid";

    caster->transform().set_position({325, 50, 300});
    const auto spot = fr::shadow_below(physics, *caster, kRest, terrain);
    ASSERT_TRUE(spot);
    EXPECT_NEAR(spot->point.y, 10.0f + fr::kShadowLift * slope->normal.y, 1e-3f);
    EXPECT_NEAR(spot->height, 50 - 10 - kRest, 1e-3f);
    EXPECT_FALSE(fr::shadow_below(physics, *caster, kRest)) << "without the terrain nothing is below";
}

TEST_F(TerrainShadow, TheHigherOfReliefAndColliderTakesIt) {
    // Over the ground, under which a terrain dips (its relief is below the ground's top) or rises.
    terrain->object().transform().set_position({0, -25, 0});
    caster->transform().set_position({10, 30, 0});
    auto spot = fr::shadow_below(physics, *caster, kRest, terrain);
    ASSERT_TRUE(spot);
    EXPECT_NEAR(spot->point.y, fr::kShadowLift, 1e-4f) << "the ground, above the sunken relief";
    terrain->object().transform().set_position({0, 2, 0});
    spot = fr::shadow_below(physics, *caster, kRest, terrain);
    ASSERT_TRUE(spot);
    EXPECT_GT(spot->point.y, 2.0f) << "the relief, above the ground";
}

TEST_F(ShadowScene, FadesAsTheCasterClimbs) {
    float last = 1.0f;
    for (float y : {2.0f, 10.0f, 40.0f, 90.0f, 120.0f}) {
        const auto spot = spot_at({0, y, 0});
        ASSERT_TRUE(spot) << y;
        EXPECT_LT(spot->strength, last) << y;
        last = spot->strength;
    }
}

TEST_F(ShadowScene, TheBatchDrawsTheBlobOnTheGroundBelowAFlyingCaster) {
    fr::LookCache looks(fr::LookTable::from_json_text(
        R"({"meshes": [{"name": "shadow", "primitive": "disc", "shade": "shadow", "color": [0, 0, 0], "size": 6}]})",
        "looks"));
    fr::SceneBatch batch(looks);
    caster->transform().set_position({20, 30, 10});
    caster->transform().set_euler_angles({0, 90, 0});
    looks.prepare(engine.world());
    batch.gather(engine.world(), &physics, nullptr, {{0, 50, -50}}, 1);
    ASSERT_EQ(batch.instances().size(), 1u);
    const fr::Instance& blob = batch.instances()[0];
    EXPECT_EQ(blob.shade(), fr::Shade::Shadow);
    // The model matrix's translation is the spot on the ground, not 1.95 below the caster.
    EXPECT_NEAR(blob.model[12], 20.0f, 1e-4f);
    EXPECT_NEAR(blob.model[13], fr::kShadowLift, 1e-4f);
    EXPECT_NEAR(blob.model[14], 10.0f, 1e-4f);
    const auto spot = fr::shadow_below(physics, *caster, kRest);
    ASSERT_TRUE(spot);
    EXPECT_NEAR(blob.color[3], spot->strength, 1e-5f);
    // Wider by its spread, and turned with the caster's heading (its x axis now points down -z).
    EXPECT_NEAR(std::hypot(blob.model[0], blob.model[2]), 6.0f * spot->spread, 1e-3f);
    EXPECT_NEAR(blob.model[2], -6.0f * spot->spread, 1e-3f);

    // Without the physics world it hangs where the shadow object is.
    batch.gather(engine.world(), nullptr, nullptr, {{0, 50, -50}}, 2);
    ASSERT_EQ(batch.instances().size(), 1u);
    EXPECT_NEAR(batch.instances()[0].model[13], 30.0f - kRest + fr::kShadowLift, 1e-4f);
}

}  // namespace
