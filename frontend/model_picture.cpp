// Model pictures: the meshes under an object, seen from a fixed view, as flat canvas shapes.
#include "frontend/model_picture.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/renderers.h"
#include "frontend/looks.h"
#include "frontend/primitives.h"

namespace td::frontend {

namespace {

// The view: from the front right and above, so the nose points right and the top shows a little.
// The model's forward is +z, its right +x, its up +y.
struct View {
    Vec3 right, up, forward;  // screen right, screen up, away from the eye
    Vec3 light;               // towards the light, in model space
};

// Both cross products depend on operand order: swapped, the picture would come out mirrored or
// upside down. forward and right are perpendicular units, so up needs no normalising. With this
// forward, +z gets a positive share of right, which points the nose that way.
View picture_view() {
    View v;
    v.forward = normalized(Vec3{-1.0f, -0.5f, -0.42f});
    v.right = normalized(cross(Vec3{0, 1, 0}, v.forward));
    v.up = cross(v.forward, v.right);
    v.light = normalized(Vec3{0.35f, 1.0f, 0.55f});
    return v;
}

Color shaded(Color c, float light) {
    const float k = std::clamp(light, 0.0f, 1.3f);
    return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), 1.0f};
}

const MeshData& mesh_of(Primitive p) {
    // Built once, at the first call, in enum order, so a primitive's value is its index.
    static const std::vector<MeshData> meshes = [] {
        std::vector<MeshData> all;
        for (int i = 0; i < kPrimitiveCount; ++i) all.push_back(make_primitive(static_cast<Primitive>(i)));
        return all;
    }();
    return meshes[static_cast<std::size_t>(p)];
}

// Where a part sits in its model, and how far its unit shape is stretched (as the 3D view draws it).
struct Part {
    Quat rotation;
    Vec3 centre, size;
};

Part part_of(const SceneObject& root, const SceneObject& o, const MeshLook& look) {
    const Transform& t = o.transform();
    // Undoes the root's turn, so the picture stays the same however the model stands in the world.
    // The conjugate inverts a unit quaternion. Scale is not undone, the root's included.
    const Quat back = conjugate(root.transform().rotation());
    const Vec3 scale = t.lossy_scale();
    Vec3 size{look.size, look.size, look.size};
    Vec3 centre{0, 0, 0};
    if (const BoxCollider* box = o.get_component<BoxCollider>()) {
        size = box->size;
        centre = box->center;
    }
    const Vec3 world_centre =
        t.position() + t.rotation() * Vec3{centre.x * scale.x, centre.y * scale.y, centre.z * scale.z};
    Part p;
    p.rotation = back * t.rotation();
    p.centre = back * (world_centre - root.transform().position());
    p.size = {size.x * scale.x, size.y * scale.y, size.z * scale.z};
    // The ellipse in add_model doubles a capsule's height again: a height of 4 is 2 here and 4
    // there.
    if (look.primitive == Primitive::Capsule || look.primitive == Primitive::Cylinder) p.size.y *= 0.5f;
    return p;
}

}  // namespace

const ModelPicture::Candidate* ModelPicture::shown() const {
    // A lone candidate is returned even when its object is inactive, and that includes a '*' path
    // with one match. With several, the order they were added decides, and none active gives null.
    if (candidates.size() == 1) return &candidates.front();
    for (const Candidate& c : candidates)
        if (c.root && c.root->active_in_hierarchy()) return &c;
    return nullptr;
}

void ModelPictures::prepare(const World& world, const LookCache& looks) {
    const std::uint64_t attached = world.components_attached();
    // A rebuild waits for the attached count to change, or for clear(); moving or recolouring a
    // part keeps the old picture.
    if (attached == components_seen_) return;
    components_seen_ = attached;
    build(world, looks);
}

const ModelPicture* ModelPictures::find(const ImageLook& look) const {
    if (look.model.empty()) return nullptr;
    // The key is the look's address, so the caller must pass the table's own entry; an equal copy
    // finds nothing.
    const auto it = pictures_.find(&look);
    return it == pictures_.end() || it->second.candidates.empty() ? nullptr : &it->second;
}

