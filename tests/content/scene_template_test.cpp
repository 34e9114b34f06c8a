// A scene copied from its kept template is the scene its JSON builds: every shipped scene and every
// prefab, object by object (creation order, names, parents, settings, transforms bit for bit) and
// component by component (attach order, class, enabled flag, every field, references as places in
// their own scene), and the static fields the files set.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "game/core/game_engine.h"
#include "game/core/shared_state.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every value as text, floats by their bits, references by their place in the scene.
class Describer {
  public:
    explicit Describer(const td::World& world) : objects_(world.built_objects()) {
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            object_at_[objects_[i]] = i;
            const auto& list = objects_[i]->components();
            for (std::size_t k = 0; k < list.size(); ++k)
                component_at_[list[k].get()] = std::to_string(i) + "." + std::to_string(k);
        }
    }

    std::vector<std::string> scene() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            const td::SceneObject& o = *objects_[i];
            std::ostringstream line;
            const td::Transform& t = o.transform();
            line << "object " << i << " '" << o.name() << "' parent " << ref(o.parent()) << " tag '"
                 << o.tag() << "' layer " << o.layer() << " active " << o.active_self() << " kept "
                 << o.persistent() << " at " << vec(t.local_position()) << " turn "
                 << bits(t.local_rotation().x) << "," << bits(t.local_rotation().y) << ","
                 << bits(t.local_rotation().z) << "," << bits(t.local_rotation().w) << " scale "
                 << vec(t.local_scale());
            out.push_back(line.str());
            for (const auto& c : o.components()) {
                std::ostringstream cl;
                cl << "  " << c->class_info().name << " slot " << c->handle().index << " enabled "
                   << c->enabled();
                out.push_back(cl.str());
                for (const td::FieldInfo& f : c->class_info().fields)
                    if (!f.is_static) out.push_back("    " + f.name + " = " + field(f, c.get()));
            }
        }
        return out;
    }

    // Every static field of every class, as this scene's build left it.
    std::vector<std::string> statics() const {
        std::vector<std::string> out;
        for (const td::ClassInfo* info : td::ClassRegistry::global().all())
            for (const td::FieldInfo& f : info->fields)
                if (f.is_static) out.push_back(info->name + "::" + f.name + " = " + field(f, nullptr));
        return out;
    }

  private:
    // memcpy, not std::bit_cast: the WebAssembly build's C++ library (libc++ 13) has no bit_cast.
    static std::string bits(float v) {
        std::uint32_t u = 0;
        std::memcpy(&u, &v, sizeof u);
        return std::to_string(u);
    }
    static std::string vec(td::Vec3 v) { return bits(v.x) + "," + bits(v.y) + "," + bits(v.z); }

    std::string ref(const td::SceneObject* o) const {
        if (!o) return "none";
        auto it = object_at_.find(o);
        return it == object_at_.end() ? "outside" : "#" + std::to_string(it->second);
    }

    std::string value(const td::FieldValue& v) const {
        struct Visit {
            const Describer& d;
            std::string operator()(bool b) const { return b ? "true" : "false"; }
            std::string operator()(int i) const { return std::to_string(i); }
            std::string operator()(float f) const { return bits(f); }
            std::string operator()(const std::string& s) const { return "'" + s + "'"; }
            std::string operator()(td::Vec2 v) const { return bits(v.x) + "," + bits(v.y); }
            std::string operator()(td::Vec3 v) const { return vec(v); }
            std::string operator()(td::Color c) const {
                return bits(c.r) + "," + bits(c.g) + "," + bits(c.b) + "," + bits(c.a);
            }
            std::string operator()(const td::Quat& q) const {
                return bits(q.x) + "," + bits(q.y) + "," + bits(q.z) + "," + bits(q.w);
            }
            std::string operator()(td::SceneObject* o) const { return d.ref(o); }
            std::string operator()(td::GameComponent* c) const {
                if (!c) return "none";
                auto it = d.component_at_.find(c);
                return it == d.component_at_.end() ? "outside" : "@" + it->second;
            }
        };
        return std::visit(Visit{*this}, v);
    }

    std::string field(const td::FieldInfo& f, td::GameComponent* c) const {
        if (!f.is_array) return value(f.load(f.address(c)));
        std::string out = "[";
        const std::size_t n = f.size(c);
        for (std::size_t i = 0; i < n; ++i) out += (i ? " " : "") + value(f.load(f.element(c, i)));
        return out + "]";
    }

    const std::vector<td::SceneObject*>& objects_;
    std::unordered_map<const td::SceneObject*, std::size_t> object_at_;
    std::unordered_map<const td::GameComponent*, std::string> component_at_;
};

struct Built {
    std::vector<std::string> scene;
    std::vector<std::string> statics;
    std::string error;
};

template <class F>
Built build(F&& how) {
    game::reset_shared_state();
    td::World world;
    world.begin_build();
    Built out;
    try {
        how(world);
        const Describer d(world);
        out.scene = d.scene();
        out.statics = d.statics();
    } catch (const td::SceneError& e) {
        out.error = e.what();
    }
    world.abort_build();
    return out;
}

