// FloatScript: makes a boat or buoy bob on the water. Each frame it adds a cosine of the game time
// to its height and pitch, with a frequency drawn once on start, so neighbours bob out of step.
#pragma once

#include "engine/core/component.h"

namespace game {

class FloatScript : public td::GameComponent {
  public:
    float frequMin = 1.0f;
    float frequMax = 2.2f;
    float height = 0.014f;        // units added per frame at the crest
    float randomInterval = 0.0f;  // the frequency chosen on start

    static constexpr float kPitchPerHeight = 2.0f;  // degrees of pitch per unit of c

    static void describe(td::ClassBuilder<FloatScript>& c);

    void on_start() override;
    void update() override;
};

}  // namespace game
