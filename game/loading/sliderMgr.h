// sliderMgr: the loader's front door on the object "SliderMgr". Callers hand it a scene index;
// it shows the loading screen, whose SplashManager does the load, and cycles its pictures.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace game {

class sliderMgr : public td::GameComponent {
  public:
    static constexpr const char* kObjectName = "SliderMgr";

    td::SceneObject* loadingSlider = nullptr;
    static int& levelIndex;
    std::vector<td::SceneObject*> loading_images;
    int img_number = 0;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        c.field("loadingSlider", &sliderMgr::loadingSlider);
        c.static_field("levelIndex", &sliderMgr::levelIndex);
        c.field("loading_images", &sliderMgr::loading_images);
        c.field("img_number", &sliderMgr::img_number);
        c.template op<&sliderMgr::enableSlider>("enableSlider");
        c.template op<&sliderMgr::change_images>("change_images");
    }

    void on_start() override;
    void enableSlider(int level_index);
    void change_images();

    // Finds "SliderMgr" in the loaded scene and asks it to load `scene_index`. Returns false when
    // the scene has no loader.
    static bool load_through_loader(td::World& world, int scene_index);
};

}  // namespace game
