// The scene file reader. Pass one creates every object and component and sets plain field
// values; reference values are only checked for shape and kept. Pass two, once everything
// exists, resolves the references in the scope of the file each was written in.
#include "engine/scene/scene_file.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/field_value.h"
#include "engine/storage/file_text.h"

namespace td {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Keys = std::vector<std::string_view>;

// In a plain object "components" is a list of new components. Includes and overrides use the same
// key for edits by class name, which is why they also have "add_components" and a plain object
// does not.
const Keys kObjectKeys = {"name",       "tag",      "layer", "active",
                          "position",   "rotation", "scale", "keep_across_scenes",
                          "components", "children"};
const Keys kIncludeKeys = {"prefab",    "name",       "tag",
                           "layer",     "active",     "position",
                           "rotation",  "scale",      "keep_across_scenes",
                           "overrides", "components", "add_components",
                           "children"};
// An override has no "name", "keep_across_scenes" or "overrides" key, so it cannot rename its
// target, and apply_props is not asked to keep an inner object across scenes.
const Keys kOverrideKeys = {"active", "tag",        "layer",          "position", "rotation",
                            "scale",  "components", "add_components", "children"};
const Keys kComponentKeys = {"class", "enabled", "fields"};
// The error text in apply_props spells the range out as 0 to 31, so a change here needs a change
// there too.
constexpr int kLayerCount = 32;

// Turns a read failure into a SceneError, the one type that scene_from_file and current catch.
std::string read_file_text(const fs::path& file, const std::string& label) {
    try {
        return read_regular_file(file, label, kMaxContentFileBytes);
    } catch (const FileReadError& e) {
        throw SceneError(e.what());
    }
}

// A name from a file that becomes a path under one of the content folders: relative, without ".."
// components (so it cannot leave the folder) and without NUL (which would cut the path short).
bool stays_inside(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return false;
    const fs::path p{std::string(name)};
    // The second test matters on Windows, where a path such as "C:door" or "\door" has a root but
    // does not count as absolute.
    if (p.is_absolute() || p.has_root_path()) return false;
    // Compares whole path parts, so "a..b" passes while "a/../b" is refused even though it would
    // end up inside the folder.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// Scene and prefab files are read on every build, but parsing them was most of a scene load. The
// parsed document is kept per path together with the text it came from, and reused only while the
// file still holds exactly that text, so an edited file is always parsed (and reported) afresh.
std::shared_ptr<const json> read_json_file_cached(const fs::path& file, const std::string& label) {
    struct Entry {
        std::string text;
        std::shared_ptr<const json> doc;
    };
    // The lock covers the map but not reading or parsing. Two threads that miss together both
    // parse, and the later insert replaces the earlier one; each caller's shared_ptr keeps its own
    // document alive.
    static std::mutex mutex;
    static std::map<std::string, Entry> cache;
    std::string text = read_file_text(file, label);
    const std::string key = file.string();
    {
        const std::lock_guard lock(mutex);
        // Handing back the same pointer for the same text is relied on elsewhere: current and
        // build_from_template compare document pointers to learn whether a file has changed.
        if (auto it = cache.find(key); it != cache.end() && it->second.text == text) return it->second.doc;
    }
    auto doc = std::make_shared<const json>(parse_json_text(text, label));
    const std::lock_guard lock(mutex);
    // Documents in use survive the clear through their shared_ptr. The next read of such a file
    // gives a new pointer, so a template made from the old one counts as outdated and is built
    // again.
    if (cache.size() >= 512) cache.clear();  // tests write many short-lived files
    cache.insert_or_assign(key, Entry{std::move(text), doc});
    return doc;
}

std::string join(const Keys& keys) {
    std::string out;
    for (auto k : keys) {
        if (!out.empty()) out += ", ";
        out += k;
    }
    return out;
}

// Renders a value for an error message. Bytes that are not valid UTF-8 are replaced, because dump
// would otherwise throw while the real problem is being reported. Long text is cut to 37 bytes
// plus "...", 40 in all.
std::string shown(const json& v) {
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// Where a problem is, for the message: file, object path, component class, field.
struct Where {
    std::string file;
    std::string object;
    std::string component;
    std::string field;

    // Starts a new component place and so drops the field, while at_field keeps the component.
    Where at_component(std::string c) const { return {file, object, std::move(c), {}}; }
    Where at_field(std::string f) const { return {file, object, component, std::move(f)}; }
};

// Only the parts that are filled in appear. The first one follows ": " and later ones follow ", ",
// as in: cave.json: object "Room/Door", component Hinge, field "angle": and then the problem.
[[noreturn]] void fail(const Where& w, const std::string& what) {
    std::string m = w.file;
    std::string sep = ": ";
    if (!w.object.empty()) {
        m += sep + "object \"" + w.object + "\"";
        sep = ", ";
    }
    if (!w.component.empty()) {
        m += sep + "component " + w.component;
        sep = ", ";
    }
    if (!w.field.empty()) m += sep + "field \"" + w.field + "\"";
    throw SceneError(m + ": " + what);
}

// Stops at the first unknown key. The JSON object keeps its keys sorted, so that is the first by
// name and not by position in the file.
void check_keys(const json& desc, const Keys& allowed, const Where& w, const char* what) {
    for (auto& [key, value] : desc.items())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            fail(w, "unknown key \"" + key + "\" in " + what + " (known: " + join(allowed) + ")");
}

// How reference paths written in one file are read: from the scene's roots, or from the prefab
// instance the file was included as.
struct Scope {
    // Null for the scene file itself, whose paths start at the roots. For a prefab it is filled in
    // by instantiate once the root object exists, which is before any reference is resolved.
    SceneObject* base = nullptr;
};

struct FileCtx {
    std::string label;  // the file, with the files that included it
    // Points into the reader's scopes_, so it stays valid for queued references after this context
    // has gone out of use.
    Scope* scope;
};

// What one build of a scene file made, in the order it made it: enough to make the same objects
// again without walking the JSON. The objects stay in a world of their own that never goes live.
struct SceneTemplate {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // One recorded write. An instance field's value can be read back from the template's component
    // at copy time. A static field is shared by the whole program and may hold something else by
    // then, so its value is captured here at once.
    struct Write {
        std::size_t component;
        const FieldInfo* field;
        std::vector<FieldValue> values;  // a static field's value as written (others are read back)
    };
    World world;
    std::vector<const SceneObject*> objects;  // creation order
    std::vector<std::size_t> parents;         // index in objects, or kNone
    std::vector<GameComponent*> components;   // attach order
    std::vector<std::size_t> owners;          // index in objects
    std::vector<Write> writes;                // every field write, in order
    std::unordered_map<const SceneObject*, std::size_t> object_index;
    std::unordered_map<const GameComponent*, std::size_t> component_index;
    // The documents it was built from, the scene's first: reused only while each is current.
    std::vector<std::pair<fs::path, std::shared_ptr<const json>>> files;

    // The parent must have been noted before its child, or the lookup throws. The reader creates
    // parents first, so a parent's index is lower than its child's, and make_copy depends on that.
    void note_object(const SceneObject& o) {
        object_index.emplace(&o, objects.size());
        objects.push_back(&o);
        parents.push_back(o.parent() ? object_index.at(o.parent()) : kNone);
    }
    // The owning object has to be noted already, since its index is looked up here.
    void note_component(GameComponent& c) {
        component_index.emplace(&c, components.size());
        components.push_back(&c);
        owners.push_back(object_index.at(&c.object()));
    }
    // Call this after the value has been stored, because a static field is read back here to
    // capture it.
    void note_write(GameComponent& c, const FieldInfo& f) {
        Write w{component_index.at(&c), &f, {}};
        if (f.is_static) w.values = load_all(f, c);
        writes.push_back(std::move(w));
    }
    // A field that is not an array gives exactly one value, which copy_values takes with front().
    // An array gives one value per element and may give none.
    static std::vector<FieldValue> load_all(const FieldInfo& f, GameComponent& c) {
        std::vector<FieldValue> out;
        if (f.is_array) {
            const std::size_t n = f.size(&c);
            for (std::size_t i = 0; i < n; ++i) out.push_back(f.load(f.element(&c, i)));
        } else {
            out.push_back(f.load(f.address(&c)));
        }
        return out;
    }
};

// One Reader serves one build: roots, scopes, loaded prefabs and static snapshots pile up in it
// and are not reset by build. If build throws, the caller must run restore_statics, as the
// destructor does not.
class Reader {
  public:
    Reader(World& world, fs::path prefab_dir, SceneTemplate* record = nullptr)
        : world_(world), prefab_dir_(std::move(prefab_dir)), record_(record) {}

    void build(const json& doc, const std::string& label) {
        // This scope's base stays null, which makes paths written in the scene file start at the
        // roots.
        Scope& scope = scopes_.emplace_back();
        FileCtx ctx{label, &scope};
        const Where w{label, {}, {}, {}};
        if (!doc.is_object()) fail(w, "a scene file holds an object with \"objects\", got " + shown(doc));
        check_keys(doc, {"scene", "objects"}, w, "the scene");
        if (auto it = doc.find("scene"); it != doc.end() && !it->is_string())
            fail(w, "\"scene\" must be a string, got " + shown(*it));
        // A file without "objects" is accepted and builds an empty scene.
        if (auto it = doc.find("objects"); it != doc.end()) {
            if (!it->is_array()) fail(w, "\"objects\" must be a list, got " + shown(*it));
            for (std::size_t i = 0; i < it->size(); ++i) build_object((*it)[i], nullptr, ctx, {}, i, nullptr);
        }
        // Runs after the last root is built, so an object early in the file may refer to one
        // further down.
        resolve_references();
    }

    // Puts back every static field this build wrote, newest first.
    void restore_statics() {
        // The order matters when one static field is written twice. If it goes from 10 to 20 to
        // 30, the snapshots hold 10 and then 20; undoing the newest first gives 20 and then 10,
        // the value from before the build. Oldest first would leave 20.
        for (auto it = static_restores_.rbegin(); it != static_restores_.rend(); ++it) (*it)();
        static_restores_.clear();
    }

  private:
    // Keeps the depth count right on each way out, a throw included. Copying is disabled because a
    // second destructor would count down twice.
    struct DepthGuard {
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
        int& depth;
    };

    // A reference set aside in pass one. The value is a copy, so it does not depend on the
    // document, and the place is stored because a failure is reported long after the field was
    // read.
    struct PendingRef {
        GameComponent* component;
        const FieldInfo* field;
        json value;
        const Scope* scope;
        Where where;
    };

    // The reader creates its objects through here, so that roots_ and the template record see each
    // of them in creation order.
    SceneObject& make(std::string name, SceneObject* parent) {
        SceneObject& o = world_.create_object(std::move(name), parent);
        if (!parent) roots_.push_back(&o);
        if (record_) record_->note_object(o);
        return o;
    }

    static std::string child_path(const std::string& parent_path, const std::string& name) {
        return parent_path.empty() ? name : parent_path + "/" + name;
    }

    static std::string object_name(const json& desc, const Where& w) {
        auto it = desc.find("name");
        if (it == desc.end()) fail(w, "an object needs a \"name\"");
        if (!it->is_string()) fail(w, "\"name\" must be a string, got " + shown(*it));
        const std::string& name = it->get_ref<const std::string&>();
        // '/' separates the names in a reference path, so a name containing it could not be
        // reached by path.
        if (name.empty() || name.find('/') != std::string::npos)
            fail(w, "an object name must be non-empty and without '/', got " + shown(*it));
        return name;
    }

    // Builds one entry of an object list, together with its components and children. An entry with
    // "prefab" goes to instantiate instead, which may call back here for the prefab's contents. A
    // name override comes from an include that names its prefab's root; the object then needs no
    // "name" of its own.
    SceneObject& build_object(const json& desc, SceneObject* parent, const FileCtx& ctx,
                              const std::string& parent_path, std::size_t index,
                              const std::string* name_override) {
        // Until a name is known, messages use the position: entry 2 below "Room" is shown as
        // "Room/#2", and as "#2" at the top level.
        Where w{ctx.label, child_path(parent_path, "#" + std::to_string(index)), {}, {}};
        // Prefabs may include prefabs, so one file's depth limit does not bound the scene's.
        const DepthGuard guard(depth_);
        if (depth_ > kMaxObjectDepth)
            fail(w, "objects and prefab includes nest deeper than " + std::to_string(kMaxObjectDepth) +
                        " levels");
        if (!desc.is_object()) fail(w, "expected an object, got " + shown(desc));
        if (auto it = desc.find("name"); it != desc.end() && it->is_string())
            w.object = child_path(parent_path, it->get<std::string>());
        else if (auto p = desc.find("prefab"); p != desc.end() && p->is_string())
            w.object = child_path(parent_path, p->get<std::string>());
        // This comes before the key check because an include has its own set of allowed keys.
        if (desc.contains("prefab")) return instantiate(desc, parent, ctx, parent_path, w, name_override);

        check_keys(desc, kObjectKeys, w, "an object");
        std::string name = name_override ? *name_override : object_name(desc, w);
        // Set before the next line, which moves the name away.
        w.object = child_path(parent_path, name);
        SceneObject& o = make(std::move(name), parent);
        apply_props(o, desc, w);
        if (auto it = desc.find("components"); it != desc.end()) add_components(o, *it, "components", ctx, w);
        add_children(o, desc, ctx, w);
        return o;
    }

    // Shared by plain objects and by edits of prefab instances. In an edit, the context is that of
    // the file the "children" key was written in, so the references of the new children are read
    // in that file's scope.
    void add_children(SceneObject& o, const json& desc, const FileCtx& ctx, const Where& w) {
        auto it = desc.find("children");
        if (it == desc.end()) return;
        if (!it->is_array()) fail(w, "\"children\" must be a list, got " + shown(*it));
        for (std::size_t i = 0; i < it->size(); ++i) build_object((*it)[i], &o, ctx, w.object, i, nullptr);
    }

    static Vec3 vec3_of(const json& v, const Where& w, const char* key) {
        // The limit is tested as a double, before narrowing. A number like 1e39 is a valid double
        // but lies beyond the float maximum of about 3.4e38.
        auto fits = [](const json& e) {
            return e.is_number() && std::fabs(e.get<double>()) <= std::numeric_limits<float>::max();
        };
        if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), fits))
            fail(w, std::string("\"") + key + "\" must be [x, y, z], got " + shown(v));
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    // The object's own settings: tag, layer, active flag, transform, keep_across_scenes.
    static void apply_props(SceneObject& o, const json& desc, const Where& w) {
        if (auto it = desc.find("tag"); it != desc.end()) {
            if (!it->is_string()) fail(w, "\"tag\" must be a string, got " + shown(*it));
            o.set_tag(it->get<std::string>());
        }
        if (auto it = desc.find("layer"); it != desc.end()) {
            // 3.0 is refused, as it is not written as an integer. An unsigned number too large for
            // int64 turns negative in the conversion and is caught by the test against 0.
            if (!it->is_number_integer() || it->get<std::int64_t>() < 0 ||
                it->get<std::int64_t>() >= kLayerCount)
                fail(w, "\"layer\" must be an integer from 0 to 31, got " + shown(*it));
            o.set_layer(it->get<int>());
        }
        if (auto it = desc.find("active"); it != desc.end()) {
            if (!it->is_boolean()) fail(w, "\"active\" must be true or false, got " + shown(*it));
            o.set_active(it->get<bool>());
        }
        if (auto it = desc.find("position"); it != desc.end())
            o.transform().set_local_position(vec3_of(*it, w, "position"));
        if (auto it = desc.find("rotation"); it != desc.end())
            o.transform().set_local_euler_angles(vec3_of(*it, w, "rotation"));
        if (auto it = desc.find("scale"); it != desc.end())
            o.transform().set_local_scale(vec3_of(*it, w, "scale"));
        if (auto it = desc.find("keep_across_scenes"); it != desc.end()) {
            if (!it->is_boolean()) fail(w, "\"keep_across_scenes\" must be true or false, got " + shown(*it));
            // False does nothing: it does not undo a true that the prefab has already set on the
            // same object.
            if (it->get<bool>()) {
                if (o.parent()) fail(w, "only root objects can be kept across scenes");
                o.keep_across_scenes();
            }
        }
    }

    // Adds each listed component in order: create it, set its enabled flag, then its fields. `key`
    // is the name of the list for messages, since plain objects say "components" and edits say
    // "add_components".
    void add_components(SceneObject& o, const json& list, const char* key, const FileCtx& ctx,
                        const Where& w) {
        if (!list.is_array())
            fail(w, std::string("\"") + key + "\" must be a list of components, got " + shown(list));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& desc = list[i];
            // The position stands in for the class in messages until the class name has been read.
            Where cw = w.at_component("#" + std::to_string(i));
            if (!desc.is_object()) fail(cw, "expected an object, got " + shown(desc));
            auto cls = desc.find("class");
            if (cls == desc.end() || !cls->is_string()) fail(cw, "a component needs a \"class\" name");
            cw.component = cls->get<std::string>();
            check_keys(desc, kComponentKeys, cw, "a component");
            const ClassInfo* info = ClassRegistry::global().find(cw.component);
            if (!info) fail(cw, "unknown component class \"" + cw.component + "\"");
            GameComponent& c = o.add_component(*info);
            // Must come before the fields are set, because note_write looks up the component's
            // index.
            if (record_) record_->note_component(c);
            if (auto it = desc.find("enabled"); it != desc.end()) {
                if (!it->is_boolean()) fail(cw, "\"enabled\" must be true or false, got " + shown(*it));
                c.set_enabled(it->get<bool>());
            }
            if (auto it = desc.find("fields"); it != desc.end()) {
                if (!it->is_object()) fail(cw, "\"fields\" must be an object, got " + shown(*it));
                // The flag has its own key beside "fields" here, so a class field that happens to
                // be called "enabled" is set inside "fields" without a clash.
                for (auto& [name, value] : it->items()) set_field(c, name, value, ctx, cw);
            }
        }
    }

