// Target markers and the checkpoint count.
#include "frontend/waypoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/renderers.h"
#include "frontend/looks.h"

namespace td::frontend {

namespace {
// Builds the frame's target markers and checkpoint count as a list of UI items. An update walks
// the scene for meshes whose look has a target number, counts those numbered 1, and picks the
// lowest number still pending and active. Targets with that number are projected to reference
// pixels and placed, as a beacon in view or as a single pointer at the edge. The item, target and
// walk lists are members that are refilled on each update, and the label texts live in a fixed set
// of buffers.
constexpr float kMargin = 44.0f;
constexpr float kPi = 3.14159265358979f;
}  // namespace

// Reference y grows upward, so the top row is a ceiling: a view from y = 0 to above 596 leaves 44
// to 552. The floor of 1 keeps the size positive in a very small view.
Rect free_for_markers(const Rect& view) {
    const float top = std::min(view.max().y, Waypoints::kTopRow) - kMargin;
    const float bottom = view.y + kMargin;
    return {view.x + kMargin, bottom, std::max(view.width - kMargin * 2, 1.0f), std::max(top - bottom, 1.0f)};
}

// A point in front of the camera but outside the free part is treated as out of view, even if it
// is still on the screen.
MarkerPlace place_marker(Vec2 p, float w, const Rect& free) {
    MarkerPlace m;
    if (w > 0.0f && free.contains(p)) {
        m.at = p;
        m.in_view = true;
        return m;
    }
    const Vec2 c = free.center();
    Vec2 d{p.x - c.x, p.y - c.y};
    // Behind the camera the projection comes out mirrored through the centre.
    if (w <= 0.0f) d = {-d.x, -d.y};
    if (std::fabs(d.x) < 1e-4f && std::fabs(d.y) < 1e-4f) d = {0.0f, -1.0f};  // straight behind: point down
    const float hw = free.width * 0.5f, hh = free.height * 0.5f;
    // Scales d until it meets the nearer edge: with hw = 400, hh = 200 and d = (800, 100), t is
    // min(0.5, 2) = 0.5 and the marker sits at (400, 50) from the centre. The huge value takes an
    // axis with almost no movement out of the choice.
    const float t = std::min(std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f,
                             std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f);
    m.at = {c.x + d.x * t, c.y + d.y * t};
    m.angle = std::atan2(d.y, d.x) * 180.0f / kPi;
    return m;
}

// Clearing a vector keeps its capacity, so frames within these sizes do not allocate for the
// lists.
Waypoints::Waypoints() {
    items_.reserve(32);
    targets_.reserve(64);
    walk_.reserve(1024);
}

// The slot's buffer must be filled before this call, because the text's length is taken from it
// here.
void Waypoints::text(const Rect& r, int slot, int size, Color color) {
    UiItem t;
    t.kind = UiKind::Text;
    t.rect = r;
    t.name = texts_[static_cast<std::size_t>(slot)].data();
    t.font_size = size;
    t.color = color;
    items_.push_back(t);
}

void Waypoints::update(const World& world, LookCache& looks, const Mat4& vp, Vec3 eye, int width,
                       int height) {
    items_.clear();
    targets_.clear();
    // Every target in the scene, shown or not: a checkpoint not yet revealed still counts.
    walk_.assign(world.roots().begin(), world.roots().end());
    int lowest = 0;
    while (!walk_.empty()) {
        // A null or destroyed object is skipped together with its children.
        const SceneObject* o = walk_.back();
        walk_.pop_back();
        if (!o || o->destroyed()) continue;
        if (const MeshRenderer* m = o->get_component<MeshRenderer>()) {
            const int number = looks.mesh(m->mesh).target;
            if (number > 0) {
                // An enabled box collider means the target is still to be flown through, a
                // disabled one that it is passed. A target without a collider stays pending.
                const BoxCollider* trigger = o->get_component<BoxCollider>();
                targets_.push_back({o, number, !trigger || trigger->enabled()});
            }
        }
        const auto& ch = o->children();
        // Children go on in reverse so that the first child comes off the stack first; this order
        // decides which target counts as the next one.
        walk_.insert(walk_.end(), ch.rbegin(), ch.rend());
    }
    int checkpoints = 0, pending = 0;
    for (const Target& t : targets_) {
        if (t.number != 1) continue;
        ++checkpoints;
        pending += t.pending ? 1 : 0;
    }
    // The total only grows until scene_changed, so a checkpoint that has left the scene counts as
    // passed: 5 seen and 2 pending gives 3.
    total_ = std::max(total_, checkpoints);
    passed_ = total_ - pending;
    // Inactive targets are left out here though they were counted above; lowest stays 0 when there
    // is nothing to show.
    for (const Target& t : targets_)
        if (t.pending && t.object->active_in_hierarchy() && (lowest == 0 || t.number < lowest))
            lowest = t.number;

    const CanvasScaler sc = CanvasScaler::fit(width, height);
    const Vec2 v0 = sc.to_reference({0, 0});
    const Vec2 v1 = sc.to_reference({static_cast<float>(width), static_cast<float>(height)});
    const Rect free = free_for_markers({v0.x, v0.y, v1.x - v0.x, v1.y - v0.y});
    const Color label{1.0f, 0.95f, 0.75f, 1.0f};
    int slot = 0;
    bool next = true;  // the first target still to fly to gets the pointer when out of view
    for (const Target& t : targets_) {
        if (lowest == 0 || t.number != lowest || !t.pending || !t.object->active_in_hierarchy()) continue;
        const bool first = next;
        next = false;
        // The last buffer is kept for the checkpoint count, which leaves nine of the ten for
        // targets.
        if (slot >= static_cast<int>(texts_.size()) - 1) break;
        const Vec3 p = t.object->transform().position();
        // Clip-space x, y and w; the depth row is not needed for placing a marker.
        const float cx = vp.at(0, 0) * p.x + vp.at(0, 1) * p.y + vp.at(0, 2) * p.z + vp.at(0, 3);
        const float cy = vp.at(1, 0) * p.x + vp.at(1, 1) * p.y + vp.at(1, 2) * p.z + vp.at(1, 3);
        const float cw = vp.at(3, 0) * p.x + vp.at(3, 1) * p.y + vp.at(3, 2) * p.z + vp.at(3, 3);
        const float iw = std::fabs(cw) > 1e-5f ? 1.0f / std::fabs(cw) : 1e5f;
        const Vec2 window{(cx * iw * 0.5f + 0.5f) * static_cast<float>(width),
                          (cy * iw * 0.5f + 0.5f) * static_cast<float>(height)};
        const MarkerPlace at = place_marker(sc.to_reference(window), cw, free);
        const float distance = length(p - eye);
        std::snprintf(texts_[static_cast<std::size_t>(slot)].data(), texts_[0].size(), "%d m",
                      static_cast<int>(std::lround(distance)));
        if (at.in_view) {
            // Nearer is bigger, within what stays readable.
            const float size = std::clamp(5200.0f / std::max(distance, 1.0f), 44.0f, 120.0f);
            // At a distance of 104 the beacon is 50 wide; it stops growing below about 43 and
            // stops shrinking beyond about 118.
            UiItem b;
            b.kind = UiKind::Image;
            b.name = kBeaconLook;
            b.value = 1.0f;
            b.rect = {at.at.x - size * 0.5f, at.at.y - size * 0.5f, size, size};
            items_.push_back(b);
            // The label is 24 high and starts 26 under the beacon's lower edge, which leaves a gap
            // of 2.
            text({at.at.x - 60, at.at.y - size * 0.5f - 26, 120, 24}, slot, 18, label);
        } else if (first) {
            UiItem a;
            a.kind = UiKind::Image;
            a.name = kPointerLook;
            a.value = 1.0f;
            a.angle = at.angle;
            a.rect = {at.at.x - 26, at.at.y - 26, 52, 52};
            items_.push_back(a);
            // The distance on the inside of the pointer.
            const float rad = at.angle * kPi / 180.0f;
            // The 50 and 12 are half the label's size and centre it: at angle 0 its centre lies 58
            // to the left of the pointer's.
            text({at.at.x - std::cos(rad) * 58 - 50, at.at.y - std::sin(rad) * 44 - 12, 100, 24}, slot, 18,
                 label);
        }
        ++slot;
    }
    if (total_ > 0) {
        auto& count = texts_.back();
        std::snprintf(count.data(), count.size(), "%d/%d", std::min(passed_, total_), total_);
        UiItem plate;
        plate.kind = UiKind::Image;
        plate.name = kPlateLook;
        plate.value = 1.0f;
        plate.rect = {928, 644, 78, 56};  // between the instruments and the pause button
        plate.hosts_text = true;
        // Taken before the push, so it is the plate's own index; the count's text names the plate
        // as its host by it.
        const int host = static_cast<int>(items_.size());
        items_.push_back(plate);
        UiItem t;
        t.kind = UiKind::Text;
        t.rect = plate.rect;
        t.name = count.data();
        t.font_size = 24;
        t.host = host;
        items_.push_back(t);
    }
}

}  // namespace td::frontend
