// Camera: the view the scene is seen through. "The main camera" is the first enabled Camera, in
// scene order, on an active object tagged "MainCamera".
#pragma once

#include "engine/core/component.h"

namespace td {

class Camera : public GameComponent {
  public:
    static constexpr const char* kMainTag = "MainCamera";

    float field_of_view = 60.0f;  // vertical, degrees
    float near_clip = 0.3f;
    float far_clip = 1000.0f;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("field_of_view", &Camera::field_of_view);
        c.field("near_clip", &Camera::near_clip);
        c.field("far_clip", &Camera::far_clip);
    }

    // Walks the scene, so callers keep the result rather than asking every frame. Null when none.
    static Camera* main(const World& world);
};

}  // namespace td