    static std::string field_list(const ClassInfo& info) {
        std::string out;
        for (auto& f : info.fields) out += (out.empty() ? "" : ", ") + f.name;
        return out.empty() ? "no fields" : out;
    }

    // `cw` names the component; the field's own place is spelled out only for a message or a
    // reference resolved later, as most fields are written without either.
    void set_field(GameComponent& c, const std::string& name, const json& value, const FileCtx& ctx,
                   const Where& cw) {
        const FieldInfo* f = c.class_info().find_field(name);
        if (!f)
            fail(cw.at_field(name),
                 "unknown field (" + c.class_info().name + " has: " + field_list(c.class_info()) + ")");
        try {
            // The target may not exist yet, so only the shape is checked and the rest waits for
            // resolve_references. The write is recorded there as well, which puts a template's
            // reference writes after its plain ones.
            if (f->kind == ValueKind::Object || f->kind == ValueKind::Component) {
                check_field_value(*f, value);
                pending_.push_back({&c, f, value, ctx.scope, cw.at_field(name)});
                return;
            }
            // An instance field goes away with its component when a failed build is dropped, but a
            // static field outlives it and needs a snapshot. The value is checked first, so a
            // refused one adds no snapshot, and the snapshot must be taken before the write.
            if (f->is_static) {
                check_field_value(*f, value);
                static_restores_.push_back(snapshot_field(*f, &c));
            }
            // Reference fields have already returned above, so the lookup passed here finds
            // nothing by design.
            write_field_value(*f, &c, value, no_lookup_);
            if (record_) record_->note_write(c, *f);
        } catch (const FieldValueError& e) {
            fail(cw.at_field(name), e.what());
        } catch (const json::exception& e) {
            fail(cw.at_field(name), e.what());
        }
    }

