// The 3D view's batches: every visible MeshRenderer as the primitive its look names, in its look's
// colour times its material colour, sized by the object's box collider when it has one (else its
// look's size) and its scale; sprites and checkpoint frames as camera-facing billboards; runway and
// helipad paint; shadows on what lies below their casters (shadow.h); and the crash and splash
// bursts from the aircraft's effect objects while they are active. Instances are sorted by
// shading, culling, primitive and colour, so each group is one instanced draw.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec.h"
#include "frontend/gl_math.h"
#include "frontend/looks.h"

namespace td {
class PhysicsWorld;
class TerrainRenderer;
class World;
class SceneObject;
class MeshRenderer;
}  // namespace td

namespace td::frontend {

struct Instance {
    // Shade, closed, primitive, colour: the batch it joins. Flat shapes sort before closed ones:
    // they lie on top of other things, so drawn first they hide what is below them from the
    // depth test before it is shaded.
    std::uint64_t key;
    float model[16];
    float color[4];

    Primitive primitive() const { return static_cast<Primitive>((key >> 32) & 0xFF); }
    // Flat shapes, and closed ones turned inside out by a mirroring scale, are drawn without culling.
    bool two_sided() const { return ((key >> 40) & 1) == 0; }
    Shade shade() const { return static_cast<Shade>((key >> 44) & 0xFF); }
};

// Where the scene is seen from. From a cockpit (`inside` is the aircraft the camera sits in), the
// aircraft's own parts next to the eye (canopy, cabin glass, windscreen) are left out and an
// instrument panel in the aircraft's `trim` colour is drawn before the eye.
struct ViewPoint {
    Vec3 eye{0, 0, 0};
    Quat rotation = Quat::identity();
    const SceneObject* inside = nullptr;
    Color trim = Color::white();
};

class SceneBatch {
  public:
    // Parts of the aircraft a cockpit camera sits in whose centres lie nearer the eye than this are
    // not drawn from the cockpit.
    static constexpr float kCockpitClearance = 0.9f;

    explicit SceneBatch(LookCache& looks);

    // Forget objects remembered from the last scene.
    void scene_changed();
    // Gathers the world as seen from a camera at `eye` with these right and up directions. `frame`
    // counts frames of game logic, for effect animation.
    // Shadows are placed by ray queries on `physics`; without it they lie where their objects are.
    // The drawn terrain's relief (may be null) takes shadows where it is higher than the colliders.
    void gather(const World& world, const PhysicsWorld* physics, const TerrainRenderer* terrain,
                const ViewPoint& view, std::uint64_t frame);
    const std::vector<Instance>& instances() const { return instances_; }

  private:
    struct Effect {
        const SceneObject* object;
        bool splash;
        std::uint64_t since;
        bool was_active;
    };

    void add(Shade shade, Primitive p, Color color, const Mat4& model);
    void gather(const SceneObject& o);
    void billboard(Vec3 centre, Vec2 size, Color color, Shade shade);
    void add_mesh(const SceneObject& o, const MeshRenderer& mr);
    void add_shadow(const SceneObject& o, const MeshLook& look, Color color, Vec3 size);
    void add_cockpit_panel();
    bool hidden_from_cockpit(const SceneObject& o, Vec3 centre) const;
    void runway_markings(Vec3 at, const Quat& rot, Vec3 size);
    void pad_markings(Vec3 at, const Quat& rot, Vec3 size, Color ground);
    void bind_effects(const World& world);
    void add_effects();

    LookCache& looks_;
    const PhysicsWorld* physics_ = nullptr;
    const TerrainRenderer* terrain_ = nullptr;
    std::vector<Instance> instances_;
    std::vector<Effect> effects_;
    std::vector<const SceneObject*> walk_;
    bool effects_bound_ = false;
    ViewPoint view_;
    Vec3 eye_{0, 0, 0};
    Vec3 cam_right_{1, 0, 0}, cam_up_{0, 1, 0};
    std::uint64_t frame_ = 0;
};

}  // namespace td::frontend
