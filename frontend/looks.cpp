// Reading the look table, and the per-frame memory of which name resolved to which look.
#include "frontend/looks.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/renderers.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/image.h"

namespace td::frontend {

namespace {

using nlohmann::json;

// Names one entry in messages: "content/looks.json: images[12] (\"fuel_3\")".
struct Where {
    // A reference, so a Where must not outlive the label it was made with.
    const std::string& file;
    const char* list;
    std::size_t index;
    // Empty until the entry's name has been checked; messages before that give only the list and
    // index.
    std::string name;

    // Being noreturn lets the readers below call it as a guard and go on as if the value were
    // good, and lets choice end without a return.
    [[noreturn]] void fail(const std::string& what) const {
        std::string at = file + ": " + list + "[" + std::to_string(index) + "]";
        if (!name.empty()) at += " (\"" + name + "\")";
        throw LookError(at + ": " + what);
    }
};

float number(const json& v, const Where& at, const char* field, float lo, float hi) {
    if (!v.is_number()) at.fail(std::string(field) + ": expected a number");
    const double d = v.get<double>();
    // Compared as a double before narrowing, so a value such as 1.00000001 cannot round to 1 and
    // slip through.
    if (!std::isfinite(d) || d < lo || d > hi)
        at.fail(std::string(field) + ": " + v.dump() + " is outside " + json(lo).dump() + " to " +
                json(hi).dump());
    return static_cast<float>(d);
}

Color color(const json& v, const Where& at, const char* field) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
        at.fail(std::string(field) + ": expected 3 or 4 channels in [0, 1]");
    // Three channels mean an opaque colour.
    const float a = v.size() == 4 ? number(v[3], at, field, 0, 1) : 1.0f;
    return {number(v[0], at, field, 0, 1), number(v[1], at, field, 0, 1), number(v[2], at, field, 0, 1), a};
}

bool flag(const json& v, const Where& at, const char* field) {
    if (!v.is_boolean()) at.fail(std::string(field) + ": expected true or false");
    return v.get<bool>();
}

std::string text(const json& v, const Where& at, const char* field) {
    if (!v.is_string()) at.fail(std::string(field) + ": expected text");
    return v.get<std::string>();
}

template <class E, std::size_t N>
E choice(const json& v, const Where& at, const char* field, const std::pair<const char*, E> (&options)[N]) {
    // Collects the accepted names while searching, for the message if nothing matches. A value
    // that is not a string matches none and ends in the same message.
    std::string all;
    for (const auto& [name, value] : options) {
        if (v.is_string() && v.get<std::string>() == name) return value;
        all += all.empty() ? name : std::string(", ") + name;
    }
    at.fail(std::string(field) + ": expected one of " + all);
}

// These tables are the only link between the words in a look file and the enum values: a new
// enumerator cannot be named in a file until it has a row here. Row order matters only for the
// list in the error message.
constexpr std::pair<const char*, Primitive> kPrimitives[] = {
    {"box", Primitive::Box},           {"sphere", Primitive::Sphere}, {"capsule", Primitive::Capsule},
    {"cylinder", Primitive::Cylinder}, {"plane", Primitive::Plane},   {"ring", Primitive::Ring},
    {"disc", Primitive::Disc},         {"quad", Primitive::Quad},     {"bird", Primitive::Bird},
    {"wing", Primitive::Wing},         {"fin", Primitive::Fin},       {"fuselage", Primitive::Fuselage},
    {"mound", Primitive::Mound},       {"cone", Primitive::Cone},     {"prism", Primitive::Prism}};
constexpr std::pair<const char*, Shade> kShades[] = {{"lit", Shade::Lit},
                                                     {"water", Shade::Water},
                                                     {"billboard", Shade::Billboard},
                                                     {"glow", Shade::Glow},
                                                     {"shadow", Shade::Shadow}};
constexpr std::pair<const char*, Markings> kMarkings[] = {
    {"none", Markings::None}, {"runway", Markings::Runway}, {"pad", Markings::Pad}};

MeshLook read_mesh(const json& e, const Where& at) {
    MeshLook look;
    look.name = at.name;
    // Walks the fields present, so an absent one keeps the default from MeshLook, and a misspelled
    // one is reported instead of being ignored.
    for (const auto& [key, v] : e.items()) {
        if (key == "name") continue;
        if (key == "primitive")
            look.primitive = choice(v, at, "primitive", kPrimitives);
        else if (key == "shade")
            look.shade = choice(v, at, "shade", kShades);
        else if (key == "color")
            look.color = color(v, at, "color");
        else if (key == "size")
            look.size = number(v, at, "size", 0.001f, 100000.0f);
        else if (key == "markings")
            look.markings = choice(v, at, "markings", kMarkings);
        else if (key == "target")
            look.target = static_cast<int>(number(v, at, "target", 1, 100));
        else
            at.fail("unknown field \"" + key + "\"");
    }
    return look;
}

ImageLook read_image(const json& e, const Where& at) {
    ImageLook look;
    look.name = at.name;
    // Settled before the loop, so the order of the fields does not matter. Only an entry with art
    // and no color loses its shape; one with both draws the two.
    look.shape = !e.contains("art") || e.contains("color");
    for (const auto& [key, v] : e.items()) {
        if (key == "name") continue;
        if (key == "color") {
            look.color = color(v, at, "color");
        } else if (key == "radius") {
            look.radius = number(v, at, "radius", 0, 0.5f);
        } else if (key == "corner") {
            look.corner = number(v, at, "corner", 0, 1000);
        } else if (key == "model") {
            look.model = text(v, at, "model");
            if (look.model.empty() || look.model == "*") at.fail("model: expected an object's path");
        } else if (key == "model_box") {
            if (!v.is_array() || v.size() != 4)
                at.fail("model_box: expected left, bottom, right and top as parts of the rectangle");
            const float l = number(v[0], at, "model_box", 0, 1), b = number(v[1], at, "model_box", 0, 1);
            // The left and bottom edges serve as lower limits for the right and top, so the box
            // cannot have a negative size. Edges 0.1, 0.2, 0.9, 0.8 are stored as position 0.1,
            // 0.2 and size 0.8, 0.6.
            const float r = number(v[2], at, "model_box", l, 1), t = number(v[3], at, "model_box", b, 1);
            look.model_box = {l, b, r - l, t - b};
        } else if (key == "icon") {
            look.icon = text(v, at, "icon");
        } else if (key == "title") {
            look.title = flag(v, at, "title");
        } else if (key == "thickness") {
            look.thickness = number(v, at, "thickness", 0.001f, 1);
        } else if (key == "fill") {
            look.fill = number(v, at, "fill", 0, 1);
        } else if (key == "track") {
            look.track = color(v, at, "track");
            // A separate flag, because a fully transparent track colour is also the default and
            // could not show that the field was given.
            look.has_track = true;
        } else if (key == "art") {
            look.art = text(v, at, "art");
            // Two dots are refused anywhere in the text, so a name like a..b.png fails as well as
            // ../b.png.
            if (look.art.empty() || std::filesystem::path(look.art).is_absolute() ||
                look.art.find("..") != std::string::npos)
                at.fail("art: expected a file name under the look file's folder");
        } else if (key == "art_color") {
            look.art_color = color(v, at, "art_color");
        } else if (key == "art_scale") {
            look.art_scale = number(v, at, "art_scale", 0.05f, 1);
        } else {
            at.fail("unknown field \"" + key + "\"");
        }
    }
    return look;
}

}  // namespace