    // Returns the build's cached document by reference: copying it per include cost more than the
    // build itself. The build holds each document it read, so the reference outlives nested includes.
    const json& load_prefab(const std::string& name, const std::string& label, const Where& w) {
        // A prefab is read once per build, however often it is included, so its instances all come
        // from the same text and it is recorded once in the template's file list.
        if (auto it = prefabs_.find(name); it != prefabs_.end()) return *it->second;
        const fs::path file = prefab_dir_ / (name + ".json");
        // With an error code, a path that cannot be examined is reported as a missing prefab and
        // no filesystem exception escapes.
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            fail(w, "missing prefab \"" + name + "\" (no file " + file.string() + ")");
        auto doc = read_json_file_cached(file, label);
        // The scene's own document is already first in this list, and current relies on the
        // prefabs coming after it.
        if (record_) record_->files.emplace_back(file, doc);
        return *prefabs_.emplace(name, std::move(doc)).first->second;
    }

    // Builds one instance of a prefab: settle the name, refuse cycles, load the file, build its
    // contents in a scope of their own, then apply the include's edits and last its overrides. The
    // later steps win, so an override can change what the include itself has just set.
    SceneObject& instantiate(const json& desc, SceneObject* parent, const FileCtx& ctx,
                             const std::string& parent_path, Where w, const std::string* name_override) {
        check_keys(desc, kIncludeKeys, w, "a prefab include");
        // Indexing a const JSON object needs the key to be there; build_object has checked that it
        // is.
        const json& ref = desc["prefab"];
        if (!ref.is_string() || ref.get_ref<const std::string&>().empty())
            fail(w, "\"prefab\" must be a prefab name, got " + shown(ref));
        const std::string prefab = ref.get<std::string>();
        if (!stays_inside(prefab))
            fail(
                w,
                "the prefab name " + shown(ref) +
                    " leaves the prefab folder (an absolute path or a \"..\" part); name a prefab inside it");
        // An outer include's name beats this include's own, which beats the name in the prefab
        // file. Empty means that no name was given, which is unambiguous because object_name
        // refuses empty names.
        std::string name;
        if (name_override)
            name = *name_override;
        else if (desc.contains("name"))
            name = object_name(desc, w);

        // stack_ holds the prefabs that are still being built, so using one twice side by side is
        // fine. If a includes b and b includes a, the message ends in "a -> b -> a".
        if (std::find(stack_.begin(), stack_.end(), prefab) != stack_.end()) {
            std::string chain;
            for (auto& p : stack_) chain += p + " -> ";
            fail(w, "prefab cycle: " + chain + prefab);
        }
        const fs::path file = prefab_dir_ / (prefab + ".json");
        // Each include gets a new scope, so two instances of one prefab resolve "." to their own
        // roots. The label nests, so a message shows the whole chain of including files.
        FileCtx pctx{file.string() + " (included from " + ctx.label + ")", &scopes_.emplace_back()};
        const json& doc = load_prefab(prefab, pctx.label, w);

        stack_.push_back(prefab);
        SceneObject* root = nullptr;
        const Where pw{pctx.label, w.object, {}, {}};
        if (doc.is_object() && doc.contains("objects")) {
            check_keys(doc, {"objects"}, pw, "a prefab list");
            const json& list = doc["objects"];
            if (!list.is_array()) fail(pw, "\"objects\" must be a list, got " + shown(list));
            // A prefab list has no root of its own, so a containing object is made for it. Without
            // a given name it takes the last part of the prefab name: "props/door" gives "door".
            // With no '/', rfind returns npos, adding 1 wraps to 0, and the whole name is used.
            if (name.empty()) name = prefab.substr(prefab.rfind('/') + 1);
            root = &make(name, parent);
            w.object = child_path(parent_path, name);
            for (std::size_t i = 0; i < list.size(); ++i)
                build_object(list[i], root, pctx, w.object, i, nullptr);
        } else if (doc.is_object()) {
            // The prefab's object takes the include's place in the tree, so it gets the include's
            // parent and parent path. It may be an include itself, in which case the inner root is
            // returned and edited further here.
            root = &build_object(doc, parent, pctx, parent_path, 0, name.empty() ? nullptr : &name);
            w.object = child_path(parent_path, root->name());
        } else {
            fail(pw, "a prefab holds one object or {\"objects\": [...]}, got " + shown(doc));
        }
        // References queued while the prefab was being built hold this scope's address and see the
        // base when they are resolved.
        pctx.scope->base = root;
        stack_.pop_back();

        // From here on `ctx` is the including file's, so references written in the include or its
        // overrides are read in that file's scope and not in the prefab's.
        edit(*root, desc, ctx, w);
        if (auto it = desc.find("overrides"); it != desc.end()) {
            if (!it->is_object()) fail(w, "\"overrides\" must be an object keyed by path, got " + shown(*it));
            // Overrides run in the sorted order of their paths, not in file order. They come after
            // the include's "children" were added, so a path may also name one of those.
            for (auto& [path, body] : it->items()) {
                const bool at_root = path.empty() || path == ".";
                SceneObject* target = at_root ? root : root->find(path);
                if (!target)
                    fail(w, "override \"" + path + "\": no such object in prefab \"" + prefab + "\"");
                const Where tw{ctx.label, at_root ? w.object : child_path(w.object, path), {}, {}};
                if (!body.is_object()) fail(tw, "an override must be an object, got " + shown(body));
                check_keys(body, kOverrideKeys, tw, "an override");
                edit(*target, body, ctx, tw);
            }
        }
        return *root;
    }

