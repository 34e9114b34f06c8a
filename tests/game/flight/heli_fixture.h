// A small mission built in code for the flight tests: an aircraft carrying HeliController,
// Rigidbody, BoxCollider, collisionDetect and rayCast above a slab of ground or water, with the
// throttle, the five in-flight cameras and the crash and landing cameras, the gear button, the
// brake panel, the boundary texts, a Game_Manager, a plane_activator and a PlaySound whose effects
// land in the audio log.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/animation_player.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/runtime/engine.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/audio/PlaySound.h"
#include "game/core/game_engine.h"
#include "game/core/shared_state.h"
#include "game/flight/HeliController.h"
#include "game/flight/collisionDetect.h"
#include "game/flight/rayCast.h"
#include "game/mission/Game_Manager.h"
#include "game/mission/plane_activator.h"

namespace game::heli_test {

// Builds a complete flight scene in code, so that a test can run the real engine and look at the
// results. SetUp creates the engine and registers the sound clips; a test then calls build() with
// a HeliSetup, which creates the objects, wires their references and takes the scene live. After
// that the test advances time with frames() or seconds(), moves the aircraft with place(), and
// reads state through the raw pointers, played() and enabled_camera(). Those pointers refer to
// objects of the engine's world, so they are good only after build() and until TearDown.
enum class Surface { Ground, Water, None };

// The defaults describe an aircraft 2 units above solid ground, not yet flying. Tests name only
// the fields they change, with designated initialisers, so those must follow the declaration order
// here.
struct HeliSetup {
    td::Vec3 start{0.0f, 2.0f, 0.0f};
    td::Vec3 start_euler{0.0f, 0.0f, 0.0f};
    bool airborne = false;  // isFly
    bool max_pace = false;  // isPlane_Max
    Surface surface = Surface::Ground;
    int plane_number = 0;
    // Must not exceed 8, the size of the cams array that build() fills by index. With 0 the
    // controller gets an empty camera list.
    int camera_count = 5;
    // Changes to the scene before it goes live.
    std::function<void(HeliController&)> tune = nullptr;
};

class HeliFixture : public ::testing::Test {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;
    // Clip names of the PlaySound effects the flight rules trigger.
    static constexpr const char* kClick = "click";
    // The clip names link three places: SetUp registers them with the audio system, build()
    // assigns them to the components, and played() looks for them in the log. A new effect needs
    // an entry in all three.
    static constexpr const char* kCrash = "crash";
    static constexpr const char* kLanded = "landed";
    static constexpr const char* kGearIn = "gear_in";
    static constexpr const char* kGearOut = "gear_out";
    static constexpr const char* kBrake = "brake";
    static constexpr const char* kOutOfRoute = "out_of_route";
    static constexpr const char* kEngineClip = "engine_loop";

    void SetUp() override {
        // Shared state outlives a single engine, so it is cleared before the new one is made;
        // otherwise flags from an earlier test would reach this one.
        game::reset_shared_state();
        engine = game::make_game_engine(game::built_in_content_dir());
        audio = &engine->require_system<td::AudioSystem>();
        // Each clip is registered with the same length of 0.5 s.
        for (const char* clip :
             {kClick, kCrash, kLanded, kGearIn, kGearOut, kBrake, kOutOfRoute, kEngineClip})
            audio->add_clip(clip, 0.5);
    }

    void TearDown() override {
        // The engine goes first, so whatever its objects write to shared state while being
        // destroyed is cleared as well. A test may call TearDown and SetUp itself to start over,
        // and must then call build() again.
        engine.reset();
        game::reset_shared_state();
    }

    td::SceneObject& make(std::string name, td::Vec3 position = {}, td::SceneObject* parent = nullptr) {
        td::SceneObject& o = engine->world().create_object(std::move(name), parent);
        // Set after parenting and in world space, so a child's position is not an offset from its
        // parent.
        o.transform().set_position(position);
        return o;
    }

    // The size is the full edge length, centred on the object: height 1 at y = -0.5 reaches from
    // -1 to 0.
    td::BoxCollider& box(td::SceneObject& o, td::Vec3 size, bool trigger) {
        auto& c = o.add_component<td::BoxCollider>();
        c.size = size;
        c.is_trigger = trigger;
        return c;
    }

    td::AnimationPlayer& player(td::SceneObject& o,
                                std::initializer_list<std::pair<const char*, float>> clips) {
        // Names and lengths are parallel lists: the clip at index i has the length at index i, so
        // both are extended together. Automatic play is off, so a clip runs only when something
        // starts it.
        auto& p = o.add_component<td::AnimationPlayer>();
        p.play_automatically = false;
        for (auto& [name, length] : clips) {
            p.clip_names.emplace_back(name);
            p.clip_lengths.push_back(length);
        }
        return p;
    }

