// The aircraft models, the ambient prefabs and the showcase as scene data: each loads, is made of
// the renderer's primitive shapes in its own colours, and moves the way it is meant to once placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/renderers.h"
#include "engine/scene/scene_file.h"
#include "game/ambient/FloatScript.h"
#include "game/ambient/RotateProperller.h"
#include "game/ambient/Rotate_propeller_new.h"
#include "game/ambient/SmoothFollow2D.h"
#include "game/ambient/Translate.h"
#include "game/ambient/WaveAnimation.h"
#include "game/ambient/WaveMeshAdjustment.h"
#include "game/cameras/CameraMove.h"
#include "game/cameras/rig.h"
#include "game/core/game_engine.h"
#include "game/core/keys.h"
#include "tests/game/ambient/ambient_fixture.h"

namespace game::test {
namespace {

// Builds scenes from JSON and prefab data and checks the objects that result, both as loaded and
// after simulated time. One fixture hands an object list to the scene builder and looks the
// results up by path; a second, derived from it, builds the shipped mission scenes by index. The
// tests then gather components below a path and compare shapes, colours, links or rotations, and
// those about motion record a state first, run frames and compare again.
const std::filesystem::path kPrefabs = std::filesystem::path(TOUCHDOWN_CONTENT_DIR) / "prefabs";
// The shapes models are made of: the scene data's primitives and the aircraft's own (content/looks.json).
const std::set<std::string> kPrimitives = {"box",   "sphere", "capsule", "cylinder",
                                           "plane", "wing",   "fin",     "fuselage"};

class ScenePrefabs : public FlightTest {
  protected:
    // Wraps the bare object list in a minimal scene document; prefab names inside it are looked up
    // under kPrefabs.
    void build(const nlohmann::json& objects) {
        build_scene_json(world(), nlohmann::json{{"scene", "Test"}, {"objects", objects}}, "test.json",
                         kPrefabs);
    }
    // Throws on a missing path, so the test fails with that path in the message and callers can
    // use the reference without a null check.
    td::SceneObject& at(const std::string& path) {
        td::SceneObject* o = world().find_path(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Goes through at(), so a mistyped path throws instead of giving an empty list, which would
    // satisfy the checks that expect no components.
    template <class T>
    std::vector<T*> below(const std::string& path) {
        std::vector<T*> out;
        at(path).get_components_in_children(out, true);
        return out;
    }
};

// What a model looks like: its parts' shapes and colours, a multiset.
using Look = std::multiset<std::tuple<std::string, float, float, float>>;

TEST_F(ScenePrefabs, SevenModelsOfPrimitivePartsEachLookTheirOwn) {
    nlohmann::json objects = nlohmann::json::array();
    for (int k = 0; k < 7; ++k)
        objects.push_back({{"prefab", "model_" + std::to_string(k)}, {"name", "M" + std::to_string(k)}});
    build(objects);
    std::vector<Look> looks;
    for (int k = 0; k < 7; ++k) {
        const std::string name = "M" + std::to_string(k);
        const auto parts = below<td::MeshRenderer>(name);
        ASSERT_GE(parts.size(), 8u) << name;
        // The multiset keeps repeats, so two equal boxes count twice. Position and size are not
        // part of it: models that differ only in layout would compare equal.
        Look look;
        std::set<std::tuple<float, float, float>> colours;
        for (td::MeshRenderer* p : parts) {
            EXPECT_TRUE(kPrimitives.count(p->mesh))
                << name << " part " << p->object().name() << ": " << p->mesh;
            look.emplace(p->mesh, p->material_color.r, p->material_color.g, p->material_color.b);
            colours.emplace(p->material_color.r, p->material_color.g, p->material_color.b);
        }
        EXPECT_GE(colours.size(), 3u) << name << " is painted in several colours";
        // Comparing with all earlier looks covers each pair once, 0 + 1 + ... + 6 = 21 comparisons
        // for seven models.
        for (const Look& other : looks) EXPECT_NE(look, other) << name << " looks like an earlier model";
        looks.push_back(look);
        // Model 0 is the helicopter, whose rotors carry Rotate_propeller_new instead; the rotor
        // test below checks those.
        if (k == 0) {
            EXPECT_TRUE(below<RotateProperller>(name).empty());
        } else {
            EXPECT_FALSE(below<RotateProperller>(name).empty()) << name << " has a propeller";
        }
    }
}

// Each mission scene of the shipped content, built on its own.
class MissionScenes : public ScenePrefabs {
  protected:
    // The index is the zero-based place in the "scenes" list of index.json, not a mission number.
    // A missing key or an index past the end throws from at().
    void build_mission(int index) {
        const auto content = std::filesystem::path(TOUCHDOWN_CONTENT_DIR);
        const auto list = td::read_json_file(content / "scenes" / "index.json", "index.json");
        const std::string file = list.at("scenes").at(index).at("file").get<std::string>();
        build_scene_json(world(), td::read_json_file(content / "scenes" / file, file), file, kPrefabs);
    }
};

TEST_F(MissionScenes, EveryAircraftShowsItsOwnModelAndTheMovingSceneryHasNoColliders) {
    const char* models[] = {"Helicopter", "Trainer", "Sport", "Biplane", "Twin", "Racer", "Floatplane"};
    int bobbing = 0;
    for (int scene = 2; scene <= 22; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        // Each scene gets a fresh engine, so the path lookups and component searches below cannot
        // pick up objects left by the scene before.
        engine = game::make_game_engine(game::built_in_content_dir());
        build_mission(scene);
        for (int k = 0; k < 7; ++k) {
            td::SceneObject& model = at("Aircraft/Aircraft" + std::to_string(k) + "/Model");
            // Asserted rather than expected, because front() on an empty list is undefined.
            ASSERT_EQ(model.children().size(), 1u) << k;
            // The order of the names is part of the check: slot k must hold models[k], for example
            // slot 4 the Twin.
            EXPECT_EQ(model.children().front()->name(), models[k]);
        }
        // Floating and following scenery is for show: nothing in it may touch a flight.
        std::vector<td::GameComponent*> movers;
        for (auto* f : world().find_components<FloatScript>(true)) movers.push_back(f);
        for (auto* f : world().find_components<SmoothFollow2D>(true)) movers.push_back(f);
        // Adds up both kinds of mover over all 21 scenes, indices 2 to 22.
        bobbing += static_cast<int>(movers.size());
        for (td::GameComponent* m : movers) {
            std::vector<td::Collider*> colliders;
            // Searches the whole subtree, since a collider on a child part could touch an aircraft
            // just as well as one on the root.
            m->object().get_components_in_children(colliders, true);
            EXPECT_TRUE(colliders.empty()) << m->object().path();
        }
    }
    // Guards against an empty pass: with no movers found, the collider loop above would check
    // nothing and still succeed.
    EXPECT_GT(bobbing, 20);
}

TEST_F(ScenePrefabs, TheHelicopterTurnsItsMainRotorFlatAndItsTailRotorSideways) {
    build(nlohmann::json::parse(R"([{"prefab": "model_0", "name": "Heli"}])"));
    auto& main_rotor = at("Heli/MainRotor");
    auto& tail_rotor = at("Heli/TailRotor");
    ASSERT_NE(main_rotor.get_component<Rotate_propeller_new>(), nullptr);
    ASSERT_NE(tail_rotor.get_component<Rotate_propeller_new>(), nullptr);
    frames(3);
    const td::Vec3 up{0, 1, 0};
    const td::Vec3 side{1, 0, 0};
    // A rotation about an axis leaves that axis where it was. So does no rotation at all, which is
    // why the identity check has to follow.
    EXPECT_TRUE(near_vec(main_rotor.transform().rotation() * up, up, 1e-4f))
        << "the main rotor turns about up";
    EXPECT_FALSE(same_rotation(main_rotor.transform().rotation(), td::Quat::identity()));
    EXPECT_TRUE(near_vec(tail_rotor.transform().rotation() * side, side, 1e-4f)) << "the tail rotor about x";
    EXPECT_FALSE(same_rotation(tail_rotor.transform().rotation(), td::Quat::identity()));

    const td::Quat held = main_rotor.transform().rotation();
    // Only the store is written and no method of the rotor is called, so the component must notice
    // the flag by itself while it runs.
    engine->store().set_int(keys::Failed, 1);
    frames(3);
    EXPECT_TRUE(same_rotation(main_rotor.transform().rotation(), held, 1e-7f)) << "a crash stops the rotor";
}

TEST_F(ScenePrefabs, TheShowcaseHoldsTheSevenModelsAndSpinsUnderASlide) {
    // The cameras must look at an object from another prefab, so their targets are filled in by
    // overrides, keyed by each camera's path inside its own prefab.
    build(nlohmann::json::parse(R"([
        {"name": "Camera", "tag": "MainCamera", "position": [0, 1, -12], "components": [{"class": "Camera"}]},
        {"prefab": "showcase"},
        {"prefab": "showcase_cameras", "overrides": {
            "OrbitCamera": {"components": {"CameraMove": {"target": "/Showcase"}}},
            "SwipeCamera": {"components": {"CameraRotateFinal_turn": {"target": "/Showcase"}}},
            "OrbitSwipeCamera": {"components": {"CameraRotateFinal_orbit": {"target": "/Showcase"}}},
            "PanRig/PanCamera": {"components": {"SmoothMouseLook": {"Look_At": "/Showcase"}}}}}
    ])"));
    for (int k = 0; k < 7; ++k) {
        td::SceneObject& model = at("Showcase/Aircraft" + std::to_string(k));
        // All seven models are present, but only Aircraft0 starts active.
        EXPECT_EQ(model.active_self(), k == 0);
    }
    EXPECT_EQ(td::Camera::main(world()), at("Camera").get_component<td::Camera>())
        << "the showcase tags no camera";
    auto* spinner = at("Showcase").get_component<rig>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->targetItem, &at("Showcase"));

    const float step = 0.02f;  // one physics step a frame
    frame(step);
    touches->touch_begin(0, {640.0f, 360.0f});
    touches->touch_move(0, {690.0f, 360.0f});
    touches->touch_end(0);
    while (touches->pending() > 0) frame(step);
    const td::Quat turned = at("Showcase").transform().rotation();
    // The finger moves from x = 640 to 690, so the turn about the vertical is 50 times
    // rotationRate, in degrees.
    EXPECT_TRUE(same_rotation(turned, about(50.0f * spinner->rotationRate, {0, 1, 0})));

    // The orbit camera circles the showcase and starts turning by itself once left alone.
    auto* orbit = at("ShowcaseCameras/OrbitCamera").get_component<CameraMove>();
    ASSERT_NE(orbit, nullptr);
    run_for(16.0);
    // Where the camera is on its circle depends on the elapsed time, so only its distance from the
    // showcase is compared.
    EXPECT_NEAR(distance(orbit->transform().position(), at("Showcase").transform().position()),
                orbit->distance, 1e-3f);
    EXPECT_FLOAT_EQ(orbit->rotationSpeed, 20.0f);
}

TEST_F(ScenePrefabs, AmbientPrefabsMoveOnceTheyArePlaced) {
    build(nlohmann::json::parse(R"([
        {"prefab": "ambient_wind_turbine", "position": [100, 0, 0]},
        {"prefab": "ambient_boat", "position": [0, 0, 50]},
        {"prefab": "ambient_buoy", "position": [10, 0, 50]},
        {"prefab": "ambient_ship", "position": [-50, 0, 200]},
        {"prefab": "field_sea"},
        {"name": "Centre"},
        {"name": "Flyer", "position": [900, 60, 40]},
        {"prefab": "ambient_seaplane", "overrides": {
            "": {"components": {"SmoothFollow2D": {"target": "/Flyer", "centerObject": "/Centre"}}}}}
    ])"));
    // The sea's surface is marked for the renderer's waves.
    EXPECT_NE(at("Sea").get_component<WaveAnimation>(), nullptr);
    EXPECT_NE(at("Sea").get_component<WaveMeshAdjustment>(), nullptr);
    // The starting states are taken before any frame runs, so that the comparisons below measure
    // motion and not the placement in the scene data.
    const td::Quat rotor = at("WindTurbine/Rotor").transform().rotation();
    const float boat = at("Boat").transform().position().y;
    const td::Vec3 ship = at("Ship").transform().position();
    run_for(3.0);
    EXPECT_FALSE(same_rotation(at("WindTurbine/Rotor").transform().rotation(), rotor));
    EXPECT_NE(at("Boat").transform().position().y, boat);
    EXPECT_GT(at("Ship").transform().position().z, ship.z + 1.0f);

    // The sea plane heads for the far-out aircraft at its own height and is shown, parts and all.
    const td::Vec3 plane = at("SeaPlane").transform().position();
    EXPECT_GT(plane.x, 100.0f);
    // The Flyer is at y = 60, so the height of 1.6 must be the plane's own.
    EXPECT_FLOAT_EQ(plane.y, 1.6f);
    for (td::MeshRenderer* part : below<td::MeshRenderer>("SeaPlane")) EXPECT_TRUE(part->enabled());
    // Brings the aircraft close to the centre. Checks come once a second, so 1.1 s contains at
    // least one, wherever in the interval this falls.
    at("Flyer").transform().set_position({100, 60, 40});
    run_for(1.1);
    for (td::MeshRenderer* part : below<td::MeshRenderer>("SeaPlane")) EXPECT_FALSE(part->enabled());
}

}  // namespace
}  // namespace game::test
