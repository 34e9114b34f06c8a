// The reward ring: flying the player through it pays 1000 coins every pass, stores them, hides the
// ring's visual and clicks; other objects pass for nothing.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/audio/PlaySound.h"
#include "game/core/keys.h"
#include "game/flight/ochko.h"
#include "game/mission/Game_Manager.h"
#include "tests/game/flight/flight_fixture.h"

namespace game::test {
namespace {

// Flies a tagged object through a trigger zone and checks what the pass changes: the score, the
// stored cash, the circle's active flag and the click log. Set-up stores 5000 before it builds the
// manager, the sound player and the ring, so each test adds a flyer, runs one frame and starts
// from that balance. The two tests send the same kind of body along the same path and differ in
// its tag. The base set-up has to run first, because the store, audio and world used here come
// from it.
class InstrumentsRing : public FlightTest {
  protected:
    void SetUp() override {
        FlightTest::SetUp();
        engine->store().set_int(keys::p_Cash, 5000);
        audio->add_clip("click", 0.2);

        world().begin_build();
        make("Game_Manager").add_component<Game_Manager>();
        td::SceneObject& listener = make("Main Camera");
        PlaySound& sound = make("PlaySound").add_component<PlaySound>();
        sound.buttonClickSound = "click";
        sound.main_camera = &listener;

        td::SceneObject& ring = make("Ring", {0.0f, 50.0f, 0.0f});
        td::BoxCollider& zone = ring.add_component<td::BoxCollider>();
        zone.size = {6.0f, 6.0f, 1.0f};
        zone.is_trigger = true;
        circle = &make("Circle", {0.0f, 50.0f, 0.0f}, &ring);
        // The zone sits on the ring and the circle is its child, so hiding the circle leaves the
        // zone in place and a second pass can still pay.
        ring.add_component<ochko>().circle = circle;
        world().end_build();
    }

    td::SceneObject& add_flyer(const char* tag) {
        td::SceneObject& o = make("Flyer", {0.0f, 50.0f, -10.0f});
        o.set_tag(tag);
        o.add_component<td::SphereCollider>().radius = 0.5f;
        td::Rigidbody& body = o.add_component<td::Rigidbody>();
        body.is_kinematic = true;
        body.use_gravity = false;
        return o;
    }

    // Moves the flyer along z from -10 to +10 over a second.
    void fly_through(td::SceneObject& flyer) {
        // Each frame advances a third of a unit, less than the zone's depth of one, so the flyer
        // can't skip the zone between two frames; i = 30 puts it at z = 0.
        for (int i = 0; i <= 60; ++i) {
            flyer.transform().set_position({0.0f, 50.0f, -10.0f + static_cast<float>(i) / 3.0f});
            frame();
        }
    }

    // Counts over the whole log of the test, which is why the second pass expects 2 and not 1.
    int clicks() const {
        int n = 0;
        for (const td::AudioEvent& e : audio->log()) n += e.clip == "click" ? 1 : 0;
        return n;
    }

    td::SceneObject* circle = nullptr;
};

TEST_F(InstrumentsRing, EveryPassOfThePlayerPaysAThousandCoins) {
    td::SceneObject& player = add_flyer("Player");
    frame();
    ASSERT_EQ(Game_Manager::score, 5000);

    fly_through(player);
    EXPECT_EQ(Game_Manager::score, 6000);
    EXPECT_EQ(engine->store().get_int(keys::p_Cash), 6000);
    EXPECT_FALSE(circle->active_self());
    EXPECT_EQ(clicks(), 1);

    player.transform().set_position({0.0f, 50.0f, -10.0f});
    frame();
    fly_through(player);
    EXPECT_EQ(Game_Manager::score, 7000);
    EXPECT_EQ(engine->store().get_int(keys::p_Cash), 7000);
    EXPECT_EQ(clicks(), 2);
}

TEST_F(InstrumentsRing, OtherObjectsPassForNothing) {
    td::SceneObject& bird = add_flyer("Untagged");
    frame();
    fly_through(bird);
    EXPECT_EQ(Game_Manager::score, 5000);
    EXPECT_EQ(engine->store().get_int(keys::p_Cash), 5000);
    EXPECT_TRUE(circle->active_self());
    EXPECT_EQ(clicks(), 0);
}

}  // namespace
}  // namespace game::test