void ModelPictures::build(const World& world, const LookCache& looks) {
    pictures_.clear();
    for (const ImageLook& look : looks.table().images()) {
        if (look.model.empty()) continue;
        // The entry is made before the path is resolved, so a missing model leaves an empty
        // picture, which find() reports as null.
        ModelPicture& picture = pictures_[&look];
        const std::string_view path = look.model;
        if (path.back() != '*') {
            if (const SceneObject* o = world.find_path(path)) add_model(*o, looks, picture);
            continue;
        }
        // "Parent/Prefix*": the children of Parent whose names start with Prefix.
        const std::size_t slash = path.rfind('/');
        if (slash == std::string_view::npos) continue;
        const std::string_view prefix = path.substr(slash + 1, path.size() - slash - 2);
        const SceneObject* parent = world.find_path(path.substr(0, slash));
        if (!parent) continue;
        for (const SceneObject* c : parent->children())
            if (c && std::string_view(c->name()).starts_with(prefix)) add_model(*c, looks, picture);
    }
}

void ModelPictures::add_model(const SceneObject& root, const LookCache& looks, ModelPicture& picture) {
    static const View view = picture_view();
    const auto project = [](Vec3 p) { return Vec2{dot(p, view.right), dot(p, view.up)}; };
    ModelPicture::Candidate candidate;
    candidate.root = &root;
    // All candidates share one shape vector, so each is kept as an index range; pointers would
    // break as it grows.
    candidate.first = static_cast<std::uint32_t>(picture.shapes.size());

    // Every mesh under the model that shows when the model does (parts switched off stay out).
    walk_.assign(1, &root);
    while (!walk_.empty()) {
        const SceneObject* o = walk_.back();
        walk_.pop_back();
        // active_self is asked, not the whole hierarchy, so an inactive root's parts are still
        // pictured. Children are pushed before the renderer check, so a part without a mesh does
        // not hide those beneath it.
        for (const SceneObject* c : o->children())
            if (c && c->active_self()) walk_.push_back(c);
        const MeshRenderer* mr = o->get_component<MeshRenderer>();
        if (!mr || !mr->enabled()) continue;
        const MeshLook* look = looks.table().mesh(mr->mesh);
        const Primitive primitive = look ? look->primitive : Primitive::Box;
        if (look && (look->shade == Shade::Billboard || look->shade == Shade::Glow)) continue;
        const MeshLook plain;
        const Part part = part_of(root, *o, look ? *look : plain);
        const Color base =
            look ? Color{look->color.r * mr->material_color.r, look->color.g * mr->material_color.g,
                         look->color.b * mr->material_color.b, 1.0f}
                 : mr->material_color;

        if (primitive == Primitive::Sphere || primitive == Primitive::Capsule) {
            // An ellipsoid, seen as an ellipse: the unit ball's image through the part's stretch and
            // turn, flattened onto the screen, is the image of a disc through L (L Lt = B Bt).
            const Vec3 ax = part.rotation * Vec3{part.size.x, 0, 0};
            const Vec3 ay =
                part.rotation * Vec3{0, part.size.y * (primitive == Primitive::Capsule ? 2.0f : 1.0f), 0};
            const Vec3 az = part.rotation * Vec3{0, 0, part.size.z};
            const Vec2 bx = project(ax), by = project(ay), bz = project(az);
            const float s00 = bx.x * bx.x + by.x * by.x + bz.x * bz.x;
            const float s01 = bx.x * bx.y + by.x * by.y + bz.x * bz.y;
            const float s11 = bx.y * bx.y + by.y * by.y + bz.y * bz.y;
            // L is lower triangular, with a above b in its first column and c below zero in its
            // second. The tiny floors keep a above zero for the division and stop rounding from
            // giving a negative root. A sphere of size 2 gives a = c = 2, b = 0: a radius of 1
            // after the halving below.
            const float a = std::sqrt(std::max(s00, 1e-8f));
            const float b = s01 / a;
            const float c = std::sqrt(std::max(s11 - b * b, 1e-8f));
            const Vec2 centre = project(part.centre);
            const float depth = dot(part.centre, view.forward);
            const auto ellipse = [&](float k, Vec2 shift, Color color, float depth_bias) {
                PictureShape s;
                const Vec2 l0{a * 0.5f * k, b * 0.5f * k}, l1{0, c * 0.5f * k};
                const Vec2 m = centre + Vec2{a * shift.x, b * shift.x + c * shift.y};
                s.corner[0] = m - l0 - l1;
                s.corner[1] = m + l0 - l1;
                s.corner[2] = m + l0 + l1;
                s.corner[3] = m - l0 + l1;
                s.color = color;
                s.depth = depth - depth_bias;
                s.round = 0.5f * k * std::min(a, c);
                picture.shapes.push_back(s);
            };
            ellipse(1.0f, {0, 0}, shaded(base, 0.8f), 0.0f);
            // The highlight reaches 0.275 + 0.172 = 0.447 from the centre against the body's 0.5,
            // so it stays inside. Its bias makes it nearer, so the far-first sort puts it over the
            // body.
            ellipse(0.55f, {-0.1f, 0.14f}, shaded(base, 1.15f), 1e-4f);
            continue;
        }
        const MeshData& mesh = mesh_of(primitive);
        const auto at = [&](std::uint32_t i) {
            const float* p = mesh.vertices[i].position;
            return part.centre +
                   part.rotation * Vec3{p[0] * part.size.x, p[1] * part.size.y, p[2] * part.size.z};
        };
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const Vec3 p0 = at(mesh.indices[i]), p1 = at(mesh.indices[i + 1]), p2 = at(mesh.indices[i + 2]);
            Vec3 n = cross(p1 - p0, p2 - p0);
            const float area = length(n);
            // The cross product's length is twice the triangle's area; skipping slivers avoids
            // dividing by zero below.
            if (area < 1e-9f) continue;
            n = n * (1.0f / area);
            // Either winding: the face turned towards the eye is the one seen.
            if (dot(n, view.forward) > 0.0f) n = n * -1.0f;
            PictureShape s;
            s.corner[0] = project(p0);
            s.corner[1] = project(p1);
            s.corner[2] = s.corner[3] = project(p2);
            // Light runs from 0.5 for a face turned away from the light to 1.1 for one squarely
            // facing it.
            s.color = shaded(base, 0.5f + 0.6f * std::max(dot(n, view.light), 0.0f));
            // No face is dropped for facing away; sorting by the depth of each triangle's middle
            // lets nearer ones cover it.
            s.depth = dot((p0 + p1 + p2) * (1.0f / 3.0f), view.forward);
            picture.shapes.push_back(s);
        }
    }
    // Far shapes first, then centre the whole on the origin.
    const auto begin = picture.shapes.begin() + candidate.first;
    // Only this candidate's shapes are sorted, so the ranges of earlier ones stay valid. Equal
    // depths keep their order.
    std::stable_sort(begin, picture.shapes.end(),
                     [](const PictureShape& l, const PictureShape& r) { return l.depth > r.depth; });
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (auto it = begin; it != picture.shapes.end(); ++it)
        for (const Vec2& p : it->corner) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
    candidate.count = static_cast<std::uint32_t>(picture.shapes.size()) - candidate.first;
    if (candidate.count == 0) return;
    // A box from 1 to 5 has its middle at 3, and moves to -2..2 with size 4.
    const Vec2 mid = (lo + hi) * 0.5f;
    for (auto it = begin; it != picture.shapes.end(); ++it)
        for (Vec2& p : it->corner) p = p - mid;
    candidate.size = hi - lo;
    picture.candidates.push_back(candidate);
}

}  // namespace td::frontend
