// SmoothFollow2D: the sea plane. It glides after a target across the ground plane (x and z only,
// its height is its own) and is drawn only while the target is far from the centre of the area,
// checked once a second.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace td {
class MeshRenderer;
}

namespace game {

class SmoothFollow2D : public td::GameComponent {
  public:
    td::SceneObject* target = nullptr;
    td::SceneObject* centerObject = nullptr;
    td::MeshRenderer* meshObj = nullptr;  // its own renderer, taken on start
    float smoothTime = 0.3f;
    td::Vec3 velocity{0.0f, 0.0f, 0.0f};  // smoothing state; x and z are used
    static bool& isCollide;               // kept for the scene contract; nothing reads it
    float waterActiveVal = 800.0f;

    static constexpr float kCheckPeriod = 1.0f;

    static void describe(td::ClassBuilder<SmoothFollow2D>& c);

    void on_start() override;
    void update() override;

    // Shows the plane exactly while the target is farther than waterActiveVal from the centre.
    void calculateDistance();

  protected:
    // One frame of following; a derived follower may move differently.
    virtual void transforming();

    td::Transform* thisTransform = nullptr;

  private:
    // The renderers of the plane's parts below its own object, shown and hidden with meshObj so
    // that a model built of parts appears and vanishes whole. Kept by handle: a part destroyed
    // meanwhile is skipped.
    std::vector<td::ComponentHandle> parts_;
};

}  // namespace game
