// Checkpoint sprites and their reveal order, driven by an aircraft body flying into the sprites'
// trigger boxes through the physics step.
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/renderers.h"
#include "game/audio/PlaySound.h"
#include "game/mission/Follow_Checkpoints.h"
#include "game/mission/destroy_this.h"
#include "tests/game/mission/objectives_fixture.h"

namespace game::test {
namespace {

// Builds a row of four trigger sprites, flies a kinematic box into them and checks what each entry
// changes: the mission count, the next hidden sprite, the sound and the sprite's removal. The
// fixture fills one checkpoint list and keeps parallel pointers to the sprites, so index i means
// the same sprite in the list, the vectors and the object names. Tests mostly go through pass(),
// which covers entry, exit and the removal delay, while those that inspect a sprite between entry
// and removal move the aircraft themselves. Counts live in shared state, which the base SetUp
// resets.
constexpr td::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
// A hundred units above the row, so a parked body overlaps no sprite.
constexpr td::Vec3 kParked{0.0f, 100.0f, 0.0f};

class ObjectivesCheckpointTest : public ObjectivesTest {
  protected:
    void SetUp() override {
        ObjectivesTest::SetUp();
        // The table test calls SetUp repeatedly on one fixture object; without clearing, index 0
        // would still point at a sprite of the previous engine.
        sprites.clear();
        sprite_objects.clear();
        audio = engine().system<td::AudioSystem>();
        audio->add_clip("collect", 0.5);

        world().begin_build();
        auto& root = object("Level");
        auto& listener = object("MainCamera", &root);
        auto& sound = object("Sound", &root).add_component<PlaySound>();
        sound.collectSound = "collect";
        sound.main_camera = &listener;
        follow = &object("Checkpoints", &root).add_component<Follow_Checkpoints>();
        for (int i = 0; i < 4; ++i) {
            // 0 and 1 start shown, 2 and 3 hidden, ten units apart along x.
            auto& o = object("Sprite" + std::to_string(i), &root, i < 2);
            o.transform().set_position({10.0f * static_cast<float>(i), 0.0f, 0.0f});
            o.add_component<td::BoxCollider>().is_trigger = true;
            o.add_component<td::MeshRenderer>();
            auto& s = o.add_component<destroy_this>();
            s.this_number = i;
            sprites.push_back(&s);
            sprite_objects.push_back(&o);
            // List order decides the reveal order: sprite 2 comes up before sprite 3.
            follow->checkpoints.push_back(&o);
        }
        world().end_build();
        player = &flyer("Aircraft", "Player", kParked);
        frames(1);
    }

    // Flies `who` into sprite `i`, back out, and waits long enough for a passed sprite to go.
    void pass(int i, td::SceneObject* who = nullptr) {
        if (!who) who = player;
        who->transform().set_position({10.0f * static_cast<float>(i), 0.0f, 0.0f});
        frames(2);
        who->transform().set_position(kParked);
        // Twelve frames of 1/60 s make 0.2 s, twice the tenth of a second a passed sprite remains.
        frames(12);
    }

    // A removed sprite leaves a null entry, reported as not shown. It reads through `follow`, so
    // the list object must still exist; the test that destroys it uses exists() instead.
    bool shown(int i) const {
        auto* o = follow->checkpoints[static_cast<std::size_t>(i)];
        return o && o->active_self();
    }

    std::size_t collect_sounds() const {
        std::size_t n = 0;
        for (const auto& e : audio->log())
            if (e.clip == "collect") ++n;
        return n;
    }

