// SmoothFollowCSharp: the chase camera. It follows the chosen aircraft from behind and above,
// easing its heading and height towards the aircraft's, after the frame's flight step has run.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace game {

class SmoothFollowCSharp : public td::GameComponent {
  public:
    std::vector<td::SceneObject*> all_target;
    td::SceneObject* target = nullptr;
    float distance = 10.0f;
    float height = 5.0f;
    float heightDamping = 2.0f;
    float rotationDamping = 3.0f;

    // Aircraft numbers that have a follow target.
    static constexpr int kFirstAircraft = 0;
    static constexpr int kLastAircraft = 6;

    static void describe(td::ClassBuilder<SmoothFollowCSharp>& c);

    void on_start() override;
    void late_update() override;
};

}  // namespace game
