// Registers every game component class with the engine's registry, by its scene name.
#include "game/core/game_classes.h"

#include "engine/core/reflection.h"
#include "game/ads/ADD2.h"
#include "game/ads/callVideoAd.h"
#include "game/ambient/FloatScript.h"
#include "game/ambient/RotateProperller.h"
#include "game/ambient/Rotate_propeller_new.h"
#include "game/ambient/SmoothFollow2D.h"
#include "game/ambient/Translate.h"
#include "game/ambient/WaveAnimation.h"
#include "game/ambient/WaveMeshAdjustment.h"
#include "game/ambient/staring_rotation.h"
#include "game/audio/MyAudioSettings.h"
#include "game/audio/PlaySound.h"
#include "game/cameras/CameraMove.h"
#include "game/cameras/MouseLookPlus2.h"
#include "game/cameras/SmoothMouseLook.h"
#include "game/cameras/orbit/CameraRotateFinal.h"
#include "game/cameras/rig.h"
#include "game/cameras/turn/CameraRotateFinal.h"
#include "game/flight/Aircraft_Handle.h"
#include "game/flight/HeliController.h"
#include "game/flight/Yoke.h"
#include "game/flight/animateArrow.h"
#include "game/flight/blink.h"
#include "game/flight/boostbtn.h"
#include "game/flight/cameras/AccelerometerCalibrator.h"
#include "game/flight/cameras/CamController.h"
#include "game/flight/cameras/CockpitCam.h"
#include "game/flight/cameras/SmoothFollowBB.h"
#include "game/flight/cameras/SmoothFollowBB1.h"
#include "game/flight/cameras/SmoothFollowCSharp.h"
#include "game/flight/cameras/rotate_cam.h"
#include "game/flight/cameras/rotate_me.h"
#include "game/flight/collisionDetect.h"
#include "game/flight/indictorDir.h"
#include "game/flight/lockRot.h"
#include "game/flight/ochko.h"
#include "game/flight/pessedBrake.h"
#include "game/flight/rayCast.h"
#include "game/flight/speedometer.h"
#include "game/loading/SplashManager.h"
#include "game/loading/sliderMgr.h"
#include "game/menu/LocolizeTest.h"
#include "game/menu/Menu_Manager.h"
#include "game/mission/Follow_Checkpoints.h"
#include "game/mission/Fuel_count_down.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/ParrotWaypoints.h"
#include "game/mission/WayPoint.h"
#include "game/mission/destroyThis.h"
#include "game/mission/destroy_this.h"
#include "game/mission/disable_this.h"
#include "game/mission/followLines.h"
#include "game/mission/plane_activator.h"
#include "game/mission/segal_mov.h"
#include "game/mission/triggerEnterRing.h"
#include "game/store/ScrollRectSnap.h"
#include "game/store/Store_Manager.h"

