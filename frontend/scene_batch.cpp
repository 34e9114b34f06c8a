// Gathering the scene into instance batches.
#include "frontend/scene_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/renderers.h"
#include "frontend/shadow.h"

namespace td::frontend {

namespace {

Color mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Rounds each channel to the nearest byte, red in the top one: 0.5 gives 127.5 + 0.5, so 128. The
// clamp keeps a channel above 1 from spilling into its neighbour's bits. This value only serves
// the sort key; the instance itself keeps the unclamped floats.
std::uint32_t pack(Color c) {
    const auto ch = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | ch(c.a);
}

}  // namespace

SceneBatch::SceneBatch(LookCache& looks) : looks_(looks) {
    instances_.reserve(4096);
    effects_.reserve(64);
}

// Effects hold plain pointers into the scene, so this must run before the next gather once the
// scene's objects are replaced. Clearing the flag makes that gather search the new scene.
void SceneBatch::scene_changed() {
    effects_.clear();
    effects_bound_ = false;
}

void SceneBatch::gather(const World& world, const PhysicsWorld* physics, const TerrainRenderer* terrain,
                        const ViewPoint& view, std::uint64_t frame) {
    // The view, physics and frame are stored before the walk because the helpers below read them
    // from members rather than taking them as arguments.
    physics_ = physics;
    terrain_ = terrain;
    view_ = view;
    eye_ = view.eye;
    cam_right_ = view.rotation * Vec3{1, 0, 0};
    cam_up_ = view.rotation * Vec3{0, 1, 0};
    frame_ = frame;
    instances_.clear();
    if (!effects_bound_) bind_effects(world);
    for (const SceneObject* root : world.roots())
        if (root && root->active_in_hierarchy()) gather(*root);
    add_effects();
    if (view_.inside) add_cockpit_panel();
    // Sorting brings equal shade, culling and primitive together in runs that can each be drawn at
    // once. It must follow the last add; the order among equal keys is unspecified.
    std::sort(instances_.begin(), instances_.end(),
              [](const Instance& a, const Instance& b) { return a.key < b.key; });
}

void SceneBatch::add(Shade shade, Primitive p, Color color, const Mat4& model) {
    Instance in;
    // Determinant of the upper 3x3 part. A negative one, as from scale (-1, 1, 1), means the model
    // is mirrored: its triangles wind the other way and culling would remove the faces that should
    // be seen.
    const float det = model.at(0, 0) * (model.at(1, 1) * model.at(2, 2) - model.at(2, 1) * model.at(1, 2)) -
                      model.at(0, 1) * (model.at(1, 0) * model.at(2, 2) - model.at(2, 0) * model.at(1, 2)) +
                      model.at(0, 2) * (model.at(1, 0) * model.at(2, 1) - model.at(2, 0) * model.at(1, 1));
    const bool two_sided = !is_closed(p) || det < 0;
    // Shade sits from bit 44, the culling flag at bit 40, the primitive from bit 32 and the colour
    // in the low 32 bits. Shade therefore decides the order first, and a primitive's value must
    // stay below 256 to keep clear of the flag.
    in.key = static_cast<std::uint64_t>(shade) << 44 | static_cast<std::uint64_t>(!two_sided) << 40 |
             static_cast<std::uint64_t>(p) << 32 | pack(color);
    std::memcpy(in.model, model.m.data(), sizeof in.model);
    in.color[0] = color.r, in.color[1] = color.g, in.color[2] = color.b, in.color[3] = color.a;
    instances_.push_back(in);
}

// Does not test whether o itself is active; both callers do so first. An inactive object therefore
// hides its whole subtree.
void SceneBatch::gather(const SceneObject& o) {
    if (const MeshRenderer* mr = o.get_component<MeshRenderer>(); mr && mr->visible()) add_mesh(o, *mr);
    if (const SpriteRenderer* sr = o.get_component<SpriteRenderer>(); sr && sr->visible()) {
        const Vec3 s = o.transform().lossy_scale();
        billboard(o.transform().position(), Vec2{s.x * 2, s.y * 2}, mul({1, 1, 1, 1}, sr->material_color),
                  Shade::Glow);
    }
    for (const SceneObject* c : o.children())
        if (c && c->active_in_hierarchy()) gather(*c);
}

// Builds the matrix from the camera's axes, so the quad faces the view whatever the object's own
// rotation. The third column stays at unit length, as a quad has no depth to scale.
void SceneBatch::billboard(Vec3 centre, Vec2 size, Color color, Shade shade) {
    Mat4 m;
    const Vec3 r = cam_right_ * size.x, u = cam_up_ * size.y;
    const Vec3 f = cross(cam_right_, cam_up_);
    m.at(0, 0) = r.x, m.at(1, 0) = r.y, m.at(2, 0) = r.z;
    m.at(0, 1) = u.x, m.at(1, 1) = u.y, m.at(2, 1) = u.z;
    m.at(0, 2) = f.x, m.at(1, 2) = f.y, m.at(2, 2) = f.z;
    m.at(0, 3) = centre.x, m.at(1, 3) = centre.y, m.at(2, 3) = centre.z;
    add(shade, Primitive::Quad, color, m);
}

// Billboards and shadows leave before the cockpit test, so being inside never hides them.
void SceneBatch::add_mesh(const SceneObject& o, const MeshRenderer& mr) {
    const MeshLook& look = looks_.mesh(mr.mesh);
    const Color color = mul(look.color, mr.material_color);
    const Transform& t = o.transform();
    const Vec3 pos = t.position();
    const Quat rot = t.rotation();
    const Vec3 scale = t.lossy_scale();
    // The shape's extent: the object's box collider when it has one, else the look's size.
    Vec3 size{look.size, look.size, look.size};
    Vec3 centre{0, 0, 0};
    const BoxCollider* box = o.get_component<BoxCollider>();
    if (box) {
        size = box->size;
        centre = box->center;
    }
    const Vec3 world_size{size.x * scale.x, size.y * scale.y, size.z * scale.z};
    // The box centre is an offset in the object's own axes, so it is scaled first, then rotated,
    // then moved to the object's position.
    const Vec3 world_centre = pos + rot * Vec3{centre.x * scale.x, centre.y * scale.y, centre.z * scale.z};
    if (look.shade == Shade::Billboard)
        return billboard(world_centre, Vec2{world_size.x, world_size.y}, color, Shade::Billboard);
    if (look.shade == Shade::Shadow) return add_shadow(o, look, color, world_size);
    if (view_.inside && hidden_from_cockpit(o, world_centre)) return;
    if (look.primitive == Primitive::Plane || look.primitive == Primitive::Disc) {
        // Flat shapes lie on the bottom of their box (pads stand on the ground), just above it so
        // they never fight the ground for depth.
        const float bottom = world_centre.y - (box ? world_size.y * 0.5f : 0.0f);
        // The bottom is held at height 0 or above: a box centred at 0.5 and 2 high has its bottom
        // at -0.5, and the shape is drawn at 0.03.
        const Vec3 at{world_centre.x, std::max(bottom, 0.0f) + 0.03f, world_centre.z};
        const Vec3 flat_size{world_size.x, 1.0f, world_size.z};
        add(look.shade, look.primitive, color, trs(at, rot, flat_size));
        if (look.markings == Markings::Runway) runway_markings(at, rot, flat_size);
        if (look.markings == Markings::Pad) pad_markings(at, rot, flat_size, color);
        return;
    }
    Vec3 shape = world_size;
    // Capsules and cylinders take half the height as their y scale, so a box 4 high gives 2.
    if (look.primitive == Primitive::Capsule || look.primitive == Primitive::Cylinder) shape.y *= 0.5f;
    add(look.shade, look.primitive, color, trs(world_centre, rot, shape));
}

void SceneBatch::add_shadow(const SceneObject& o, const MeshLook& look, Color color, Vec3 size) {
    const Transform& t = o.transform();
    const SceneObject* caster = o.parent();
    // The blob turns with its caster's heading and lies flat on the surface below it.
    const Vec3 f = (caster ? caster->transform().rotation() : t.rotation()) * Vec3{0, 0, 1};
    // Only the horizontal part of the forward vector counts, so pitch and roll are dropped:
    // forward along +Z gives 0 degrees, along +X gives 90. The factor turns radians into degrees.
    const Quat heading = Quat::angle_axis(std::atan2(f.x, f.z) * 57.29578f, Vec3{0, 1, 0});
    if (!physics_ || !caster) {
        add(Shade::Shadow, look.primitive, {color.r, color.g, color.b, kShadowMaxStrength},
            trs(t.position() + Vec3{0, kShadowLift, 0}, heading, {size.x, 1, size.z}));
        return;
    }
    const auto spot = shadow_below(*physics_, *caster, length(t.local_position()), terrain_);
    if (!spot) return;
    // The heading is applied first, about the upright axis, and the result is then tilted onto the
    // surface normal.
    const Quat lie = Quat::from_to_rotation(Vec3{0, 1, 0}, spot->normal) * heading;
    // The look's alpha is replaced by the strength found for this spot, and the blob's width and
    // length grow or shrink with its spread.
    add(Shade::Shadow, look.primitive, {color.r, color.g, color.b, spot->strength},
        trs(spot->point, lie, {size.x * spot->spread, 1, size.z * spot->spread}));
}

// Hides an object only when it is both near the eye and the viewed object itself or a descendant
// of it. Distant parts of the same craft, and near objects outside it, stay visible.
bool SceneBatch::hidden_from_cockpit(const SceneObject& o, Vec3 centre) const {
    if (length(centre - eye_) >= kCockpitClearance) return false;
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p == view_.inside) return true;
    return false;
}

