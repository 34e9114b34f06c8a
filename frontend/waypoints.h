// Showing the way: the places the player flies to (meshes whose look has a target number) as
// markers over the view. A target in view gets a beacon with its distance; the next target out of
// view, behind the camera or under the HUD's top row gets a pointer at the edge of the free part of
// the screen, turned toward it. A plate in the top row counts the checkpoints passed of those the
// mission had. Only the lowest target number shown counts (checkpoints before the landing place).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/rect.h"
#include "engine/math/vec.h"
#include "frontend/canvas_layout.h"
#include "frontend/gl_math.h"

namespace td {
class World;
class SceneObject;
}  // namespace td

namespace td::frontend {

class LookCache;

// Where a target's marker goes, in reference pixels. `projected` is the target in window pixels as
// the view projects it (x, y, and w > 0 in front of the camera), `view` the window in reference
// pixels and `free` the part of it markers may use.
struct MarkerPlace {
    Vec2 at;
    float angle = 0.0f;  // degrees counter-clockwise from +x: where an edge pointer points
    bool in_view = false;
};
MarkerPlace place_marker(Vec2 projected_reference, float w, const Rect& free);

// The part of the reference screen the markers use: the window inset by a margin, below the top row.
Rect free_for_markers(const Rect& view);

class Waypoints {
  public:
    static constexpr std::string_view kBeaconLook = "beacon";
    static constexpr std::string_view kPointerLook = "way_pointer";
    static constexpr std::string_view kPlateLook = "way_plate";
    static constexpr float kTopRow =
        596.0f;  // the reference y where the HUD's top row (and its buttons) begins

    Waypoints();
    // Forget the counts (a new scene).
    void scene_changed() { total_ = 0; }
    // The markers for this frame, in reference pixels, drawn under the canvas.
    void update(const World& world, LookCache& looks, const Mat4& view_proj, Vec3 eye, int width, int height);
    void clear() { items_.clear(); }
    const std::vector<UiItem>& items() const { return items_; }
    int passed() const { return passed_; }
    int total() const { return total_; }

  private:
    struct Target {
        const SceneObject* object;
        int number;
        bool pending;  // not yet flown through
    };
    void text(const Rect& r, int slot, int size, Color color);

    std::vector<UiItem> items_;
    std::vector<Target> targets_;
    std::vector<const SceneObject*> walk_;
    std::array<std::array<char, 24>, 10> texts_{};
    int total_ = 0, passed_ = 0;
};

}  // namespace td::frontend