    void build(const HeliSetup& setup = {}) {
        // Written before any object exists, so components already find the chosen aircraft when
        // they start.
        shared().store.plane_number = setup.plane_number;
        auto& world = engine->world();
        // Everything up to end_build() belongs to one batch. This lets references be filled in
        // after add_component(), before the components go live.
        world.begin_build();

        // Mission manager, with the mission under way.
        manager = &make("GameManager").add_component<Game_Manager>();
        // A test that wants the mission rules idle clears this after build(), as the water probe
        // test does.
        manager->isPlaying = true;
        activator = &make("PlaneActivator").add_component<plane_activator>();

        // The sound manager plays its effects at the main camera.
        td::SceneObject& sound_holder = make("Sound");
        sounds = &sound_holder.add_component<PlaySound>();
        // The holder object stands in as the main camera, so no real camera is needed for sounds.
        sounds->main_camera = &sound_holder;
        sounds->buttonClickSound = kClick;
        sounds->explosionSound = kCrash;
        sounds->LandedSuccessfully = kLanded;
        sounds->landing_in = kGearIn;
        sounds->landing_out = kGearOut;
        sounds->brake = kBrake;
        sounds->out_of_route = kOutOfRoute;

        // Ground or water under the aircraft: a slab whose top face is at y = 0.
        if (setup.surface != Surface::None) {
            surface = &make("Surface", {0.0f, -0.5f, 0.0f});
            surface->set_tag(setup.surface == Surface::Water ? "Water" : "Environment");
            // Reaches 1000 units from the origin along x and z. An aircraft placed at x = 5000 is
            // past the edge and has nothing below it.
            box(*surface, {2000.0f, 1.0f, 2000.0f}, false);
        }

        // The aircraft.
        aircraft = &make("Aircraft", setup.start);
        aircraft->set_tag("Player");
        aircraft->transform().set_local_euler_angles(setup.start_euler);
        body = &aircraft->add_component<td::Rigidbody>();
        // Gravity starts off, so a test that finds it on knows the flight or crash code switched
        // it.
        body->use_gravity = false;
        // The crash tests work out their speeds from this mass: a push of 3000 for one 0.02 s step
        // gives 3000 / 1000 x 0.02 = 0.06 m/s. Changing it changes those numbers.
        body->mass = 1000.0f;
        hull = &box(*aircraft, {1.0f, 1.0f, 1.0f}, false);
        heli = &aircraft->add_component<HeliController>();
        crash = &aircraft->add_component<collisionDetect>();
        probe = &aircraft->add_component<rayCast>();
        engine_audio = &aircraft->add_component<td::AudioSource>();
        engine_audio->mute = true;
        engine_audio->loop = true;
        fly_audio = &aircraft->add_component<td::AudioSource>();

        // One object serves as the aircraft, its centre and, below, the crash component's plane,
        // so they all share one position.
        heli->aircraft_obj = aircraft;
        heli->isFly = setup.airborne;
        heli->isPlane_Max = setup.max_pace;
        heli->engineAudio = engine_audio;
        heli->plane_fly = fly_audio;
        heli->plane_audios = {kEngineClip};
        heli->player_center_object = aircraft;

        crash->planeObj = aircraft;

        // Cameras: 0 is the main view; the crash and landing cameras sit outside the list.
        for (int i = 0; i < setup.camera_count; ++i) {
            td::SceneObject& o = make("Cam" + std::to_string(i));
            if (i == 0) o.set_tag(td::Camera::kMainTag);
            auto& cam = o.add_component<td::Camera>();
            // All cameras start disabled, here and below, so one found enabled later was switched
            // on during the test.
            cam.set_enabled(false);
            cams[static_cast<std::size_t>(i)] = &cam;
            heli->All_camera.push_back(&cam);
        }
        crash_cam = &make("CrashCam").add_component<td::Camera>();
        crash_cam->set_enabled(false);
        // The offset is added in world space: a start of {0, 2, 0} puts the camera at {0, 5, -8}
        // whatever the start heading. As a child it then moves with the aircraft.
        land_cam =
            &make("LandCam", setup.start + td::Vec3{0.0f, 3.0f, -8.0f}, aircraft).add_component<td::Camera>();
        land_cam->set_enabled(false);
        heli->mCameraObj = crash_cam;
        heli->missionCompleteCamera = land_cam;

        // Instruments and controls.
        throttle = &make("Throttle").add_component<td::Slider>();
        throttle->touch_input = false;
        heli->Throttle = throttle;
        heli->speedText = &make("SpeedText");
        speed_label = &heli->speedText->add_component<td::Text>();
        heli->uiNeedle = &make("Needle");
        heli->angleMeter = &make("AngleMeter", {7.0f, 0.0f, 3.0f});
        heli->x1Btn = &make("x1");
        heli->xxBtn = &make("xx");
        heli->xxBtn->set_active(false);
        heli->btnHold = &make("Hold");
        heli->btnHold->set_active(false);

        // Gear button: its animation player sits on the controls panel above it.
        td::SceneObject& panel = make("Controls");
        // The player is on the panel, not on the button, so it stays on an active object while the
        // button itself is inactive.
        gear_button_anim = &player(panel, {{"landing_gear_btn", 1.0f}, {"landing_gear_btn_blink", 0.5f}});
        heli->anim_Gear_btn = gear_button_anim;
        heli->landingGear = &make("GearButton", {}, &panel);
        heli->landingGear->set_active(false);
        heli->landingGearPressed = &make("GearPressed", {}, &panel);
        heli->landingGearUnpressed = &make("GearUnpressed", {}, &panel);
        heli->landingGearUnpressed_txt = &make("GearUnpressedText", {}, &panel);
        brake_panel = &make("Brake", {}, &panel);
        brake_panel->set_active(false);
        brake_anim = &player(make("BrakeAnim"), {{"brake_anim", 0.67f}});
        heli->brakeObj = brake_panel;
        heli->anim_Brake_btn = brake_anim;

        // Gear legs: aircraft 1 has its own player, the others share the second.
        gear1 = &player(make("Gear1", {}, aircraft), {{"GearRaise", 2.0f}, {"ladingGear", 2.0f}});
        gear2 = &player(make("Gear2", {}, aircraft), {{"aircraft_landing_Gear", 2.0f}});
        heli->gearAnim = gear1;
        heli->gearAnim2 = gear2;

        // Mission area and route alert.
        center = &make("Center", {0.0f, 0.0f, 0.0f});
        heli->center_object = center;
        // Matches the slab's half width, with the centre object at the origin.
        heli->boundry_val = 1000;
        counter_val = &make("Warning").add_component<td::Text>();
        heli->counter_val = counter_val;
        heli->alert_for_route = &make("RouteAlert");
        heli->alert_for_route->set_active(false);
        counter_text = &make("RouteCount").add_component<td::Text>();
        counter_text->text = "9";
        heli->counter_text = counter_text;
        heli->alert_for_Altitude = &make("AltitudeAlert");
        heli->Speed_particles = &make("SpeedParticles");
        heli->air_particles = &make("AirParticles");

        // Runs last, when every member is set, so it can override any default above or add
        // objects, and still before the scene goes live. The crash tests use it to attach their
        // effect templates.
        if (setup.tune) setup.tune(*heli);
        world.end_build();
    }

