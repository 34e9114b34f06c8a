// SplashManager: the asynchronous load, the progress slider and the self-removal.
#include "game/loading/SplashManager.h"

#include "engine/core/scene_object.h"
#include "engine/runtime/engine.h"
#include "engine/ui/slider.h"
#include "game/core/shared_state.h"
#include "game/loading/sliderMgr.h"

namespace game {

void SplashManager::on_start() {
    loadingSlider_ = get_component<td::Slider>();
    object().keep_across_scenes();
    if (splash_scene) {
        invoke("loading_delay", static_cast<float>(delay_time));
        return;
    }
    start_routine(LoadNextLevel());
    if (shared().game_manager.isLevel_Continue && engine().scenes().active_name() == "Menu") {
        clear_pending_ = invoke("set_false", kContinueClearDelay);
    }
}

void SplashManager::loading_delay() {
    start_routine(LoadNextLevel());
}

void SplashManager::set_false() {
    shared().game_manager.isLevel_Continue = false;
    clear_pending_ = false;
    // The screen may already have been put away while this call was pending.
    if (finished_) world().destroy_immediate(object());
}

td::Routine SplashManager::LoadNextLevel() {
    loading_ = engine().scenes().load_async(sliderMgr::levelIndex);
    for (;;) {
        if (loading_->done) {
            finish_load();
            co_return;
        }
        if (loadingSlider_) loadingSlider_->set_value(loading_->progress);
        co_await td::seconds(0.01f);
    }
}

void SplashManager::update() {
    if (loading_ && loading_->done) finish_load();
}

void SplashManager::finish_load() {
    if (finished_) return;
    finished_ = true;
    engine().time().time_scale = 1.0f;
    if (loadingSlider_) loadingSlider_->set_value(1.0f);
    // The pending clear of the continue flag must still happen, so the screen only hides until
    // that call has run.
    if (clear_pending_) {
        object().set_active(false);
        return;
    }
    world().destroy_immediate(object());
}

}  // namespace game