namespace game {

// Pairs each C++ type with the string scene data knows it by. Nothing registers itself, so a new
// component needs both its include above and a line here. The string is independent of the type:
// renaming a class leaves scenes working as long as the string stays, while changing the string
// leaves objects that carry the old one without a match. Because names are interned as classes
// register, the order of these lines also affects the name numbers, so make_game_engine runs this
// after the engine modules' own registration.
void register_game_classes() {
    // The registry belongs to the process, not to an engine. make_game_engine runs this function
    // for every engine it builds, so a second engine adds the same names to the same registry
    // again. The reference matters too: plain auto would ask for a copy.
    auto& r = td::ClassRegistry::global();
    // Mission flow.
    r.add<Game_Manager>("Game_Manager");
    // Store and rewards.
    r.add<Store_Manager>("Store_Manager");
    r.add<ScrollRectSnap>("ScrollRectSnap");
    // This class and the next two come from the mission folder. The group headings only help the
    // reader; they play no part in the registration.
    r.add<Fuel_count_down>("Fuel_count_down");
    r.add<disable_this>("disable_this");
    r.add<destroyThis>("destroyThis");
    // Mission objectives: aircraft activation and timer, checkpoints, seagull strike, waypoints.
    r.add<plane_activator>("plane_activator");
    r.add<Follow_Checkpoints>("Follow_Checkpoints");
    // Not a repeat of destroyThis above: the two are separate classes with separate headers, and
    // their scene names differ only in the underscore and the capital, so both lines are needed.
    r.add<destroy_this>("destroy_this");
    r.add<segal_mov>("segal_mov");
    r.add<triggerEnterRing>("triggerEnterRing");
    r.add<WayPoint>("WayPoint");
    r.add<followLines>("followLines");
    r.add<ParrotWaypoints>("ParrotWaypoints");
    // Flight: joystick and yoke, instruments and control widgets, follow and utility cameras.
    r.add<Aircraft_Handle>("Aircraft_Handle");
    r.add<Yoke>("Yoke");
    r.add<speedometer>("speedometer");
    r.add<indictorDir>("indictorDir");
    r.add<animateArrow>("animateArrow");
    r.add<blink>("blink");
    r.add<ochko>("ochko");
    r.add<boostbtn>("boostbtn");
    r.add<pessedBrake>("pessedBrake");
    r.add<lockRot>("lockRot");
    r.add<SmoothFollowCSharp>("SmoothFollowCSharp");
    // Three follow cameras share this prefix, each a class of its own under its full name; the
    // shorter name is no alias for the longer.
    r.add<SmoothFollowBB>("SmoothFollowBB");
    r.add<SmoothFollowBB1>("SmoothFollowBB1");
    r.add<rotate_cam>("rotate_cam");
    r.add<rotate_me>("rotate_me");
    r.add<CamController>("CamController");
    r.add<AccelerometerCalibrator>("AccelerometerCalibrator");
    r.add<CockpitCam>("CockpitCam");
    // Loading.
    r.add<sliderMgr>("sliderMgr");
    r.add<SplashManager>("SplashManager");
    // Menu: panels, mission selection and briefing, language switch.
    r.add<Menu_Manager>("Menu_Manager");
    r.add<LocolizeTest>("LocolizeTest");
    // Audio.
    r.add<PlaySound>("PlaySound");
    r.add<MyAudioSettings>("MyAudioSettings");
    // Ads.
    r.add<ADD2>("ADD2");
    r.add<callVideoAd>("callVideoAd");
    // Flight: controller, crash rules, water probe.
    r.add<HeliController>("HeliController");
    r.add<collisionDetect>("collisionDetect");
    r.add<rayCast>("rayCast");
    // Ambient motion.
    r.add<RotateProperller>("RotateProperller");
    r.add<Rotate_propeller_new>("Rotate_propeller_new");
    r.add<Translate>("Translate");
    r.add<FloatScript>("FloatScript");
    r.add<staring_rotation>("staring_rotation");
    r.add<SmoothFollow2D>("SmoothFollow2D");
    r.add<WaveAnimation>("WaveAnimation");
    r.add<WaveMeshAdjustment>("WaveMeshAdjustment");
    // Showcase cameras and the item spinner; the two swipe cameras share a class name in the game,
    // so their scene names carry their kind.
    r.add<CameraMove>("CameraMove");
    // The qualifier selects the type, as the bare class name is not visible from namespace game.
    // One shared string would put two different types under a single scene name.
    r.add<orbit::CameraRotateFinal>("CameraRotateFinal_orbit");
    // The base SwipeCamera has no entry because its constructor is protected and it serves only as
    // a base. Its fields are still described for this class, since
    // turn::CameraRotateFinal::describe forwards to describe_common.
    r.add<turn::CameraRotateFinal>("CameraRotateFinal_turn");
    r.add<SmoothMouseLook>("SmoothMouseLook");
    r.add<MouseLookPlus2>("MouseLookPlus2");
    r.add<rig>("rig");
}

}  // namespace game
