// CockpitCam: the clamp runs every frame, so anything widening or narrowing the view is held back.
#include "game/flight/cameras/CockpitCam.h"

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace game {

void CockpitCam::describe(td::ClassBuilder<CockpitCam>& c) {
    c.field("MinFOV", &CockpitCam::MinFOV);
    c.field("MaxFOV", &CockpitCam::MaxFOV);
}

void CockpitCam::on_start() {
    if (auto* camera = get_component<td::Camera>()) camera_ = camera->handle();
}

void CockpitCam::update() {
    if (auto* camera = static_cast<td::Camera*>(world().resolve(camera_)))
        camera->field_of_view = td::clamp(camera->field_of_view, MinFOV, MaxFOV);
}

}  // namespace game
