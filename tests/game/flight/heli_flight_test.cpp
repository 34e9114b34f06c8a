// The flight step: stall, resting on the gear, the ceiling, boost and hold easing, the speed
// read-out, the engine pitch, the attitude indicator and the start-up schedule.
#include <cmath>
#include <cstring>

#include "engine/math/scalar.h"
#include "engine/storage/settings_store.h"
#include "game/core/keys.h"
#include "game/core/messages.h"
#include "tests/game/flight/heli_fixture.h"

namespace game::heli_test {
namespace {

using HeliFlight = HeliFixture;

// The remaining fraction of a gap after one second of per-frame easing at `rate` per second.
double eased_second(double rate) {
    // Each frame keeps 1 - rate/60 of the gap, and sixty frames multiply that factor sixty times.
    // Rate 0.8 leaves about 0.447, slightly less than the 0.449 that continuous decay would leave,
    // which is why the tests use the per-frame form.
    return std::pow(1.0 - rate / 60.0, 60.0);
}

TEST_F(HeliFlight, ThrottleCutInTheAirStallsIntoTheFallCameraNoseDownWithGravity) {
    build({.start = {0.0f, 100.0f, 0.0f}, .surface = Surface::None, .tune = [](HeliController& h) {
               h.speed = 0.5f;
           }});
    shared().joystick.position = {0.0f, 0.0f};

    // speed eases from 0.5 toward 0 at 0.2 per second and reaches 0.1 after about 8 s.
    seconds(7.5);
    // The two waits straddle the stall threshold of 0.1: 0.5 decayed at 0.2 per second is about
    // 0.111 after 7.5 s and 0.091 after 8.5 s. A change to the easing rate or the threshold shows
    // up in one of the two groups of checks.
    EXPECT_GT(heli->speed, 0.1f);
    EXPECT_FALSE(HeliController::isGravity);
    EXPECT_FALSE(body->use_gravity);
    EXPECT_EQ(enabled_camera(), 0);

    seconds(1.0);
    EXPECT_LE(heli->speed, 0.1f);
    EXPECT_TRUE(HeliController::isGravity);
    EXPECT_TRUE(body->use_gravity);
    EXPECT_EQ(enabled_camera(), HeliController::kFallCamera);
    EXPECT_EQ(heli->camera_Index, 0) << "the fall camera leaves the cycle index alone";

    // The stick no longer reaches the smoothed input once the aircraft stalls.
    const td::Vec2 frozen = heli->joyPos;
    // The stick moves to full deflection only after the stall, so if input were still read, joyPos
    // would move visibly within the three seconds. The comparisons below are exact because a
    // frozen value must not change at all.
    shared().joystick.position = {1.0f, 1.0f};
    const float height_before = position().y;
    seconds(3.0);
    EXPECT_EQ(heli->joyPos.x, frozen.x);
    EXPECT_EQ(heli->joyPos.y, frozen.y);
    EXPECT_LT(position().y, height_before - 10.0f) << "gravity pulls the aircraft down";
    // The fall pulls the nose toward 18 degrees at 2/s while the pitch step still eases it toward
    // the frozen stick (about 0) at 1/s, so it settles nose-down between the two, near 12.
    EXPECT_GT(heli->rot.x, 10.0f);
    // The balance point follows from the two rates: at 12 degrees the pull is 2 x (18 - 12) = 12
    // down and 1 x 12 back up. The bounds leave room for the approach to it.
    EXPECT_LT(heli->rot.x, 18.0f);
}

TEST_F(HeliFlight, ThrottleZeroOnTheRunwayRestsAtTheFloorOnItsGear) {
    struct Case {
        float start_y;
        const char* what;
    };
    for (const Case& c : {Case{2.0f, "parked at the floor"}, Case{1.6f, "placed below it"}}) {
        SCOPED_TRACE(c.what);
        // gtest has already run SetUp for the test, so each case tears that fixture down before
        // building its own. The last case is left for gtest to tear down.
        TearDown();
        SetUp();
        build({.start = {0.0f, c.start_y, 0.0f}, .surface = Surface::Ground});
        shared().joystick.position = {1.0f, 0.0f};
        seconds(3.0);
        // The case that starts at 1.6 must be lifted to the floor, not merely kept from sinking
        // further, so both cases end at the same height.
        EXPECT_FLOAT_EQ(position().y, 2.0f);
        // No throttle in the air ends in a fall, but an aircraft standing on its gear must not be
        // taken for a stalled one: no gravity, no failure, no change of camera.
        EXPECT_FALSE(HeliController::isGravity);
        EXPECT_FALSE(body->use_gravity);
        EXPECT_FALSE(Game_Manager::isFailed);
        EXPECT_EQ(enabled_camera(), 0);
        EXPECT_FALSE(rayCast::isWater);
    }
}

TEST_F(HeliFlight, TheFloorHoldsOnlyAGearDownAircraftOverDryGround) {
    struct Case {
        const char* what;
        Surface surface;
        bool gear_down;
        bool held;
    };
    for (const Case& c : {Case{"gear down on ground", Surface::Ground, true, true},
                          Case{"gear down over water", Surface::Water, true, false},
                          Case{"gear up on ground", Surface::Ground, false, false}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Nose down at a speed that neither stalls nor sinks: only the floor keeps it at 2.0.
        build({.start = {0.0f, 2.0f, 0.0f},
               .start_euler = {20.0f, 0.0f, 0.0f},
               .surface = c.surface,
               .tune = [&c](HeliController& h) {
                   h.speed = 0.5f;
                   h.isLandingGear = c.gear_down;
               }});
        // The first frame belongs to start-up, where a ground start sets the throttle back to 0. A
        // throttle set before it would be lost, so the value is given afterwards.
        frames(1);
        // The throttle matches the speed of 0.5 so that the aircraft keeps flying. Any loss of
        // height then comes from its nose-down path.
        throttle->set_value(0.5f);
        shared().joystick.position = {0.0f, 1.0f};
        seconds(0.6);  // the water probe has answered
        const float y = position().y;
        if (c.held) {
            EXPECT_FLOAT_EQ(y, 2.0f);
        } else {
            EXPECT_LT(y, 1.9f);
        }
        // The sinking cases descend under power. If gravity had switched on, the height check
        // would pass for the wrong reason.
        EXPECT_FALSE(HeliController::isGravity);
    }
}

TEST_F(HeliFlight, OnTheGroundTheBankIsHeldButTheHeadingFollowsTheStick) {
    build({.start = {0.0f, 2.0f, 0.0f}, .surface = Surface::Ground, .tune = [](HeliController& h) {
               h.speed = 0.5f;
           }});
    frames(1);
    throttle->set_value(0.5f);
    shared().joystick.position = {1.0f, 0.0f};
    seconds(3.0);
    EXPECT_FLOAT_EQ(position().y, 2.0f);
    // The comparison is exact because the stick is held fully right: a single eased step of bank
    // would already leave a nonzero angle.
    EXPECT_EQ(heli->rot.z, 0.0f) << "no bank at or below 2.2";
    EXPECT_GT(heli->rot.y, 1.0f) << "heading turns right with joyPos.x * speed";
}

TEST_F(HeliFlight, ClimbingIntoTheCeilingHoldsTheHeightJustBelowIt) {
    build({.start = {0.0f, 140.0f, 0.0f},
           .start_euler = {-30.0f, 0.0f, 0.0f},
           .max_pace = true,
           .surface = Surface::None,
           .tune = [](HeliController& h) { h.speed = 1.0f; }});
    // As in the other ground starts, the throttle can be raised only after the start-up frame has
    // pulled it back.
    frames(1);
    throttle->set_value(1.0f);
    shared().joystick.position = {0.0f, -1.0f};  // pull up: nose up
    float highest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        frames(1);
        // The peak is taken frame by frame, since an overshoot corrected one frame later would not
        // show in the final height.
        highest = std::max(highest, position().y);
    }
    EXPECT_FLOAT_EQ(position().y, 149.999f);
    EXPECT_LE(highest, 149.999f + 1e-4f);
    // delta_angle gives the signed shortest turn, so a nose-up pitch stored as 330 counts as -30.
    // A plain comparison with 0 would misread it.
    EXPECT_LT(td::delta_angle(0.0f, heli->rot.x), 0.0f) << "still nose up against the ceiling";
}

TEST_F(HeliFlight, HoldingTheHoldButtonDrainsBoostAndSpeed) {
    build({.start = {0.0f, 50.0f, 0.0f}, .surface = Surface::None, .tune = [](HeliController& h) {
               h.speed = 1.0f;
           }});
    frames(1);
    throttle->set_value(1.0f);
    activator->buttonHold = true;
    // Sixty frames are one second, so eased_second applies directly. The speed should drop to
    // about 0.819 x 0.365 = 0.299 of its starting 1.0, and the boost factor of 0 is what turns the
    // throttle's own target into 0.
    frames(60);
    EXPECT_EQ(heli->speedBoost, 0.0f);
    // Both the throttle step (rate 0.2, toward throttle x 0) and the hold (rate 1) pull toward 0.
    EXPECT_NEAR(heli->speed, eased_second(0.2) * eased_second(1.0), 0.01);
    EXPECT_TRUE(heli->btnHold->active_self());

    activator->buttonHold = false;
    frames(60);
    // The boost climbs from the 0 that the hold left behind, so the covered part is 1 - 0.447,
    // about 0.553.
    EXPECT_NEAR(heli->speedBoost, 1.0 - eased_second(0.8), 1e-3) << "eases back toward 1.0 with boost off";
    EXPECT_FALSE(heli->btnHold->active_self());
}

TEST_F(HeliFlight, BoostFactorEasesBackToItsRestValueAtRatePointEight) {
    struct Case {
        const char* what;
        bool boost_on;
        bool surge;
        float rest;
    };
    for (const Case& c :
         {Case{"surge, boost off", false, true, 1.0f}, Case{"surge, boost on", true, true, 1.35f},
          Case{"boost switched on", true, false, 1.35f}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        build({.start = {0.0f, 50.0f, 0.0f}, .surface = Surface::None, .tune = [](HeliController& h) {
                   h.speed = 1.0f;
               }});
        frames(1);
        throttle->set_value(1.0f);
        // The boost factor is set by hand so that the cases do not depend on what the first frame
        // made of it. The buttons below then start from a known value.
        heli->speedBoost = 1.0f;
        if (c.boost_on) heli->boostButton();
        EXPECT_EQ(heli->isBoost, c.boost_on);
        EXPECT_EQ(heli->x1Btn->active_self(), !c.boost_on);
        EXPECT_EQ(heli->xxBtn->active_self(), c.boost_on);
        // The surge comes after the boost switch because both write speedBoost. In the other order
        // the switch would overwrite the 8.0 expected below.
        if (c.surge) heli->speedboostbtn();
        const float from = heli->speedBoost;
        EXPECT_EQ(from, c.surge ? 8.0f : 1.35f);
        frames(60);
        // With the surge, 8.0 falls to about 1 + 7 x 0.447 = 4.13 with boost off and 1.35 + 6.65 x
        // 0.447 = 4.32 with it on. In the third case the factor already stands at its rest value,
        // so there is no gap to close and it stays at 1.35.
        EXPECT_NEAR(heli->speedBoost, c.rest + (from - c.rest) * eased_second(0.8), 2e-3);
    }
}

TEST_F(HeliFlight, BoostButtonTogglesFactorAndIndicators) {
    build();
    frames(1);
    heli->boostButton();
    EXPECT_TRUE(heli->isBoost);
    // No frame runs between the presses, so the factor must jump at once. Easing belongs to the
    // flight step and would give a value in between.
    EXPECT_EQ(heli->speedBoost, 1.35f);
    heli->boostButton();
    EXPECT_FALSE(heli->isBoost);
    EXPECT_EQ(heli->speedBoost, 1.0f);
    EXPECT_TRUE(heli->x1Btn->active_self());
    EXPECT_FALSE(heli->xxBtn->active_self());
}

TEST_F(HeliFlight, SpeedReadOutAndNeedle) {
    build();
    frames(1);
    struct Case {
        float speed;
        const char* text;
        float needle_z;  // world Euler z as reported, in [0, 360)
    };
    // The needle angle is 108 - 0.5 x displayV, wrapped into [0, 360). At speed 1, displayV is 280
    // and 108 - 140 = -32 reads as 328. At speed 2 it is 560, giving -172, read as 188. The texts
    // fit two thirds of displayV, rounded and padded to three digits: 186.7 gives 187 and 9.3
    // gives 009.
    for (const Case& c : {Case{1.0f, "187", 328.0f}, Case{0.0f, "000", 108.0f}, Case{0.05f, "009", 101.0f},
                          Case{2.0f, "373", 188.0f}}) {
        SCOPED_TRACE(c.text);
        heli->speed = c.speed;
        heli->speedo();
        EXPECT_FLOAT_EQ(heli->displayV, c.speed * 280.0f);
        EXPECT_EQ(speed_label->text, c.text);
        EXPECT_NEAR(heli->uiNeedle->transform().euler_angles().z, c.needle_z, 1e-3);
    }
}

TEST_F(HeliFlight, TheNeedleEndsAsSettingItEveryFrameLeavesIt) {
    // The needle is set again only when its setting or its transform chain changed. A twin beside
    // it, set every time as plainly written, must hold the very same rotation throughout: while
    // the speed creeps, holds, after the panel above both turns and after something else turns
    // the needle itself. Turns about z alone leave the setting as it was, so only the chain
    // tells them.
    build();
    frames(1);
    td::SceneObject& panel = make("Panel");
    td::SceneObject& twin = make("Twin", {}, &panel);
    // Needle and twin share the panel as parent, so a turn of the panel reaches both and their
    // local rotations stay comparable.
    heli->uiNeedle->set_parent(&panel);
    auto plain = [&] {
        td::Transform& t = twin.transform();
        // The x and y handed back come from the current rotation, so the result of one call feeds
        // the next. Leaving a call out is right only when it would have changed nothing.
        const td::Quat q = t.rotation();
        t.set_euler_angles({q.x, q.y, 108.0f - 0.5f * heli->displayV});
    };
    auto same = [&] {
        const td::Quat a = heli->uiNeedle->transform().local_rotation();
        const td::Quat b = twin.transform().local_rotation();
        // The comparison is by bytes, so a difference in the last bit fails, as does a zero of the
        // other sign, which a comparison with == would let pass.
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    struct Case {
        td::Vec3 panel, needle, panel_turn, needle_turn;
    };
    // The first case tilts the panel about several axes. The second turns about z alone, where the
    // values passed to the needle stay the same and a check of those values would miss the turn.
    for (const Case& c :
         {Case{{10.0f, 20.0f, 5.0f}, {3.0f, -4.0f, 60.0f}, {-30.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
          Case{{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 60.0f}, {0.0f, 0.0f, 40.0f}, {0.0f, 0.0f, 1.0f}}}) {
        panel.transform().set_euler_angles(c.panel);
        for (td::SceneObject* o : {heli->uiNeedle, &twin}) o->transform().set_euler_angles(c.needle);
        for (int i = 0; i < 300; ++i) {
            // Speed creeps for 100 calls, then holds 0.6 and later 0.7. The panel turn at call 150
            // and the needle turn at call 250 both fall inside a hold, so no change of speed can
            // trigger the update in their place.
            heli->speed = i < 100 ? 0.5f + static_cast<float>(i) * 1e-4f : (i < 200 ? 0.6f : 0.7f);
            if (i == 150) panel.transform().set_euler_angles(c.panel_turn);
            if (i == 250)
                for (td::SceneObject* o : {heli->uiNeedle, &twin})
                    o->transform().set_local_euler_angles(c.needle_turn);
            heli->speedo();
            plain();
            ASSERT_TRUE(same()) << "call " << i;
        }
    }
}

TEST_F(HeliFlight, OnlyAircraftOneVariesTheEnginePitchWithSpeed) {
    for (int number : {0, 1, 2}) {
        SCOPED_TRACE(number);
        TearDown();
        SetUp();
        build({.start = {0.0f, 50.0f, 0.0f},
               .surface = Surface::None,
               .plane_number = number,
               .tune = [](HeliController& h) { h.speed = 0.79f; }});
        frames(1);
        throttle->set_value(0.79f / 1.1f);
        frames(1);
        // The pitch target is speed / 7.9 + 0.95, so a speed of 0.79 gives 0.1 + 0.95 = 1.05. It
        // is computed for each aircraft, including those whose engine sound ignores it.
        EXPECT_NEAR(heli->speedForSound, heli->speed / 7.9f + 0.95f, 1e-6);
        // Ten seconds let the audio pitch of aircraft 1 settle on the target. For the others the
        // exact 1.0 below shows that the pitch was not touched.
        frames(600);
        if (number == 1) {
            EXPECT_NEAR(engine_audio->pitch, heli->speedForSound, 0.01);
        } else {
            EXPECT_EQ(engine_audio->pitch, 1.0f);
        }
    }
}

TEST_F(HeliFlight, AttitudeIndicatorFollowsPitchAndBank) {
    build({.start = {0.0f, 50.0f, 0.0f},
           .start_euler = {10.0f, 0.0f, 0.0f},
           .surface = Surface::None,
           .tune = [](HeliController& h) { h.speed = 0.5f; }});
    frames(1);
    shared().joystick.position = {1.0f, 0.0f};
    frames(60);
    // For a pure pitch, q.x is the sine of half the angle: 10 degrees give 0.087, which places the
    // indicator at about 21.8. The test reads the rotation after the step, one frame newer than
    // the indicator's, hence the tolerance of 0.5.
    const td::Quat q = aircraft->transform().local_rotation();
    const td::Transform& meter = heli->angleMeter->transform();
    EXPECT_FLOAT_EQ(meter.local_position().x, 7.0f);
    EXPECT_FLOAT_EQ(meter.local_position().z, 3.0f);
    // The indicator reads the rotation as it stood before this frame's step 13.
    EXPECT_NEAR(meter.local_position().y, q.x * 250.0f, 0.5f);
    EXPECT_GT(meter.local_position().y, 5.0f) << "nose down shows as a raised indicator";
    EXPECT_LT(td::delta_angle(0.0f, heli->rot.z), -0.5f) << "stick right banks right (negative z)";
    // The two angles may be reported a full turn apart, such as -20 and 340, so their difference
    // is taken with delta_angle.
    EXPECT_NEAR(td::delta_angle(meter.local_euler_angles().z, heli->rot.z), 0.0f, 1e-3);
}

TEST_F(HeliFlight, StartUpSchedule) {
    // A failure flag left over from an earlier run is planted before the build, so the check for 0
    // proves that start-up clears it.
    engine->store().set_int(keys::Failed, 1);
    build({.tune = [](HeliController& h) { h.Throttle->value = 0.7f; }});
    frames(1);
    EXPECT_EQ(engine->store().get_int(keys::Failed), 0);
    EXPECT_EQ(throttle->value, 0.0f) << "a ground start pulls the throttle back";
    EXPECT_EQ(engine->time().target_frame_rate, 60);
    // The flag reads the other way round from its name: it is true from the start and becomes
    // false when a landing is accepted.
    EXPECT_TRUE(HeliController::islanded_Success);
    EXPECT_EQ(heli->isPlane_Exspeed, 1) << "not a max-pace aircraft";
    EXPECT_FALSE(counter_val->enabled());
    EXPECT_FALSE(heli->alert_for_Altitude->active_self());
    EXPECT_FALSE(heli->Speed_particles->active_self());
    EXPECT_EQ(heli->spText, speed_label);
    // The body is not yet known after the first frame. Code that runs this early must not rely on
    // rig or heightVal, which are checked only after the next wait.
    EXPECT_EQ(heli->rig, nullptr);
    seconds(0.12);
    EXPECT_EQ(heli->rig, body);
    EXPECT_FLOAT_EQ(heli->heightVal, 2.0f);
}

TEST_F(HeliFlight, EngineClipJoinsAfterPointThreeSecondsUnlessLifeCashIsNegative) {
    // Zero is the boundary case: it still lets the engine be heard, and only the negative value
    // keeps it silent.
    for (int cash : {0, 5000, -1}) {
        SCOPED_TRACE(cash);
        TearDown();
        SetUp();
        engine->store().set_int(keys::health_Index, cash);
        build();
        // The waits of 0.25 s and then 0.1 s bracket the 0.3 s delay, so both a clip that comes
        // early and one that comes late fail.
        seconds(0.25);
        EXPECT_EQ(engine_audio->resolved_clip(), nullptr);
        EXPECT_TRUE(engine_audio->mute);
        seconds(0.1);
        const bool heard = cash >= 0;
        EXPECT_EQ(engine_audio->resolved_clip(), heard ? audio->clip(kEngineClip) : nullptr);
        EXPECT_EQ(engine_audio->mute, !heard);
    }
}

TEST_F(HeliFlight, AssigningTheEngineClipKeepsARunningEngineRunning) {
    build();
    frames(1);
    // Another clip is already playing when the engine clip arrives. The swap must carry the
    // playing state over, or the engine would fall silent until something started it again.
    engine_audio->set_clip(audio->clip(kClick));
    engine_audio->play();
    ASSERT_TRUE(engine_audio->is_playing());
    heli->switch_start_sound();
    EXPECT_EQ(engine_audio->resolved_clip(), audio->clip(kEngineClip));
    EXPECT_TRUE(engine_audio->is_playing());
}

TEST_F(HeliFlight, AirborneStartFliesAtPointFourForItsFirstSecondWithTheGearUp) {
    build({.start = {0.0f, 60.0f, 0.0f},
           .airborne = true,
           .surface = Surface::None,
           .tune = [](HeliController& h) { h.Throttle->value = 1.0f; }});
    frames(1);
    EXPECT_FALSE(heli->isLandingGear);
    // gear_anim is true while the gear is free to move, so the raise at start-up does not hold the
    // gear lock. At speed 50 the clip is over almost at once, and the gear seems to have been up
    // from the beginning.
    EXPECT_TRUE(heli->gear_anim);
    EXPECT_TRUE(gear2->is_playing("aircraft_landing_Gear"));
    EXPECT_EQ(gear2->speed("aircraft_landing_Gear"), 50.0f);
    EXPECT_EQ(throttle->value, 1.0f) << "an airborne start keeps the throttle";
    // One frame plus 0.9 s ends just inside the first second, where the speed must be exactly 0.4
    // despite full throttle. The next 0.2 s cross its end.
    seconds(0.9);
    EXPECT_EQ(heli->speed, 0.4f);
    seconds(0.2);
    EXPECT_FALSE(heli->isFly);
    EXPECT_GT(heli->speed, 0.4f) << "eases toward the throttle from now on";
}

TEST_F(HeliFlight, MaxPaceMultipliesForwardMotionByFive) {
    struct Case {
        bool max_pace;
        float metres_per_second;  // 0.4 x multiplier x 10
    };
    for (const Case& c : {Case{false, 4.0f}, Case{true, 20.0f}}) {
        SCOPED_TRACE(c.max_pace);
        TearDown();
        SetUp();
        build({.start = {0.0f, 60.0f, 0.0f},
               .airborne = true,
               .max_pace = c.max_pace,
               .surface = Surface::None});
        frames(1);
        const td::Vec3 from = position();
        // Thirty frames are half a second and stay within the first second, when the speed is
        // fixed at 0.4. The expected distances are therefore 2 m without max pace and 10 m with
        // it.
        frames(30);
        EXPECT_NEAR(position().z - from.z, c.metres_per_second * 0.5f, 0.05f);
    }
}

TEST_F(HeliFlight, FuelOutDropsTheAircraftIntoTheFallCameraWithoutTouchingThePitch) {
    build({.start = {0.0f, 60.0f, 0.0f}, .airborne = true, .surface = Surface::None});
    seconds(0.2);
    const float pitch = heli->rot.x;
    const float z = position().z;
    engine->world().broadcast(*aircraft, messages::fuel_end_force());
    EXPECT_TRUE(HeliController::isGravity);
    EXPECT_TRUE(body->use_gravity);
    EXPECT_EQ(enabled_camera(), HeliController::kFallCamera);
    EXPECT_EQ(heli->rot.x, pitch);
    // No frame has run since z was read, so the push forward happens inside the message itself:
    // 1.5 x 1 x 2 over one 60 Hz frame is about 0.05 m.
    EXPECT_NEAR(position().z - z, 1.5f * 1.0f * kFrame * 2.0f, 1e-4);
}

TEST_F(HeliFlight, BirdStrikeKicksTheSmoothedStickForOneFrame) {
    build({.start = {0.0f, 60.0f, 0.0f}, .airborne = true, .surface = Surface::None});
    frames(5);
    shared().joystick.position = {0.0f, 0.0f};
    HeliController::isPlane_hitted = true;
    frames(1);
    EXPECT_FALSE(HeliController::isPlane_hitted);
    // Set to 0.1 and then eased once toward the stick (0) in the same step.
    EXPECT_NEAR(heli->joyPos.x, 0.1f * (1.0f - kFrame), 1e-5);
    // The kick is not repeated: 0.098 eased for another second at rate 1 leaves about 0.036, below
    // the limit of 0.05. A flag that stayed set would hold the stick near 0.1.
    frames(60);
    EXPECT_LT(heli->joyPos.x, 0.05f);
}

TEST_F(HeliFlight, MissionGuardsFreezeTheFlightStep) {
    struct Case {
        const char* what;
        std::function<void(HeliFixture&)> apply;
    };
    // The actions receive the fixture when they run, because heli and manager are replaced with
    // each rebuild. A pointer captured here would be out of date.
    const Case cases[] = {
        {"failed", [](HeliFixture&) { Game_Manager::isFailed = true; }},
        {"complete (mov_status)", [](HeliFixture& t) { t.heli->comp(); }},
        {"not playing", [](HeliFixture& t) { t.manager->isPlaying = false; }},
        {"low-fuel hold", [](HeliFixture&) { Game_Manager::end_fuel_once = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        build({.start = {0.0f, 60.0f, 0.0f}, .airborne = true, .surface = Surface::None});
        frames(2);
        c.apply(*this);
        const td::Vec3 from = position();
        const float speed = heli->speed;
        frames(30);
        // Unguarded, the aircraft would cover about 2 m in these thirty frames. Exact equality
        // shows that the step is skipped as a whole.
        EXPECT_EQ(position().z, from.z);
        EXPECT_EQ(heli->speed, speed);
    }
}

}  // namespace
}  // namespace game::heli_test