void SceneBatch::add_cockpit_panel() {
    // In the camera's frame: a dark panel low ahead with three dials, under a glare shield.
    const Quat& q = view_.rotation;
    // Offsets are x to the right, y up and z ahead of the eye, so the panel moves and turns with
    // the camera.
    const auto at = [&](float x, float y, float z) { return eye_ + q * Vec3{x, y, z}; };
    const float half = 0.34f;
    const Color dark{0.15f, 0.15f, 0.17f, 1}, dial{0.86f, 0.88f, 0.9f, 1};
    add(Shade::Lit, Primitive::Box, dark, trs(at(0, -0.33f, 0.62f), q, {half * 2, 0.3f, 0.06f}));
    add(Shade::Lit, Primitive::Box, view_.trim, trs(at(0, -0.17f, 0.58f), q, {half * 2.1f, 0.04f, 0.16f}));
    const Quat face = q * Quat::angle_axis(90, Vec3{1, 0, 0});  // a cylinder's cap towards the eye
    // The dials' centres lie at 0.585 ahead, just nearer than the panel's front at 0.62 - 0.03 =
    // 0.59, so the panel does not cover them.
    for (float x : {-half * 0.55f, 0.0f, half * 0.55f})
        add(Shade::Lit, Primitive::Cylinder, dial, trs(at(x, -0.3f, 0.585f), face, {0.12f, 0.005f, 0.12f}));
}