    // Changes to an existing object, from an include or an override.
    void edit(SceneObject& o, const json& body, const FileCtx& ctx, const Where& w) {
        apply_props(o, body, w);
        if (auto it = body.find("components"); it != body.end()) {
            if (!it->is_object())
                fail(w,
                     "\"components\" here must be {ClassName: {field: value}} (add_components adds new "
                     "ones), got " +
                         shown(*it));
            // Here the components are keyed by class name and must already exist on the object.
            for (auto& [cls, fields] : it->items()) {
                Where cw = w.at_component(cls);
                if (!ClassRegistry::global().find(cls)) fail(cw, "unknown component class \"" + cls + "\"");
                GameComponent* c = nullptr;
                // Takes the first live component whose class name matches exactly. With two
                // components of one class, the second cannot be reached this way, and a base class
                // name does not match a derived component.
                for (auto& owned : o.components())
                    if (!owned->destroyed() && owned->class_info().name == cls) {
                        c = owned.get();
                        break;
                    }
                if (!c) fail(cw, "the object has no " + cls + " component to override");
                if (!fields.is_object()) fail(cw, "expected {field: value}, got " + shown(fields));
                for (auto& [name, value] : fields.items()) {
                    // "enabled" means the component's flag unless the class has a field of that
                    // name, in which case the field wins.
                    if (name == "enabled" && !c->class_info().find_field("enabled")) {
                        if (!value.is_boolean())
                            fail(cw, "\"enabled\" must be true or false, got " + shown(value));
                        c->set_enabled(value.get<bool>());
                        continue;
                    }
                    set_field(*c, name, value, ctx, cw);
                }
            }
        }
        // New components come after the edits, so the "components" part of the same body cannot
        // address them. An override applied later can.
        if (auto it = body.find("add_components"); it != body.end())
            add_components(o, *it, "add_components", ctx, w);
        add_children(o, body, ctx, w);
    }

