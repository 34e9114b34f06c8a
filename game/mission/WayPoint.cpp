// WayPoint: heading damping in the physics step, motion and waypoint advance each frame.
#include "game/mission/WayPoint.h"

#include <iostream>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/engine.h"

namespace game {

// The index and the heading are the state the callbacks share: physics_step() eases currentHeading
// towards the offset to the current waypoint, and update() turns that heading into movement and
// advances the index on arrival. Both ask target() first and do nothing when it returns null, so
// neither has an effect until on_start() has set xform. A route that does not loop ends by
// disabling the component.
void WayPoint::describe(td::ClassBuilder<WayPoint>& c) {
    c.field("waypoints", &WayPoint::waypoints);
    c.field("waypointRadius", &WayPoint::waypointRadius);
    c.field("damping", &WayPoint::damping);
    c.field("loop", &WayPoint::loop);
    c.field("speed", &WayPoint::speed);
    c.field("faceHeading", &WayPoint::faceHeading);
    c.field("targetHeading", &WayPoint::targetHeading);
    c.field("currentHeading", &WayPoint::currentHeading);
    c.field("targetwaypoint", &WayPoint::targetwaypoint);
    c.field("useRigidbody", &WayPoint::useRigidbody);
    c.field("rigidmember", &WayPoint::rigidmember);
}

void WayPoint::on_start() {
    xform = &transform();
    currentHeading = xform->forward();
    if (waypoints.empty()) {
        std::cerr << "No waypoints on " << object().name() << '\n';
        set_enabled(false);
    }
    // The index and the rigid body fields are registered as scene fields, but values stored there
    // are replaced here.
    targetwaypoint = 0;
    rigidmember = get_component<td::Rigidbody>();
    useRigidbody = rigidmember != nullptr;
}

const td::SceneObject* WayPoint::target() const {
    // Guards a scene that re-enables the follower without waypoints or edits the index.
    if (!xform || targetwaypoint < 0 || static_cast<std::size_t>(targetwaypoint) >= waypoints.size())
        return nullptr;
    return waypoints[static_cast<std::size_t>(targetwaypoint)];
}

void WayPoint::physics_step() {
    const td::SceneObject* wp = target();
    if (!wp) return;
    targetHeading = wp->transform().position() - xform->position();
    // Deliberately not normalised: the object slows down as it nears a waypoint.
    currentHeading = td::lerp(currentHeading, targetHeading, damping * engine().time().delta_time);
}

void WayPoint::update() {
    const td::SceneObject* wp = target();
    if (!wp) return;
    if (useRigidbody && rigidmember) {
        // Velocity is per second, so only the transform branch multiplies by delta time.
        rigidmember->velocity = currentHeading * speed;
    } else {
        xform->set_position(xform->position() + currentHeading * (engine().time().delta_time * speed));
    }
    if (faceHeading) xform->look_at(xform->position() + currentHeading);

    if (td::distance(xform->position(), wp->transform().position()) > waypointRadius) return;
    ++targetwaypoint;
    if (static_cast<std::size_t>(targetwaypoint) >= waypoints.size()) {
        // Reset even without looping, so that enabling the component again starts from the first
        // waypoint.
        targetwaypoint = 0;
        if (!loop) set_enabled(false);
    }
}

}  // namespace game
