// The shipped look table holds a look for every name the shipped scenes and the code use, and
// nothing else: read with the game's classes, so the scenes load as they do in the window.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/world.h"
#include "engine/render/renderers.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/image.h"
#include "frontend/canvas_layout.h"
#include "frontend/looks.h"
#include "frontend/waypoints.h"
#include "game/core/shared_state.h"
#include "game/flight/Aircraft_Handle.h"
#include "game/flight/speedometer.h"
#include "harness/runtime_setup.h"

namespace {

using td::frontend::LookTable;

// Every look name the shipped scenes hold once loaded, plus those the code names itself.
std::set<std::string> names_in_use(std::set<std::string>& meshes) {
    // Names that the code supplies itself, so the walk over the scenes need not meet them. A
    // constant missing from this list would make the test report its table entry as used nowhere,
    // unless some scene holds the same name.
    std::set<std::string> images = {std::string(td::frontend::kPadLook),
                                    std::string(td::frontend::kButtonLook),
                                    std::string(td::frontend::kTurnCoverLook),
                                    std::string(td::frontend::kTurnPhoneLook),
                                    std::string(td::frontend::kTurnScreenLook),
                                    std::string(td::frontend::kTurnArrowLook),
                                    game::Aircraft_Handle::kKnobTexture,
                                    std::string(td::frontend::Waypoints::kBeaconLook),
                                    std::string(td::frontend::Waypoints::kPointerLook),
                                    std::string(td::frontend::Waypoints::kPlateLook)};
    game::reset_shared_state();
    auto engine = touchdown::make_headless_engine(true);
    // The sets grow over all scenes. No frame is run between loading and walking, so a name that a
    // component would take on only during play is not collected here.
    for (int i = 0; i < engine->scenes().count(); ++i) {
        SCOPED_TRACE(engine->scenes().scene(i).file);
        engine->scenes().load_now(i);
        engine->world().visit_depth_first([&](td::SceneObject& o) {
            if (const auto* m = o.get_component<td::MeshRenderer>()) meshes.insert(m->mesh);
            if (const auto* image = o.get_component<td::Image>()) images.insert(image->texture);
            // The speedometer and the joystick keep their pictures in fields of their own, so
            // looking at Image components alone would miss them.
            if (const auto* s = o.get_component<game::speedometer>())
                images.insert({s->dialTex, s->needleTex});
            if (const auto* j = o.get_component<game::Aircraft_Handle>()) images.insert(j->joy_Texture);
        });
    }
    images.erase("");
    meshes.erase("");
    return images;
}

// Checks both ways: a name without a look fails in the first two loops, a look without a name in
// the last two. Whoever removes the last use of a look must therefore remove its table entry too.
TEST(LookTable, TheShippedTableHoldsExactlyTheNamesInUse) {
    const LookTable table = LookTable::load(LookTable::file_in(touchdown::default_content_dir()));
    std::set<std::string> meshes;
    const std::set<std::string> images = names_in_use(meshes);
    // Guards against an empty pass: if the scenes loaded without their objects, the two loops that
    // follow would have next to nothing to check.
    EXPECT_GT(images.size(), 50u);
    EXPECT_GT(meshes.size(), 20u);
    for (const std::string& n : images) EXPECT_NE(table.image(n), nullptr) << "no image look \"" << n << "\"";
    for (const std::string& n : meshes) EXPECT_NE(table.mesh(n), nullptr) << "no mesh look \"" << n << "\"";
    for (const auto& look : table.images())
        EXPECT_TRUE(images.count(look.name)) << "image look \"" << look.name << "\" is used nowhere";
    for (const auto& look : table.meshes())
        EXPECT_TRUE(meshes.count(look.name)) << "mesh look \"" << look.name << "\" is used nowhere";
}

}  // namespace