    // Looks only at roots made by this build, so objects that were in the world before are not
    // found. "Room/Shelf/Cup" looks for a root "Room" and then "Shelf/Cup" below it. Root names
    // may repeat: if the first "Room" lacks the rest of the path, the next one is tried.
    SceneObject* find_in_roots(std::string_view path) const {
        auto slash = path.find('/');
        auto head = path.substr(0, slash);
        for (SceneObject* r : roots_) {
            if (r->name() != head) continue;
            if (slash == std::string_view::npos) return r;
            if (SceneObject* found = r->find(path.substr(slash + 1))) return found;
        }
        return nullptr;
    }

    // A leading '/' starts at the scene's roots from whichever file it is written in. Otherwise a
    // prefab's paths start at its instance: with base "Room", "." is Room itself and "Lamp" is
    // looked up from Room. In the scene file, the first part names a root.
    SceneObject* find(const Scope& scope, std::string_view path) const {
        if (path.starts_with('/')) return find_in_roots(path.substr(1));
        if (!scope.base) return find_in_roots(path);
        if (path == ".") return scope.base;
        return scope.base->find(path);
    }

    // Goes through the references in the order they were read. When a prefab and an override both
    // set the same field, the override was queued later and its value is the one that stays.
    void resolve_references() {
        for (auto& p : pending_) {
            ObjectLookup lookup = [this, scope = p.scope](std::string_view path) {
                return find(*scope, path);
            };
            try {
                // These snapshots join the same list as those of pass one, after them, so
                // restore_statics can undo both passes in one backward run.
                if (p.field->is_static) static_restores_.push_back(snapshot_field(*p.field, p.component));
                write_field_value(*p.field, p.component, p.value, lookup);
                if (record_) record_->note_write(*p.component, *p.field);
            } catch (const FieldValueError& e) {
                fail(p.where, e.what());
            } catch (const json::exception& e) {
                fail(p.where, e.what());
            }
        }
        pending_.clear();
    }