    // A trigger zone of `tag`, placed away from the aircraft until moved onto it.
    td::SceneObject& zone(const std::string& tag, td::Vec3 position = {0.0f, 500.0f, 0.0f}) {
        td::SceneObject& z = make("Zone_" + tag, position);
        z.set_tag(tag);
        // At the default height the box spans y from 497 to 503, well above the default start. At
        // y = 20 it spans 17 to 23, between an aircraft at 50 and the slab.
        box(z, {6.0f, 6.0f, 6.0f}, true);
        return z;
    }

    void frames(int n) { engine->run_frames(n, kFrame); }
    void seconds(double s) { engine->run_seconds(s, kFrame); }

    td::Vec3 position() const { return aircraft->transform().position(); }
    void place(td::Vec3 p) { aircraft->transform().set_position(p); }

    // Counts over the whole log of this engine, not since the last call. Only sounds played at a
    // point count; other kinds of audio event are skipped even if the clip matches.
    int played(std::string_view clip) const {
        int n = 0;
        for (const auto& e : audio->log())
            if (e.kind == td::AudioEventKind::AtPoint && e.clip == clip) ++n;
        return n;
    }

    // Index of the only enabled camera of the list, -1 for none, -2 for more than one.
    int enabled_camera() const {
        // The first enabled camera stores its index and any further one turns the result into -2,
        // which then stays: cameras 1 and 3 give -1, 1, -2. The crash and landing cameras are not
        // in the list, so -1 is expected while one of them has the view.
        int found = -1;
        for (std::size_t i = 0; i < heli->All_camera.size(); ++i)
            if (heli->All_camera[i]->enabled()) found = found == -1 ? static_cast<int>(i) : -2;
        return found;
    }

    // The only owner here; the pointers below neither own nor extend the life of what they point
    // to.
    std::unique_ptr<td::Engine> engine;
    td::AudioSystem* audio = nullptr;
    Game_Manager* manager = nullptr;
    plane_activator* activator = nullptr;
    PlaySound* sounds = nullptr;
    td::SceneObject* surface = nullptr;
    td::SceneObject* aircraft = nullptr;
    td::Rigidbody* body = nullptr;
    td::BoxCollider* hull = nullptr;
    HeliController* heli = nullptr;
    collisionDetect* crash = nullptr;
    rayCast* probe = nullptr;
    td::AudioSource* engine_audio = nullptr;
    td::AudioSource* fly_audio = nullptr;
    // Filled from index 0 up to camera_count; with the default of 5 the last three entries stay
    // null.
    std::array<td::Camera*, 8> cams{};
    td::Camera* crash_cam = nullptr;
    td::Camera* land_cam = nullptr;
    td::Slider* throttle = nullptr;
    td::Text* speed_label = nullptr;
    td::AnimationPlayer* gear_button_anim = nullptr;
    td::AnimationPlayer* brake_anim = nullptr;
    td::AnimationPlayer* gear1 = nullptr;
    td::AnimationPlayer* gear2 = nullptr;
    td::SceneObject* brake_panel = nullptr;
    td::SceneObject* center = nullptr;
    td::Text* counter_val = nullptr;
    td::Text* counter_text = nullptr;
};

}  // namespace game::heli_test