// The JSON build against a copy made while the template is new and one made from the kept one.
void expect_same_both_ways(const fs::path& file, const fs::path& prefabs) {
    const Built from_json = build([&](td::World& w) {
        td::build_scene_json(w, td::read_json_file(file, file.string()), file.string(), prefabs);
    });
    // A file's first build reads the JSON, its second makes the template, the third copies it.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round == 0 ? "first build" : round == 1 ? "first copy" : "copy of the kept template");
        const Built copied = build([&](td::World& w) { td::build_scene_file(w, file, prefabs); });
        EXPECT_EQ(copied.error, from_json.error);
        ASSERT_EQ(copied.scene.size(), from_json.scene.size());
        for (std::size_t i = 0; i < copied.scene.size(); ++i) ASSERT_EQ(copied.scene[i], from_json.scene[i]);
        EXPECT_EQ(copied.statics, from_json.statics);
    }
}

class SceneTemplate : public ::testing::Test {
  protected:
    // The game's component classes are registered with its engine.
    void SetUp() override { engine_ = game::make_game_engine(content_, false); }
    void TearDown() override {
        engine_.reset();
        game::reset_shared_state();
    }
    const fs::path content_ = game::built_in_content_dir();
    std::unique_ptr<td::Engine> engine_;
};

TEST_F(SceneTemplate, EveryShippedSceneCopiesAsItsJsonBuilds) {
    std::ifstream in(content_ / "scenes" / "index.json");
    const json list = json::parse(in);
    ASSERT_FALSE(list.at("scenes").empty());
    for (const json& entry : list["scenes"]) {
        const fs::path file = content_ / "scenes" / entry.at("file").get<std::string>();
        SCOPED_TRACE(file.string());
        expect_same_both_ways(file, content_ / "prefabs");
    }
}

TEST_F(SceneTemplate, EveryPrefabCopiesAsItsJsonBuilds) {
    const td::test::TempDir dir{"td-scene-template"};
    int prefabs = 0;
    for (const auto& e : fs::recursive_directory_iterator(content_ / "prefabs")) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        const std::string name = fs::relative(e.path(), content_ / "prefabs").replace_extension().string();
        SCOPED_TRACE(name);
        const fs::path file = dir.path() / ("prefab" + std::to_string(prefabs++) + ".json");
        std::ofstream(file)
            << json{{"scene", "Prefab"}, {"objects", json::array({json{{"prefab", name}}})}}.dump();
        expect_same_both_ways(file, content_ / "prefabs");
    }
    EXPECT_GT(prefabs, 0);
}

// No shipped file sets a static field, so a small scene does: the copy of the kept template sets it
// again after the game has changed it, as building the JSON again would.
TEST_F(SceneTemplate, StaticFieldsAreSetAgainByEveryCopy) {
    const td::test::TempDir dir{"td-scene-template"};
    const fs::path scene = dir.path() / "scene.json";
    std::ofstream(scene) << R"({"scene": "S", "objects": [{"name": "A", "components": [
        {"class": "CameraMove", "fields": {"isDrag": true}}]}]})";
    expect_same_both_ways(scene, content_ / "prefabs");
    // build() puts the static back to its default first, as a game may; the copy sets it again.
    const Built copied = build([&](td::World& w) { td::build_scene_file(w, scene, content_ / "prefabs"); });
    bool found = false;
    for (const auto& line : copied.statics) found = found || line == "CameraMove::isDrag = true";
    EXPECT_TRUE(found) << "the copy did not set CameraMove::isDrag";
}

// An edited prefab is read again: the next copy shows the edit, as a JSON build would.
TEST_F(SceneTemplate, AnEditedFileIsReadAgain) {
    const td::test::TempDir dir{"td-scene-template"};
    fs::create_directories(dir.path() / "prefabs");
    const fs::path prefab = dir.path() / "prefabs" / "thing.json";
    const fs::path scene = dir.path() / "scene.json";
    std::ofstream(scene) << R"({"scene": "S", "objects": [{"prefab": "thing"}]})";
    // Read, kept, then edited: the third build sees the edit.
    for (const char* tag : {"First", "First", "Second"}) {
        std::ofstream(prefab) << json{{"name", "Thing"}, {"tag", tag}}.dump();
        const Built copied =
            build([&](td::World& w) { td::build_scene_file(w, scene, dir.path() / "prefabs"); });
        ASSERT_EQ(copied.scene.size(), 1u);
        EXPECT_NE(copied.scene[0].find(std::string("tag '") + tag + "'"), std::string::npos)
            << copied.scene[0];
    }
    fs::remove(prefab);
    const Built gone = build([&](td::World& w) { td::build_scene_file(w, scene, dir.path() / "prefabs"); });
    EXPECT_NE(gone.error.find("missing prefab \"thing\""), std::string::npos) << gone.error;
}

}  // namespace