LookTable LookTable::load(const std::filesystem::path& file) {
    try {
        LookTable table = from_json(read_json_file(file, file.string()), file.string());
        // from_json knows only a label, so the folder that art paths start from is filled in here;
        // a table made from text keeps it empty.
        table.folder_ = file.parent_path();
        return table;
    } catch (const SceneError& e) {
        // Reader errors are turned into LookError, so callers need to catch one type. A LookError
        // from from_json is not a SceneError and passes through unchanged.
        throw LookError(e.what());
    }
}

LookTable LookTable::from_json_text(std::string_view source, const std::string& label) {
    try {
        return from_json(parse_json_text(source, label), label);
    } catch (const SceneError& e) {
        throw LookError(e.what());
    }
}

LookTable LookTable::from_json(const nlohmann::json& doc, const std::string& label) {
    if (!doc.is_object())
        throw LookError(label + ": expected an object with \"meshes\" and \"images\" lists");
    // Either list may be missing, so without this check a misspelled "mesh" would quietly give a
    // table with no meshes.
    for (const auto& [key, v] : doc.items())
        if (key != "meshes" && key != "images")
            throw LookError(label + ": unknown list \"" + key +
                            "\" (a look table has \"meshes\" and \"images\")");
    LookTable table;
    // One reader for both lists: looks, index and read_one change together, and the checks on
    // names and duplicates stay the same.
    const auto read = [&](const char* list, auto& looks, Index& index, auto&& read_one) {
        const auto it = doc.find(list);
        if (it == doc.end()) return;
        if (!it->is_array()) throw LookError(label + ": \"" + list + "\" is not a list");
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& e = (*it)[i];
            Where at{label, list, i, {}};
            if (!e.is_object()) at.fail("expected an object");
            const auto name = e.find("name");
            if (name == e.end() || !name->is_string() || name->get<std::string>().empty())
                at.fail("needs a \"name\"");
            at.name = name->get<std::string>();
            // The index stored is the place the push_back below will fill, so the two must stay
            // paired. Every earlier entry was either pushed or threw, so this number also equals
            // the entry's position in the file, which the duplicate message relies on.
            const auto [where, fresh] = index.emplace(at.name, static_cast<std::uint32_t>(looks.size()));
            if (!fresh)
                at.fail("the name is already used by " + std::string(list) + "[" +
                        std::to_string(where->second) + "]");
            looks.push_back(read_one(e, at));
        }
    };
    read("meshes", table.meshes_, table.mesh_index_, read_mesh);
    read("images", table.images_, table.image_index_, read_image);
    return table;
}

