// SmoothFollow2D: visibility changes on a one-second repeating call, so the plane may appear or
// vanish up to a second after the target crosses the distance.
#include "game/ambient/SmoothFollow2D.h"

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/scalar.h"
#include "engine/render/renderers.h"
#include "engine/runtime/engine.h"
#include "game/core/shared_state.h"

namespace game {

bool& SmoothFollow2D::isCollide = shared().ambient.isCollide;

void SmoothFollow2D::describe(td::ClassBuilder<SmoothFollow2D>& c) {
    c.field("target", &SmoothFollow2D::target);
    c.field("centerObject", &SmoothFollow2D::centerObject);
    c.field("meshObj", &SmoothFollow2D::meshObj);
    c.field("smoothTime", &SmoothFollow2D::smoothTime);
    c.field("velocity", &SmoothFollow2D::velocity);
    c.static_field("isCollide", &SmoothFollow2D::isCollide);
    c.field("waterActiveVal", &SmoothFollow2D::waterActiveVal);
    c.op<&SmoothFollow2D::calculateDistance>("calculateDistance");
}

void SmoothFollow2D::on_start() {
    thisTransform = &transform();
    // Replaces whatever the scene put in meshObj; the checks before its use allow for an object
    // without a renderer.
    meshObj = object().get_component<td::MeshRenderer>();
    std::vector<td::MeshRenderer*> parts;
    object().get_components_in_children(parts, true);
    for (td::MeshRenderer* part : parts)
        if (part != meshObj) parts_.push_back(part->handle());
    // The first check comes a full period after the start, so until then the renderers stay as the
    // scene set them.
    invoke_repeating("calculateDistance", kCheckPeriod, kCheckPeriod);
}

void SmoothFollow2D::update() {
    transforming();
}

void SmoothFollow2D::transforming() {
    if (!target || !thisTransform) return;
    const float dt = engine().time().delta_time;
    const td::Vec3 goal = target->transform().position();
    td::Vec3 p = thisTransform->position();
    // smooth_damp keeps its speed in velocity between frames, one component per axis, so clearing
    // it midway would make the glide jerk. Infinity means no speed limit, and p.y goes back as it
    // was read.
    p.x = td::smooth_damp(p.x, goal.x, velocity.x, smoothTime, td::kInfinity, dt);
    p.z = td::smooth_damp(p.z, goal.z, velocity.z, smoothTime, td::kInfinity, dt);
    thisTransform->set_position(p);
}

void SmoothFollow2D::calculateDistance() {
    if (!target || !centerObject) return;
    // Height counts too, and the target is measured, not the plane. With the limit at 800, a
    // target 500 across and 700 up from the centre is about 860 away, so the plane shows; at
    // exactly 800 it is hidden.
    const bool far =
        distance(target->transform().position(), centerObject->transform().position()) > waterActiveVal;
    if (meshObj) meshObj->set_enabled(far);
    for (td::ComponentHandle h : parts_)
        if (td::GameComponent* part = world().resolve(h)) part->set_enabled(far);
}

}  // namespace game