    td::AudioSystem* audio = nullptr;
    Follow_Checkpoints* follow = nullptr;
    // Non-owning, and not cleared when a sprite is removed, so check exists() before dereferencing
    // an entry.
    std::vector<destroy_this*> sprites;
    std::vector<td::SceneObject*> sprite_objects;
    td::SceneObject* player = nullptr;
};

// The reveal depends on how many shown sprites were passed, not on which: passing 1 first still
// brings up 2, and passing 0 next brings up 3.
TEST_F(ObjectivesCheckpointTest, PassingCheckpointsRevealsTheHiddenOnesInOrder) {
    struct Step {
        int pass;
        // Not compared on a step that passes sprite 2 itself.
        bool two_shown;
        bool three_shown;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"1, 0, 2", {{1, true, false}, {0, true, true}, {2, true, true}}},
        {"0, 2, 1", {{0, true, false}, {2, true, true}, {1, false, true}}},
        // A hidden sprite has no trigger: flying through where it stands does nothing.
        {"hidden 3, then 0", {{3, false, false}, {0, true, false}}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // GoogleTest has already run SetUp once; running it again gives each row a new engine, a
        // zero count and all four sprites.
        SetUp();
        ASSERT_EQ(Follow_Checkpoints::Chk_instance, follow);
        int counted = 0;
        for (const auto& step : tc.steps) {
            SCOPED_TRACE(step.pass);
            // Read before the pass, because afterwards a passed sprite is gone and would look as
            // if it had never been shown.
            const bool was_shown = shown(step.pass);
            pass(step.pass);
            if (was_shown) ++counted;
            EXPECT_EQ(shared().game_manager.sprite_obj_count, counted);
            // A passed sprite is gone: its entry now counts as absent.
            if (step.pass != 2) {
                EXPECT_EQ(shown(2), step.two_shown);
            }
            EXPECT_EQ(shown(3), step.three_shown);
        }
        TearDown();
    }
}

TEST_F(ObjectivesCheckpointTest, OnlyThePlayerCountsAndEachSpriteCountsOnce) {
    auto& stranger = flyer("Bird", "segull", kParked);
    frames(1);
    pass(0, &stranger);
    // Must be an ASSERT: the lines below dereference sprite 0.
    ASSERT_TRUE(exists("Sprite0")) << "a stranger removed the sprite";
    EXPECT_EQ(shared().game_manager.sprite_obj_count, 0);
    EXPECT_TRUE(sprites[0]->play_once);
    EXPECT_FALSE(shown(2));
    EXPECT_TRUE(sprite_objects[0]->get_component<td::BoxCollider>()->enabled());
    EXPECT_EQ(sprite_objects[0]->get_component<td::MeshRenderer>()->material_color, td::Color::white());
    EXPECT_EQ(collect_sounds(), 0u);

    // The aircraft enters; a second report for the same sprite before it goes changes nothing.
    player->transform().set_position({0.0f, 0.0f, 0.0f});
    // One frame is shorter than the removal delay, so the sprite can still be inspected.
    frames(1);
    ASSERT_TRUE(exists("Sprite0"));
    EXPECT_EQ(shared().game_manager.sprite_obj_count, 1);
    EXPECT_FALSE(sprites[0]->play_once);
    // Called directly because the first entry has switched the collider off, as checked below.
    sprites[0]->on_trigger_enter(*player->get_component<td::BoxCollider>());
    EXPECT_EQ(shared().game_manager.sprite_obj_count, 1);
    EXPECT_TRUE(shown(2));
    EXPECT_FALSE(shown(3)) << "a repeated report revealed another checkpoint";
    EXPECT_EQ(collect_sounds(), 1u);

    EXPECT_FALSE(sprite_objects[0]->get_component<td::BoxCollider>()->enabled());
    EXPECT_EQ(sprite_objects[0]->get_component<td::MeshRenderer>()->material_color, kGreen);
}

TEST_F(ObjectivesCheckpointTest, APassedSpriteIsRemovedATenthOfASecondLater) {
    player->transform().set_position({10.0f, 0.0f, 0.0f});
    frames(1);
    ASSERT_EQ(shared().game_manager.sprite_obj_count, 1);
    // The loop's one-second limit ends the test with a failed comparison, not a hang, if the
    // sprite stays.
    const double passed_at = time().time;
    while (exists("Sprite1") && time().time < passed_at + 1.0) frames(1);
    // Time is seen only at frame ends, hence a tolerance of one and a half frames, 0.025 s.
    EXPECT_NEAR(time().time - passed_at, destroy_this::kRemoveDelay, 1.5 * kFrame);
    EXPECT_EQ(follow->checkpoints[1], nullptr);
    // The other sprites and the checkpoint list are untouched.
    EXPECT_TRUE(exists("Sprite0"));
    EXPECT_EQ(follow->checkpoints[0], sprite_objects[0]);
}

TEST_F(ObjectivesCheckpointTest, EveryPassedSpriteAddsOneToTheMissionCount) {
    shared().game_manager.sprite_obj_count = 0;
    // Sprites 0 and 1 must go first: their passes reveal 2 and 3, which would not count while
    // hidden.
    pass(0);
    pass(1);
    pass(2);
    pass(3);
    EXPECT_EQ(shared().game_manager.sprite_obj_count, 4);
    EXPECT_EQ(collect_sounds(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(exists("Sprite" + std::to_string(i))) << i;
}

TEST_F(ObjectivesCheckpointTest, ASceneWithoutTheCheckpointListStillCountsSprites) {
    world().destroy(follow->object());
    // Destruction takes effect by the end of a frame, and only then is the static instance
    // expected to be null.
    frames(1);
    ASSERT_EQ(Follow_Checkpoints::Chk_instance, nullptr);
    pass(0);
    EXPECT_EQ(shared().game_manager.sprite_obj_count, 1);
    EXPECT_FALSE(exists("Sprite0"));
}

}  // namespace
}  // namespace game::test