void SceneBatch::pad_markings(Vec3 at, const Quat& rot, Vec3 size, Color ground) {
    const Color white{0.96f, 0.96f, 0.94f, 1};
    // One layer step, turned with the pad. The border and white disc use one step, the inner disc
    // two and the H three, so overlapping layers do not fight for depth.
    const Vec3 up = rot * Vec3{0, 0.02f, 0};
    // A white border, a white circle with the pad's colour inside it, and an H across the circle.
    const float border = std::max(std::min(size.x, size.z) * 0.03f, 0.3f);
    for (float side : {-1.0f, 1.0f}) {
        add(Shade::Lit, Primitive::Plane, white,
            trs(at + up + rot * Vec3{side * (size.x - border) * 0.5f, 0, 0}, rot, {border, 1, size.z}));
        add(Shade::Lit, Primitive::Plane, white,
            trs(at + up + rot * Vec3{0, 0, side * (size.z - border) * 0.5f}, rot, {size.x, 1, border}));
    }
    const float d = std::min(size.x, size.z) * 0.78f;
    add(Shade::Lit, Primitive::Disc, white, trs(at + up, rot, {d, 1, d}));
    add(Shade::Lit, Primitive::Disc, ground, trs(at + up * 2.0f, rot, {d * 0.86f, 1, d * 0.86f}));
    const float h = d * 0.5f, bar = d * 0.09f;
    for (float side : {-1.0f, 1.0f})
        add(Shade::Lit, Primitive::Plane, white,
            trs(at + up * 3.0f + rot * Vec3{side * h * 0.42f, 0, 0}, rot, {bar, 1, h}));
    // The crossbar is as long as the distance between the uprights' centres, 2 * 0.42 * h, so it
    // ends inside them. All three share a height and colour, so the overlap does not show.
    add(Shade::Lit, Primitive::Plane, white, trs(at + up * 3.0f, rot, {h * 0.84f, 1, bar}));
}

