// The scene gate: a look at an incoming scene after it is built and before any of its hooks
// run, which may refuse it. It sees the new objects only, a refusal leaves the running scene as it
// was and reports the reason, and without a gate every scene that builds goes live.
#include <gtest/gtest.h>

#include <algorithm>

#include "../core/probe.h"
#include "engine/runtime/engine.h"

namespace td::test {
namespace {

class SceneGate : public ::testing::Test {
  protected:
    void SetUp() override {
        register_probe();
        Probe::log = &log;
        // The outgoing scene, with an object kept across scenes beside it.
        old_scene = engine.scenes().add({"Old", "", [](World& w) {
                                             auto& p = w.create_object("OldRoot").add_component<Probe>();
                                             p.label = "old";
                                         }});
        new_scene = engine.scenes().add({"New", "new.json", [](World& w) {
                                             auto& root = w.create_object("NewRoot");
                                             root.add_component<Probe>().label = "new";
                                             w.create_object("Child", &root).add_component<Probe>().label =
                                                 "child";
                                             w.create_object("Other");
                                         }});
        engine.world().create_object("Kept").keep_across_scenes();
        engine.scenes().load_now(old_scene);
        engine.frame(1.0f / 60);
        log.clear();
    }
    void TearDown() override { Probe::log = nullptr; }

    bool logged(const std::string& entry) const {
        return std::find(log.entries.begin(), log.entries.end(), entry) != log.entries.end();
    }

    HookLog log;
    Engine engine;
    int old_scene = -1;
    int new_scene = -1;
};

TEST_F(SceneGate, SeesOnlyTheIncomingObjectsBeforeAnyOfTheirHooks) {
    std::vector<std::string> seen;
    std::string file;
    int index = -1;
    bool old_still_there = false;
    std::size_t hooks_before = 0;
    engine.scenes().set_gate([&](const SceneDef& def, int i, const std::vector<SceneObject*>& built) {
        for (const SceneObject* o : built) seen.push_back(o->path());
        file = def.file;
        index = i;
        old_still_there = engine.world().find_path("OldRoot") != nullptr;
        hooks_before = log.entries.size();
        return std::string();
    });
    engine.scenes().load_now(new_scene);

    EXPECT_EQ(seen, (std::vector<std::string>{"NewRoot", "NewRoot/Child", "Other"}));
    EXPECT_EQ(file, "new.json");
    EXPECT_EQ(index, new_scene);
    EXPECT_TRUE(old_still_there);
    EXPECT_EQ(hooks_before, 0u) << "a hook of the incoming scene ran before the gate";
    // Let through, the scene goes live as it would without a gate.
    EXPECT_EQ(engine.scenes().active_index(), new_scene);
    EXPECT_TRUE(logged("new.load"));
    EXPECT_TRUE(logged("child.enable"));
    EXPECT_EQ(engine.world().find_path("OldRoot"), nullptr);
    EXPECT_NE(engine.world().find_path("Kept"), nullptr);
}

TEST_F(SceneGate, ARefusalKeepsTheRunningSceneAndReportsTheReason) {
    engine.scenes().set_gate([](const SceneDef&, int, const std::vector<SceneObject*>&) {
        return std::string("new.json: object \"NewRoot\": is not a playing field");
    });
    const std::size_t objects = engine.world().object_count();
    try {
        engine.scenes().load_now(new_scene);
        ADD_FAILURE() << "a refused scene went live";
    } catch (const SceneError& e) {
        EXPECT_STREQ(e.what(), "new.json: object \"NewRoot\": is not a playing field");
    }
    auto op = engine.scenes().load_async(new_scene);
    engine.run_frames(SceneManager::kLoadFrames + 1, 1.0f / 60);
    EXPECT_TRUE(op->done);
    EXPECT_EQ(op->error, "new.json: object \"NewRoot\": is not a playing field");

    // Nothing of the new scene is left and none of its hooks ran; the old one runs on.
    EXPECT_EQ(engine.scenes().active_index(), old_scene);
    EXPECT_EQ(engine.world().object_count(), objects);
    EXPECT_EQ(engine.world().find_any("NewRoot"), nullptr);
    EXPECT_EQ(engine.world().find_any("Child"), nullptr);
    for (const auto& entry : log.entries) EXPECT_EQ(entry.rfind("old.", 0), 0u) << entry;
    EXPECT_TRUE(logged("old.update"));
    EXPECT_FALSE(logged("old.destroy"));
}

TEST_F(SceneGate, WithoutOneEverySceneThatBuildsGoesLive) {
    int calls = 0;
    engine.scenes().set_gate([&](const SceneDef&, int, const std::vector<SceneObject*>&) {
        ++calls;
        return std::string("refused");
    });
    EXPECT_THROW(engine.scenes().load_now(new_scene), SceneError);
    engine.scenes().set_gate({});
    engine.scenes().load_now(new_scene);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(engine.scenes().active_index(), new_scene);
    EXPECT_TRUE(logged("new.load"));
    EXPECT_NE(engine.world().find_path("NewRoot/Child"), nullptr);
}

}  // namespace
}  // namespace td::test