    World& world_;
    fs::path prefab_dir_;
    // Null when building straight into the caller's world; otherwise it notes objects, components,
    // writes and files as they are made.
    SceneTemplate* record_;
    std::vector<SceneObject*> roots_;  // the roots this build made: the scene's path scope
    std::deque<Scope> scopes_;         // stable addresses for the pending references
    std::vector<PendingRef> pending_;
    std::vector<std::function<void()>> static_restores_;
    std::vector<std::string> stack_;  // prefabs being built, for cycles
    // Owning the documents keeps load_prefab's references valid even if the shared cache is
    // cleared during the build.
    std::map<std::string, std::shared_ptr<const json>> prefabs_;
    int depth_ = 0;  // objects being built, one inside the other
    const ObjectLookup no_lookup_ = [](std::string_view) -> SceneObject* { return nullptr; };
};

// A number too large for a double is reported without a place; find the token it names.
std::string where_token(std::string_view text, const std::string& what) {
    const auto open = what.find("parsing '");
    // Syntax errors already carry their line, so nothing is added to them.
    if (what.find("at line") != std::string::npos || open == std::string::npos) return {};
    // Skips the 9 characters of "parsing '" to reach the token.
    const auto from = open + 9;
    const auto close = what.find('\'', from);
    if (close == std::string::npos || close == from) return {};
    const auto at = text.find(what.substr(from, close - from));
    if (at == std::string_view::npos) return {};
    const auto line_start = text.rfind('\n', at);
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    const auto column = at - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
    return " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Walks the document with a stack of its own, so the check itself is safe on any depth.
bool nesting_exceeds(const json& doc, int limit) {
    std::vector<std::pair<const json*, int>> todo{{&doc, 0}};
    while (!todo.empty()) {
        auto [v, depth] = todo.back();
        todo.pop_back();
        if (!v->is_structured()) continue;
        // Depth is the number of lists and objects around a value, and plain values add none. With
        // a limit of 1, "[1]" passes, while "[[1]]" fails at the inner list, where depth 1 + 1
        // exceeds 1.
        if (depth + 1 > limit) return true;
        for (const json& child : *v) todo.emplace_back(&child, depth + 1);
    }
    return false;
}

// Runs `build` inside a world build: the caller's when one is open (it cleans up after a failure),
// else one of its own that drops everything on failure. The reader's slips stay SceneErrors.
template <class F>
void in_build(World& world, const std::string& file_label, F&& build) {
    const bool own_build = !world.building();
    if (own_build) world.begin_build();
    // Two try blocks are needed: a SceneError thrown from the inner handler must still reach the
    // outer one, so that the build is aborted. Handlers of a single try do not catch what a
    // sibling handler throws.
    try {
        try {
            build();
        } catch (const json::exception& e) {
            // The reader checks types before reading values; this keeps a slip a SceneError.
            throw SceneError(file_label + ": " + e.what());
        }
    } catch (...) {
        if (own_build) world.abort_build();
        throw;
    }
    if (own_build) world.end_build();
}

// Stores one recorded write into a copied component. The values are taken by value because
// references in them are rewritten, which must not touch those kept in the template.
void copy_values(const SceneTemplate& t, const std::vector<SceneObject*>& objects,
                 const std::vector<GameComponent*>& components, const FieldInfo& f, GameComponent& to,
                 std::vector<FieldValue> values) {
    // References into the template point at the copies made from what they point at.
    for (FieldValue& v : values) {
        // A null reference stays null, and one to something outside the template is kept as it is.
        if (auto* o = std::get_if<SceneObject*>(&v); o && *o) {
            if (auto it = t.object_index.find(*o); it != t.object_index.end()) *o = objects[it->second];
        } else if (auto* c = std::get_if<GameComponent*>(&v); c && *c) {
            if (auto it = t.component_index.find(*c); it != t.component_index.end())
                *c = components[it->second];
        }
    }
    if (f.is_array) {
        // The array must have its final size before its elements are addressed.
        f.resize(&to, values.size());
        for (std::size_t i = 0; i < values.size(); ++i) f.store(f.element(&to, i), values[i]);
    } else {
        f.store(f.address(&to), values.front());
    }
}

// Makes the template's objects again in `world`, in the order, with the settings and the field
// values the JSON build gave them: objects first, then components in the order they were added,
// then every field the files wrote (references moved onto the copies).
void make_copy(World& world, const SceneTemplate& t) {
    std::vector<SceneObject*> objects(t.objects.size(), nullptr);
    for (std::size_t i = 0; i < t.objects.size(); ++i) {
        const SceneObject& s = *t.objects[i];
        // The parent's copy is already in the list, since parents were recorded before their
        // children.
        SceneObject& o = world.create_object(
            s.name(), t.parents[i] == SceneTemplate::kNone ? nullptr : objects[t.parents[i]]);
        o.set_tag(s.tag());
        o.set_layer(s.layer());
        o.set_active(s.active_self());
        o.transform().set_local_position(s.transform().local_position());
        o.transform().set_local_rotation(s.transform().local_rotation());
        o.transform().set_local_scale(s.transform().local_scale());
        if (s.persistent()) o.keep_across_scenes();
        objects[i] = &o;
    }
    std::vector<GameComponent*> components(t.components.size(), nullptr);
    for (std::size_t k = 0; k < t.components.size(); ++k) {
        const GameComponent& s = *t.components[k];
        GameComponent& c = objects[t.owners[k]]->add_component(s.class_info());
        c.set_enabled(s.enabled());
        components[k] = &c;
    }
    // Fields wait until all the copies exist, because a reference may point at any object or
    // component. An instance field written twice gets the template's final value both times; a
    // static field goes through its recorded values in order and ends on the last.
    for (const SceneTemplate::Write& w : t.writes) {
        GameComponent& to = *components[w.component];
        copy_values(
            t, objects, components, *w.field, to,
            w.field->is_static ? w.values : SceneTemplate::load_all(*w.field, *t.components[w.component]));
    }
    // One call covers all the stores above, which go straight through FieldInfo and not through
    // write_field_value.
    note_reflected_write();
}

// The kept templates, by scene file and prefab folder. Left to the end of the process on purpose:
// the objects in them are never live, and tearing them down at exit would only cost time.
struct TemplateCache {
    std::mutex mutex;
    // A null entry marks a file that has been asked for once and has no template yet.
    std::map<std::pair<std::string, std::string>, std::shared_ptr<const SceneTemplate>> entries;
};
TemplateCache& template_cache() {
    static auto* cache = new TemplateCache;
    return *cache;
}

// Whether every file the template came from still holds the text it was built from.
bool current(const SceneTemplate& t) {
    // Starts at 1 because the caller compares the scene's own document, at index 0, itself.
    for (std::size_t i = 1; i < t.files.size(); ++i) {
        try {
            // Compares pointers: the document cache returns the same one only while the file's
            // text is unchanged.
            if (read_json_file_cached(t.files[i].first, t.files[i].first.string()) != t.files[i].second)
                return false;
        } catch (const SceneError&) {
            // A prefab that can no longer be read makes the template outdated. The rebuild that
            // follows reads it again and reports the problem with its place.
            return false;
        }
    }
    return true;
}

// A file's first build walks the JSON straight into the world (most scenes are loaded once); its
// second keeps a template, and from then on the template is copied while its files are current.
void build_from_template(World& world, const fs::path& file, const std::string& label,
                         const std::shared_ptr<const json>& doc, const fs::path& prefab_dir) {
    // The prefab folder is part of the key because the same scene file gives other objects with
    // another folder.
    const auto key = std::make_pair(file.string(), prefab_dir.string());
    std::shared_ptr<const SceneTemplate> kept;
    bool seen = false;
    {
        // The lock is held for the lookup and not for the build. `kept` shares ownership, so the
        // template stays alive if another caller clears the cache or replaces the entry.
        TemplateCache& cache = template_cache();
        const std::lock_guard lock(cache.mutex);
        if (auto it = cache.entries.find(key); it != cache.entries.end()) {
            seen = true;
            kept = it->second;
        } else {
            if (cache.entries.size() >= 64) cache.entries.clear();  // tests write many short-lived files
            // The mark is set before the first build runs, so a first build that fails still
            // counts as seen.
            cache.entries.emplace(key, nullptr);
        }
    }
    if (!seen) {
        build_scene_json(world, *doc, label, prefab_dir);
        return;
    }
    // The null test must come first. files.front() is the scene's own document, put there before
    // the reader can add any prefab.
    if (!kept || kept->files.front().second != doc || !current(*kept)) {
        auto made = std::make_shared<SceneTemplate>();
        made->files.emplace_back(file, doc);
        // This build is neither ended nor aborted, so the template's objects stay outside any live
        // scene. On failure the world goes away with `made`, and only the static fields need
        // putting back.
        made->world.begin_build();
        Reader reader(made->world, prefab_dir, made.get());
        try {
            try {
                reader.build(*doc, label);
            } catch (const json::exception& e) {
                throw SceneError(label + ": " + e.what());
            }
        } catch (...) {
            reader.restore_statics();
            throw;
        }
        kept = made;
        TemplateCache& cache = template_cache();
        const std::lock_guard lock(cache.mutex);
        cache.entries.insert_or_assign(key, made);
    }
    // The template is copied even right after it was made, so the caller's world gets its objects
    // in the same way from the second build on.
    in_build(world, label, [&] { make_copy(world, *kept); });
}

// Makes the function that loads a scene later. The file is read at each call, so edits between
// loads are picked up. An empty expected name turns the name check off, and a file without a
// "scene" name passes it.
std::function<void(World&)> file_build(fs::path file, fs::path prefab_dir, std::string expected_name) {
    return [file = std::move(file), prefab_dir = std::move(prefab_dir),
            expected = std::move(expected_name)](World& world) {
        const std::string label = file.string();
        const auto held = read_json_file_cached(file, label);
        const json& doc = *held;
        if (!expected.empty() && doc.is_object()) {
            auto it = doc.find("scene");
            if (it != doc.end() && it->is_string() && it->get_ref<const std::string&>() != expected)
                throw SceneError(label + ": the file is scene \"" + it->get<std::string>() +
                                 "\" but the scene list calls it \"" + expected + "\"");
        }
        build_from_template(world, file, label, held, prefab_dir);
    };
}

}  // namespace

