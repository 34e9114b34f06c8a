// SplashManager: on the loading-screen object. Loads sliderMgr::levelIndex asynchronously,
// survives the scene change it starts and removes itself once the new scene is in. In the
// start-up scene it first waits its splash delay.
#pragma once

#include <memory>

#include "engine/core/component.h"

namespace td {
class Slider;
struct AsyncLoad;
}  // namespace td

namespace game {

class SplashManager : public td::GameComponent {
  public:
    static constexpr float kContinueClearDelay = 0.9f;

    bool splash_scene = false;
    int delay_time = 7;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        c.field("splash_scene", &SplashManager::splash_scene);
        c.field("delay_time", &SplashManager::delay_time);
        c.template op<&SplashManager::loading_delay>("loading_delay");
        c.template op<&SplashManager::set_false>("set_false");
        c.template op<&SplashManager::LoadNextLevel>("LoadNextLevel");
    }

    void on_start() override;
    void update() override;
    void loading_delay();
    void set_false();
    td::Routine LoadNextLevel();

    bool load_started() const { return loading_ != nullptr; }

  private:
    void finish_load();

    td::Slider* loadingSlider_ = nullptr;
    std::shared_ptr<td::AsyncLoad> loading_;
    bool clear_pending_ = false;
    bool finished_ = false;
};

}  // namespace game
