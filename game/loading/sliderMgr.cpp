// sliderMgr: scene index hand-over and the picture cycle.
#include "game/loading/sliderMgr.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/core/shared_state.h"
#include "game/loading/SplashManager.h"

namespace game {

// Hands a scene index to the SplashManager on the loading screen and cycles that screen's pictures
// on a timer. The index lives in shared state, which this static reference aliases.
int& sliderMgr::levelIndex = shared().loader.levelIndex;

void sliderMgr::on_start() {
    invoke_repeating("change_images", 0.2f, 0.2f);
}

void sliderMgr::enableSlider(int level_index) {
    levelIndex = level_index;
    if (!loadingSlider) return;
    loadingSlider->set_active(true);
    // levelIndex is already stored when the splash is enabled, because its routine loads whatever
    // index it finds there.
    if (auto* splash = loadingSlider->get_component<SplashManager>()) splash->set_enabled(true);
}

void sliderMgr::change_images() {
    if (loading_images.empty()) return;
    td::SceneObject* current = static_cast<std::size_t>(img_number) < loading_images.size()
                                   ? loading_images[static_cast<std::size_t>(img_number)]
                                   : nullptr;
    for (auto* picture : loading_images)
        if (picture) picture->set_active(picture == current);
    // The counter runs 0, 1, 2, 0 whatever the list's length. An index past the end leaves current
    // null, which hides each picture for that tick.
    img_number = img_number > 1 ? 0 : img_number + 1;
}

bool sliderMgr::load_through_loader(td::World& world, int scene_index) {
    td::SceneObject* holder = world.find_active(kObjectName);
    if (!holder) holder = world.find_any(kObjectName);
    auto* loader = holder ? holder->get_component<sliderMgr>() : nullptr;
    if (!loader) return false;
    loader->enableSlider(scene_index);
    return true;
}

}  // namespace game