// Bypasses the document cache and gives the caller a document of its own.
json read_json_file(const fs::path& file, const std::string& label) {
    return parse_json_text(read_file_text(file, label), label);
}

json parse_json_text(std::string_view text, const std::string& label) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // Syntax errors and numbers that overflow a double alike.
        std::string what = e.what();
        // Drops the library's tag in front: "[json.exception.out_of_range.406] number overflow
        // parsing '1e999'" becomes "number overflow parsing '1e999'", and where_token then adds
        // the line and column.
        if (auto end = what.find("] "); what.starts_with("[json.exception") && end != std::string::npos)
            what = what.substr(end + 2);
        throw SceneError(label + ": bad JSON: " + what + where_token(text, what));
    }
    // Later steps such as dump recurse through the document, so its depth is bounded here before
    // anyone uses it.
    if (nesting_exceeds(doc, kMaxJsonDepth))
        throw SceneError(label + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                         " levels of lists and objects");
    return doc;
}

void build_scene_json(World& world, const json& doc, const std::string& file_label,
                      const fs::path& prefab_dir) {
    const bool own_build = !world.building();
    if (own_build) world.begin_build();
    // Declared outside the try blocks so that the handler can still reach its static snapshots.
    Reader reader(world, prefab_dir);
    try {
        try {
            reader.build(doc, file_label);
        } catch (const json::exception& e) {
            // The reader checks types before reading values; this keeps a slip a SceneError.
            throw SceneError(file_label + ": " + e.what());
        }
    } catch (...) {
        // Done before abort_build drops the components the snapshots were taken through, and done
        // also when the build belongs to the caller, who has no access to them.
        reader.restore_statics();
        if (own_build) world.abort_build();
        throw;
    }
    if (own_build) world.end_build();
}

