// callVideoAd: the rewarded-video caller of a mission scene. Its two operations take a number
// and do nothing; the failure path calls them all the same.
#pragma once

#include "engine/core/component.h"

namespace game {

class callVideoAd : public td::GameComponent {
  public:
    static callVideoAd*& instance;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        c.template op<&callVideoAd::callVideo>("callVideo");
        c.template op<&callVideoAd::callMediation>("callMediation");
    }

    void on_start() override { instance = this; }
    void on_destroy() override {
        if (instance == this) instance = nullptr;
    }
    void callVideo(int) {}
    void callMediation(int) {}
};

}  // namespace game