void SceneBatch::runway_markings(Vec3 at, const Quat& rot, Vec3 size) {
    const Color white{0.95f, 0.95f, 0.95f, 1};
    const Vec3 up{0, 0.02f, 0};
    // Edge lines down both sides, touchdown-zone bars in from each end.
    for (float side : {-1.0f, 1.0f})
        add(Shade::Lit, Primitive::Plane, white,
            trs(at + up + rot * Vec3{side * size.x * 0.46f, 0, 0}, rot,
                {std::max(size.x * 0.015f, 0.4f), 1, size.z * 0.97f}));
    // The three pairs stand at 0.36, 0.31 and 0.26 of the length from the middle; the outermost is
    // twice as wide as the others.
    for (float end : {-1.0f, 1.0f})
        for (int pair = 0; pair < 3; ++pair)
            for (float side : {-1.0f, 1.0f})
                add(Shade::Lit, Primitive::Plane, white,
                    trs(at + up + rot * Vec3{side * size.x * 0.2f, 0, end * size.z * (0.36f - 0.05f * pair)},
                        rot, {size.x * (pair == 0 ? 0.12f : 0.06f), 1, size.z * 0.025f}));
    // Centre-line dashes along the runway's length, then threshold bars at both ends.
    const int dashes = std::max(1, static_cast<int>(size.z / 30.0f));
    for (int i = 0; i < dashes; ++i) {
        // Centres each dash in an equal slot of the middle 80 percent. A length of 600 gives 20
        // slots of 24, the first dash at -228; each dash is 12 long, so gaps equal dashes.
        const float z =
            -size.z * 0.4f + size.z * 0.8f * (static_cast<float>(i) + 0.5f) / static_cast<float>(dashes);
        add(Shade::Lit, Primitive::Plane, white,
            trs(at + up + rot * Vec3{0, 0, z}, rot,
                {std::max(size.x * 0.02f, 0.5f), 1, size.z * 0.4f / dashes}));
    }
    for (float end : {-1.0f, 1.0f})
        for (int b = 0; b < 6; ++b) {
            const float x = size.x * (-0.4f + 0.16f * static_cast<float>(b));
            add(Shade::Lit, Primitive::Plane, white,
                trs(at + up + rot * Vec3{x, 0, end * size.z * 0.46f}, rot,
                    {size.x * 0.07f, 1, size.z * 0.04f}));
        }
}

// Unlike gather, this walk enters inactive objects too, so an effect is known before it is first
// switched on. Destroyed objects are skipped with their children.
void SceneBatch::bind_effects(const World& world) {
    effects_.clear();
    walk_.assign(world.roots().begin(), world.roots().end());
    while (!walk_.empty()) {
        const SceneObject* o = walk_.back();
        walk_.pop_back();
        if (!o || o->destroyed()) continue;
        if (o->name() == "Explosion" || o->name() == "Splash")
            effects_.push_back({o, o->name() == "Splash", 0, false});
        for (const SceneObject* c : o->children()) walk_.push_back(c);
    }
    effects_bound_ = true;
}

void SceneBatch::add_effects() {
    for (Effect& e : effects_) {
        const bool active = e.object->active_in_hierarchy();
        // Each switch from inactive to active restarts the animation at zero. An effect already
        // active when bound starts at that frame.
        if (active && !e.was_active) e.since = frame_;
        e.was_active = active;
        if (!active) continue;
        // Seconds since the start, counting 60 logic frames to the second.
        const float t = static_cast<float>(frame_ - e.since) / 60.0f;
        const Vec3 at = e.object->transform().position();
        const int puffs = 9;
        for (int i = 0; i < puffs; ++i) {
            // The golden angle in radians, about 137.5 degrees, which keeps successive puffs from
            // lining up around the centre.
            const float a = static_cast<float>(i) * 2.399963f;
            const float spread = e.splash ? 3.0f + 10.0f * t : 2.0f + 14.0f * t;
            // A splash rises to 3.375 at 0.75 seconds and is back at zero by 1.5, after which the
            // clamp below holds it there. An explosion keeps climbing.
            const float rise = e.splash ? 9.0f * t - 6.0f * t * t : 4.0f * t;
            const Vec3 p{at.x + std::cos(a) * spread * (0.4f + 0.06f * i),
                         at.y + std::max(rise, 0.0f) + 0.3f * i,
                         at.z + std::sin(a) * spread * (0.4f + 0.06f * i)};
            const float size = (e.splash ? 2.0f : 3.0f) + 4.0f * std::min(t, 1.5f);
            const Color c =
                e.splash ? Color{0.85f, 0.93f, 1.0f, 1}
                         : (t < 0.6f ? Color{1.0f, 0.55f - 0.04f * i, 0.1f, 1} : Color{0.3f, 0.3f, 0.3f, 1});
            // After six seconds nothing is drawn, even if the object stays active; it must go
            // inactive and active again to replay.
            if (t < 6.0f)
                add(Shade::Glow, Primitive::Sphere, c, trs(p, Quat::identity(), {size, size, size}));
        }
    }
}

}  // namespace td::frontend