// Takes the scene's name as it comes, without a check against a scene list, and shares the
// template cache with the functions made by file_build.
void build_scene_file(World& world, const fs::path& file, const fs::path& prefab_dir) {
    const std::string label = file.string();
    build_from_template(world, file, label, read_json_file_cached(file, label), prefab_dir);
}

SceneDef scene_from_file(fs::path file, fs::path prefab_dir) {
    SceneDef def;
    def.file = file.string();
    // The fallback name when the file gives none or cannot be read: "levels/cave.json" becomes
    // "cave".
    def.name = file.stem().string();
    try {
        const json doc = read_json_file(file, def.file);
        if (doc.is_object())
            if (auto it = doc.find("scene"); it != doc.end() && it->is_string())
                def.name = it->get<std::string>();
    } catch (const SceneError&) {
        // The build reads the file again and reports the problem when the scene is loaded.
    }
    // Must come last, as it moves the paths away. The empty name means that no expected name is
    // checked.
    def.build = file_build(std::move(file), std::move(prefab_dir), {});
    return def;
}

// Reads the list in order and throws at the first bad entry, so a caller never gets part of a
// list. The scene files are not opened here; a missing one shows up when its build function runs.
std::vector<SceneDef> load_scene_list(const fs::path& content_dir) {
    const fs::path index = content_dir / "scenes" / "index.json";
    const std::string label = index.string();
    const json doc = read_json_file(index, label);
    const Where w{label, {}, {}, {}};
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        fail(w, "the scene list is {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
    check_keys(doc, {"scenes"}, w, "the scene list");
    std::vector<SceneDef> out;
    const json& list = doc["scenes"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        const Where ew{label, {}, {}, {}};
        // Reads one required string. The order of the tests matters, since indexing a const JSON
        // value needs an object that has the key. The entry's position is used in the message
        // because its name may be what is missing.
        auto text = [&](const char* key) -> std::string {
            if (!e.is_object() || !e.contains(key) || !e[key].is_string() ||
                e[key].get_ref<const std::string&>().empty())
                fail(ew, "scene " + std::to_string(i) + " needs a non-empty \"" + key + "\"");
            return e[key].get<std::string>();
        };
        std::string name = text("name");
        std::string file = text("file");
        if (!stays_inside(file))
            fail(ew,
                 "scene " + std::to_string(i) + " \"" + name + "\": the file " + shown(e["file"]) +
                     " leaves the scenes folder (an absolute path or a \"..\" part); name a file inside it");
        // Comes after the two reads above, which have made sure that the entry is an object.
        check_keys(e, {"name", "file"}, ew, "a scene entry");
        for (auto& d : out)
            if (d.name == name)
                fail(ew, "scene " + std::to_string(i) + ": the name \"" + name + "\" is taken");
        SceneDef def;
        def.name = name;
        def.file = (content_dir / "scenes" / file).string();
        // The listed name is passed on, so a file that calls itself something else is refused when
        // it is loaded.
        def.build = file_build(content_dir / "scenes" / file, content_dir / "prefabs", name);
        out.push_back(std::move(def));
    }
    return out;
}

}  // namespace td
