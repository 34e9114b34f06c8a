// The height tick's gear button band and brake panel, the gear toggle with its 6.5 s lock and its
// clips per aircraft, and the landing pads that complete the mission.
#include "game/core/messages.h"
#include "tests/game/flight/heli_fixture.h"

namespace game::heli_test {
namespace {

// Extends the flight fixture with an aircraft that hangs still. Height and speed then change only
// when a test sets them, so the tick and trigger rules can be checked at exact values.
class HeliLanding : public HeliFixture {
  public:
    // The flight step stands still, so the aircraft stays where a test puts it; the height tick,
    // the triggers and the named operations run as usual.
    void build_frozen(HeliSetup setup) {
        build(setup);
        // The flag is cleared before the first frame, so start-up still runs in that frame but the
        // flight step gets no chance to move the aircraft off its exact height.
        manager->isPlaying = false;
        frames(1);
    }

    // The message is handled before broadcast returns, so tests check the outcome of a press
    // without running a frame.
    void press_gear() { engine->world().broadcast(*aircraft, messages::landingDownGear()); }

    td::SceneObject* gear_button() const { return heli->landingGear; }
};

TEST_F(HeliLanding, GearButtonIsOfferedOnlyBetweenFourAndThirty) {
    struct Case {
        float height;
        bool offered;
    };
    // The band includes its lower end and excludes its upper one: 4.0 is offered, 30.0 is not.
    for (const Case& c : {Case{2.0f, false}, Case{3.9f, false}, Case{4.0f, true}, Case{29.9f, true},
                          Case{30.0f, false}, Case{80.0f, false}}) {
        SCOPED_TRACE(c.height);
        TearDown();
        SetUp();
        build_frozen({.start = {0.0f, c.height, 0.0f}, .surface = Surface::None});
        seconds(0.15);
        EXPECT_EQ(gear_button()->active_self(), c.offered);
        EXPECT_EQ(gear_button_anim->is_playing("landing_gear_btn"), c.offered);
        // The first offer shows the gear-down face.
        EXPECT_EQ(heli->set_if_Fly, c.offered);
        EXPECT_EQ(heli->landingGearUnpressed->active_self(), !c.offered);
        if (!c.offered) continue;
        EXPECT_EQ(gear_button_anim->speed("landing_gear_btn"), 1.0f);
        EXPECT_TRUE(heli->landingGearPressed->active_self());
        EXPECT_FALSE(heli->landingGearUnpressed_txt->active_self());
        EXPECT_FALSE(gear_button_anim->is_playing("landing_gear_btn_blink"));
        seconds(1.0);
        EXPECT_TRUE(gear_button_anim->is_playing("landing_gear_btn_blink")) << "blinks 1 s after showing";
    }
}

TEST_F(HeliLanding, GearButtonIsWithdrawnWhenLeavingTheBandAndOfferedAgainOnReturn) {
    build_frozen({.start = {0.0f, 10.0f, 0.0f}, .surface = Surface::None});
    seconds(0.15);
    ASSERT_TRUE(gear_button()->active_self());

    struct Step {
        float height;
        const char* what;
    };
    // Each step leaves the band and comes back, so the second one starts with the button on offer
    // again.
    for (const Step& s : {Step{35.0f, "above the band"}, Step{3.0f, "below the band"}}) {
        SCOPED_TRACE(s.what);
        place({0.0f, s.height, 0.0f});
        seconds(0.15);
        // The flag drops at once while the object stays for the closing animation. It is the flag,
        // not the object's visibility, that tells whether the button is on offer.
        EXPECT_FALSE(heli->landing_Gear_btn_anim);
        EXPECT_TRUE(gear_button_anim->is_playing("landing_gear_btn"));
        EXPECT_EQ(gear_button_anim->speed("landing_gear_btn"), -1.0f) << "the show animation runs backwards";
        EXPECT_TRUE(gear_button()->active_self()) << "the object goes 1 s later";
        // Waiting out the whole second also makes sure that the delayed hide has run before the
        // aircraft returns. The new offer below is therefore not switched off by the old timer.
        seconds(1.0);
        EXPECT_FALSE(gear_button()->active_self());

        place({0.0f, 10.0f, 0.0f});
        seconds(0.15);
        EXPECT_TRUE(gear_button()->active_self());
        EXPECT_TRUE(heli->landing_Gear_btn_anim);
        EXPECT_EQ(gear_button_anim->speed("landing_gear_btn"), 1.0f);
    }
}

TEST_F(HeliLanding, GearButtonIsNotOfferedWhileFallingOrWhileTheGearMoves) {
    struct Case {
        const char* what;
        bool falling;
        bool gear_moving;
    };
    for (const Case& c : {Case{"falling", true, false}, Case{"gear moving", false, true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        build_frozen({.start = {0.0f, 10.0f, 0.0f}, .surface = Surface::None});
        HeliController::isGravity = c.falling;
        // The flag is true while the gear is at rest, hence the negation: a moving gear means
        // gear_anim is false.
        heli->gear_anim = !c.gear_moving;
        // Half a second covers several height ticks at 10, well inside the band, so the button is
        // withheld by the condition under test and not for want of a tick.
        seconds(0.5);
        EXPECT_FALSE(gear_button()->active_self());
        EXPECT_FALSE(heli->set_if_Fly);
    }
}

TEST_F(HeliLanding, GearToggleLocksForSixAndAHalfSecondsAndPlaysEachAircraftsClips) {
    struct Case {
        int number;
        // A pointer to member is resolved through the fixture at the time of use. SetUp renews the
        // players for each case, so a plain pointer stored in the table would be stale.
        td::AnimationPlayer* HeliFixture::*player;  // null member: no clip for this aircraft
        const char* raise;
        const char* lower;
        float lower_speed;
    };
    // Aircraft 1 has separate clips for raising and lowering. Aircraft 0, 3 and 5 use one clip and
    // lower the gear by playing it at -1. Aircraft 6 plays nothing, yet the lock, the faces and
    // the sounds must work as for the others.
    const Case cases[] = {
        {0, &HeliFixture::gear2, "aircraft_landing_Gear", "aircraft_landing_Gear", -1.0f},
        {1, &HeliFixture::gear1, "GearRaise", "ladingGear", 1.0f},
        {3, &HeliFixture::gear2, "aircraft_landing_Gear", "aircraft_landing_Gear", -1.0f},
        {5, &HeliFixture::gear2, "aircraft_landing_Gear", "aircraft_landing_Gear", -1.0f},
        {6, nullptr, "", "", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        TearDown();
        SetUp();
        build_frozen({.surface = Surface::Ground, .plane_number = c.number});
        seconds(0.2);
        ASSERT_TRUE(brake_panel->active_self()) << "a gear-down aircraft on dry ground shows the brakes";

        // Raise.
        press_gear();
        EXPECT_FALSE(heli->isLandingGear);
        EXPECT_FALSE(heli->gear_anim);
        EXPECT_FALSE(brake_panel->active_self()) << "raising the gear hides the brakes at once";
        EXPECT_FALSE(heli->landingGearPressed->active_self());
        EXPECT_TRUE(heli->landingGearUnpressed->active_self());
        EXPECT_TRUE(heli->landingGearUnpressed_txt->active_self());
        EXPECT_EQ(played(kGearIn), 1);
        EXPECT_EQ(played(kClick), 1);
        if (c.player) {
            td::AnimationPlayer* p = this->*c.player;
            EXPECT_TRUE(p->is_playing(c.raise));
            EXPECT_EQ(p->speed(c.raise), 1.0f);
        } else {
            EXPECT_FALSE(gear1->is_playing());
            EXPECT_FALSE(gear2->is_playing());
        }

        // A second press while the gear moves is ignored.
        seconds(3.0);
        // This press comes 3 s into the lock. The click count stays at 1, so the press is dropped
        // before it plays a sound or changes the gear.
        press_gear();
        EXPECT_FALSE(heli->isLandingGear);
        EXPECT_EQ(played(kClick), 1);
        // The time since the accepted press is now 6.4 s, and 6.6 s after the next wait, on either
        // side of the 6.5 s lock. Had the ignored press restarted the lock, it would last until
        // 9.5 s and the check below would fail.
        seconds(3.4);
        EXPECT_FALSE(heli->gear_anim);
        seconds(0.2);
        EXPECT_TRUE(heli->gear_anim) << "free again 6.5 s after the movement";

        // Lower.
        press_gear();
        EXPECT_TRUE(heli->isLandingGear);
        EXPECT_FALSE(heli->gear_anim);
        EXPECT_TRUE(heli->landingGearPressed->active_self());
        EXPECT_FALSE(heli->landingGearUnpressed->active_self());
        EXPECT_EQ(played(kGearOut), 1);
        if (c.player) {
            td::AnimationPlayer* p = this->*c.player;
            EXPECT_TRUE(p->is_playing(c.lower));
            EXPECT_EQ(p->speed(c.lower), c.lower_speed);
            frames(1);
            // A clip played backwards has to start at its end, since from time 0 it would have
            // nowhere to go. After one frame it should already be a little short of its length.
            if (c.lower_speed < 0.0f) {
                EXPECT_LT(p->time(c.lower), p->length(c.lower)) << "runs down from its end";
            }
            // Only this aircraft has two different clips on one player. If the raise clip went on,
            // both would drive the gear at the same time.
            if (c.number == 1) {
                EXPECT_FALSE(p->is_playing(c.raise)) << "each clip stops the others";
            }
        }
    }
}

TEST_F(HeliLanding, BrakePanelFollowsTouchdownAndItsGuardsSurviveAGearCycle) {
    build_frozen({.surface = Surface::Ground});
    seconds(0.15);
    EXPECT_TRUE(brake_panel->active_self());
    EXPECT_TRUE(brake_anim->is_playing("brake_anim"));
    EXPECT_EQ(brake_anim->speed("brake_anim"), 1.0f);

    // A height of 5 is above the 2.1 limit, so the panel is sent away by playing its clip
    // backwards. The object is switched off only afterwards.
    place({0.0f, 5.0f, 0.0f});
    seconds(0.15);
    EXPECT_EQ(brake_anim->speed("brake_anim"), -1.0f);
    EXPECT_TRUE(brake_panel->active_self()) << "slides away first";
    seconds(0.7);
    EXPECT_FALSE(brake_panel->active_self());

    place({0.0f, 2.0f, 0.0f});
    seconds(0.15);
    EXPECT_TRUE(brake_panel->active_self());

    // Gear up and down again on the ground: the panel stays away until the aircraft has been above 2.1.
    press_gear();
    EXPECT_FALSE(brake_panel->active_self());
    // The wait has to outlast the 6.5 s lock. A shorter one would let the second press be ignored,
    // and the panel would then stay hidden merely because the gear was still up.
    seconds(6.6);
    press_gear();
    seconds(0.5);
    EXPECT_FALSE(brake_panel->active_self());
    // Going above 2.1 and back down arms the panel again. Lowering the gear on the ground is not
    // enough, as the check before this has shown.
    place({0.0f, 5.0f, 0.0f});
    seconds(0.15);
    place({0.0f, 2.0f, 0.0f});
    seconds(0.15);
    EXPECT_TRUE(brake_panel->active_self());
}

TEST_F(HeliLanding, BrakePanelIgnoresWaterAndTheExactBrakeHeight) {
    struct Case {
        const char* what;
        float height;
        Surface surface;
    };
    // At exactly 2.1 the aircraft counts neither as down nor as up, so the panel is neither shown
    // nor hidden.
    for (const Case& c :
         {Case{"over water", 2.0f, Surface::Water}, Case{"at exactly 2.1", 2.1f, Surface::Ground}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        build_frozen({.start = {0.0f, c.height, 0.0f}, .surface = c.surface});
        // The water probe takes a while to answer. A height tick before that would see dry ground
        // and show the brakes, so the answer is set by hand.
        if (c.surface == Surface::Water) rayCast::isWater = true;  // before the first tick
        seconds(1.0);
        EXPECT_FALSE(brake_panel->active_self());
        EXPECT_FALSE(brake_anim->is_playing());
        // Both guards keep their starting value, which shows that neither the showing nor the
        // hiding branch ran. A hidden panel alone would not prove that.
        EXPECT_TRUE(heli->brake_btn_up_check);
        EXPECT_TRUE(heli->brake_btn_down_check);
    }
}

TEST_F(HeliLanding, FinishZoneCompletesOnEntryOnlyWhileMoving) {
    struct Case {
        float speed;
        bool accepted;
    };
    // The limit is inclusive: 0.1 is accepted and 0.0999 is not.
    for (const Case& c : {Case{0.05f, false}, Case{0.0999f, false}, Case{0.1f, true}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.speed);
        TearDown();
        SetUp();
        build_frozen({.start = {0.0f, 20.0f, 0.0f}, .surface = Surface::None});
        heli->speed = c.speed;
        const td::Vec3 land_cam_at = land_cam->transform().position();
        td::SceneObject& finish = zone("srazufin");
        // The zone is moved onto the aircraft, which cannot fly into it while frozen. The overlap
        // then counts as an entry within the next frames.
        finish.transform().set_position(position());
        frames(3);
        EXPECT_EQ(HeliController::islanded_Success, !c.accepted);
        EXPECT_EQ(played(kLanded), c.accepted ? 1 : 0);
        EXPECT_EQ(land_cam->enabled(), c.accepted);
        // On success the landing camera takes over and the aircraft's own cameras are off,
        // reported as -1. Otherwise camera 0 stays on.
        EXPECT_EQ(enabled_camera(), c.accepted ? -1 : 0);
        if (c.accepted) {
            EXPECT_EQ(land_cam->object().parent(), nullptr) << "detached so it stays where it is";
            // The aircraft is moved 50 m away. A camera still attached to it would move along, so
            // an unchanged position proves the detachment.
            place({0.0f, 20.0f, 50.0f});
            frames(1);
            EXPECT_EQ(land_cam->transform().position(), land_cam_at);
        } else {
            // Speeding up inside the zone does not count: only the entry does.
            heli->speed = 1.0f;
            frames(10);
            EXPECT_TRUE(HeliController::islanded_Success);
        }
        // Completion follows the entry with a delay. About 1.3 s after an accepted entry the
        // mission is still open, and 0.2 s later it is complete.
        seconds(1.3);
        EXPECT_FALSE(Game_Manager::isComplete);
        seconds(0.2);
        EXPECT_EQ(Game_Manager::isComplete, c.accepted);
        EXPECT_EQ(heli->mov_status, c.accepted);
    }
}

TEST_F(HeliLanding, LandingPadBrakesOnEntryAndCompletesOnceStoppedInside) {
    struct Case {
        bool gear_down;
        int brake_sounds;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.gear_down);
        TearDown();
        SetUp();
        build_frozen({.start = {0.0f, 20.0f, 0.0f}, .surface = Surface::None});
        heli->isLandingGear = c.gear_down;
        heli->speed = 0.5f;
        td::SceneObject& pad = zone("landstay");
        pad.transform().set_position(position());
        // At speed 0.5 the aircraft stays inside the pad for ten frames without completing. The
        // brake sound belongs to the entry and plays only with the gear down.
        frames(10);
        EXPECT_EQ(played(kBrake), c.brake_sounds);
        EXPECT_TRUE(HeliController::islanded_Success) << "still rolling";

        // The pad asks for the opposite of the finish zone: a speed of 0.1 or less, checked while
        // the aircraft is inside. At exactly 0.1 both accept.
        heli->speed = 0.1f;
        frames(3);
        EXPECT_FALSE(HeliController::islanded_Success) << "the gear is not checked";
        EXPECT_EQ(played(kLanded), 1);
        seconds(1.5);
        EXPECT_TRUE(Game_Manager::isComplete);

        // A second pad later cannot complete the mission again.
        td::SceneObject& second = zone("landstay", {0.0f, 300.0f, 0.0f});
        place(second.transform().position());
        frames(10);
        EXPECT_EQ(played(kLanded), 1);
    }
}

}  // namespace
}  // namespace game::heli_test