const MeshLook* LookTable::mesh(std::string_view name) const {
    // NameHash and equal_to<> are transparent, so the search takes the string_view without
    // building a string.
    const auto it = mesh_index_.find(name);
    // Points into the table's vector, so it lasts only as long as the table does.
    return it == mesh_index_.end() ? nullptr : &meshes_[it->second];
}

const ImageLook* LookTable::image(std::string_view name) const {
    const auto it = image_index_.find(name);
    return it == image_index_.end() ? nullptr : &images_[it->second];
}

// table_ is declared before art_ and so is built first; the art is loaded from the member, since
// the parameter has been moved from by then.
LookCache::LookCache(LookTable table) : table_(std::move(table)), art_(ArtAtlas::load(table_)) {}

template <class Look, class Find>
const Look& LookCache::remembered(std::unordered_map<const char*, Seen<Look>>& seen, std::string_view name,
                                  Find&& find) {
    // The key is the address of the text, not the text itself. The same name stored in two places
    // gets two entries, both leading to the same look.
    Seen<Look>& s = seen[name.data()];
    // The address may now hold another name, so the text is compared too. The null check is needed
    // for a new entry asked for an empty name, which would equal the empty s.name and return
    // through a null pointer.
    if (!s.look || s.name != name) {
        s.name.assign(name);
        // Keeps a pointer to what find returns, so find must give a reference to something
        // lasting: a table entry, the static box or a node of made_up_.
        s.look = &find(name);
    }
    return *s.look;
}

const MeshLook& LookCache::mesh(std::string_view name) {
    static const MeshLook kPlainBox{};  // a white lit box of size 1
    // The return type is spelled out because a lambda would otherwise return a copy, and
    // remembered would keep the address of a temporary.
    return remembered(meshes_, name, [&](std::string_view n) -> const MeshLook& {
        const MeshLook* look = table_.mesh(n);
        return look ? *look : kPlainBox;
    });
}

const ImageLook& LookCache::image(std::string_view name) {
    return remembered(images_, name, [&](std::string_view n) -> const ImageLook& {
        if (const ImageLook* look = table_.image(n)) return *look;
        // clear() leaves made_up_ alone, so each unknown name has its look made once and then
        // reused.
        const auto [it, fresh] = made_up_.try_emplace(std::string(n));
        if (fresh) {
            // A translucent tile whose hue comes from the name, so different unknown images differ.
            std::uint32_t h = 2166136261u;
            // Unsigned arithmetic wraps, so a name gives the same colour in every run and build,
            // which std::hash does not promise.
            for (char c : n) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
            const float hue = static_cast<float>(h % 360u) / 60.0f;
            // x rises and falls between 0 and 1 as the hue crosses each pair of sectors. For h %
            // 360 = 90 the hue is 1.5, x is 0.5, the sector is 1 and mid is 0.525, giving (0.525,
            // 0.75, 0.3), a yellowish green.
            const float x = 1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f);
            const int sector = static_cast<int>(hue) % 6;
            const float hi = 0.75f, lo = 0.3f, mid = lo + (hi - lo) * x;
            const float rgb[6][3] = {{hi, mid, lo}, {mid, hi, lo}, {lo, hi, mid},
                                     {lo, mid, hi}, {mid, lo, hi}, {hi, lo, mid}};
            ImageLook& look = it->second;
            look.name = it->first;
            look.color = {rgb[sector][0], rgb[sector][1], rgb[sector][2], 0.8f};
            look.radius = 0.2f;
        }
        return it->second;
    });
}

void LookCache::prepare(const World& world) {
    const std::uint64_t attached = world.components_attached();
    if (attached == components_seen_) return;
    // Clear before storing the count: clear() resets it to 0, and in the other order the whole
    // world would be walked again each frame. Clearing also drops entries keyed by addresses that
    // may no longer hold names.
    clear();
    components_seen_ = attached;
    // An explicit stack in a member, so its capacity is kept from one walk to the next and deep
    // trees need no recursion.
    walk_.assign(world.roots().begin(), world.roots().end());
    while (!walk_.empty()) {
        const SceneObject* o = walk_.back();
        walk_.pop_back();
        if (!o) continue;
        // Called only to fill the cache. The entry is keyed by where this component stores its
        // name, so drawing finds it when it passes the same stored text.
        if (const MeshRenderer* m = o->get_component<MeshRenderer>()) mesh(m->mesh);
        if (const td::Image* i = o->get_component<td::Image>()) image(i->texture);
        walk_.insert(walk_.end(), o->children().begin(), o->children().end());
    }
}

void LookCache::clear() {
    meshes_.clear();
    images_.clear();
    // Makes the next prepare() walk the world again, unless that world's count is itself 0.
    components_seen_ = 0;
}

}  // namespace td::frontend
