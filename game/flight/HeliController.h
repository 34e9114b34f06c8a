// HeliController: the player's aircraft in a mission. Each frame it turns the throttle and the
// joystick into speed, pitch, bank, heading and forward motion between a floor and a ceiling, and
// drives the engine pitch, the speed read-out and the attitude indicator. It also owns the landing
// gear, the brake panel and the landing pads, the mission-area and route-zone rules, and the choice
// of in-flight camera.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/ui/number_text.h"

namespace td {
class AnimationPlayer;
class AudioSource;
class Camera;
class Rigidbody;
class Slider;
class Text;
class Transform;
struct AudioClip;
}  // namespace td

namespace game {

class HeliController : public td::GameComponent {
  public:
    // Heights and rates the flight rules are built around.
    static constexpr float kFloorHeight = 2.0f;
    static constexpr float kStallHeight = 2.3f;
    static constexpr float kBankHeight = 2.2f;
    static constexpr float kTakeOffHeight = 3.0f;
    static constexpr float kBrakeHeight = 2.1f;
    static constexpr float kGearBandLow = 4.0f;
    static constexpr float kCeilingMargin = 0.001f;
    static constexpr float kGearLockSeconds = 6.5f;
    static constexpr float kCompleteDelay = 1.4f;
    static constexpr float kBoundaryFailSeconds = 5.0f;
    static constexpr float kHeightTickSeconds = 0.1f;
    static constexpr int kTargetFrameRate = 60;
    // Units a second the aircraft moves per unit of speed and of the pace multiplier.
    static constexpr float kPacePerSpeed = 10.0f;
    // The boost factor with the boost switched on.
    static constexpr float kBoostOnFactor = 1.35f;
    static constexpr int kFallCamera = 4;

    td::SceneObject* aircraft_obj = nullptr;
    td::AnimationPlayer* gearAnim = nullptr;
    td::AnimationPlayer* gearAnim2 = nullptr;
    std::vector<td::Camera*> All_camera;
    int camera_Index = 0;
    td::Camera* mCameraObj = nullptr;
    td::Camera* missionCompleteCamera = nullptr;
    static bool& islanded_Success;
    bool isPlane_Max = false;
    int isPlane_Exspeed = 5;
    // The multiplier of all forward motion once started: isPlane_Exspeed only with isPlane_Max.
    int pace_multiplier() const { return isPlane_Max ? isPlane_Exspeed : 1; }
    int transform_y_val = 150;
    int gear_hide_height = 30;
    static bool& isPlane_hitted;
    int bend_yAxis = 10;
    td::Vec3 rot;
    float speed = 0.0f;
    td::Slider* Throttle = nullptr;
    td::AudioSource* engineAudio = nullptr;
    td::Rigidbody* rig = nullptr;
    float heightVal = 0.0f;
    td::SceneObject* x1Btn = nullptr;
    td::SceneObject* xxBtn = nullptr;
    td::SceneObject* btnHold = nullptr;
    bool isBoost = false;
    float speedBoost = 1.1f;
    float displayV = 0.0f;
    td::SceneObject* speedText = nullptr;
    td::Text* spText = nullptr;
    td::SceneObject* uiNeedle = nullptr;
    td::SceneObject* brakeObj = nullptr;
    float speedForSound = 0.0f;
    td::Vec2 joyPos{0.0f, 0.0f};
    static bool& isGravity;
    td::SceneObject* landingGear = nullptr;
    td::SceneObject* landingGearPressed = nullptr;
    td::SceneObject* landingGearUnpressed = nullptr;
    td::SceneObject* landingGearUnpressed_txt = nullptr;
    bool isLandingGear = true;
    bool gear_anim = true;
    td::SceneObject* center_object = nullptr;
    td::SceneObject* player_center_object = nullptr;
    int boundry_val = 0;
    float boundry_alarming = 0.0f;
    td::Text* counter_val = nullptr;
    td::SceneObject* angleMeter = nullptr;
    // The placement of angleMeter that the attitude indicator moves; taken at start.
    td::Transform* angleVal = nullptr;
    bool mov_status = false;
    td::AnimationPlayer* anim_Gear_btn = nullptr;
    bool landing_Gear_btn_anim = true;
    td::AnimationPlayer* anim_Brake_btn = nullptr;
    bool brake_btn_down_check = true;
    bool brake_btn_up_check = true;
    bool isFly = false;
    bool set_if_Fly = false;
    td::AudioSource* plane_fly = nullptr;
    // Clip names; element 0 is the engine clip. Resolved when the component loads.
    std::vector<std::string> plane_audios;
    float count_down = 9.0f;
    td::SceneObject* alert_for_route = nullptr;
    td::Text* counter_text = nullptr;
    td::SceneObject* alert_for_Altitude = nullptr;
    int player_numb = 0;
    td::SceneObject* Speed_particles = nullptr;
    float particles_activation_height = 10.0f;
    float air_activation = 15.0f;
    td::SceneObject* air_particles = nullptr;

    static void describe(td::ClassBuilder<HeliController>& c);

    void on_load() override;
    void on_start() override;
    void update() override;
    void on_trigger_enter(td::Collider& other) override;
    void on_trigger_stay(td::Collider& other) override;
    void on_trigger_exit(td::Collider& other) override;

    // Start-up steps and bound operations.
    void getComponent();
    void startSound();
    void switch_start_sound();
    void fly_set_false();
    void speedo();
    void boostButton();
    void speedboostbtn();
    void comp();
    void fuel_end_force();
    void reloadScene();
    void button_click_sound();
    void explode_force() {}
    void notification_text(bool gear_text, bool speed_text) {
        (void)gear_text;
        (void)speed_text;
    }

    // Height, gear, brakes and landing.
    void calculateHeight();
    void landing_Gear_btn_down();
    void landingGear_false();
    void play_blink();
    void landingDownGear();
    void gearRise_Anim(bool gearUp, bool land);
    void play_Gear_anim();
    void stopAnim();
    void brake_btn_up();
    void brake_btn_down();
    void brakeObj_false();

    // Mission area and route zones.
    void exceedLimit();
    void boundry_timer();

    // Cameras.
    void switchCamera();
    void switch_cam();
    void planecontroller_destroy();

    // The engine clip (element 0 of plane_audios) as resolved at load; null when it has none.
    const td::AudioClip* engine_clip() const { return plane_clips_.empty() ? nullptr : plane_clips_[0]; }

  private:
    void falling_move(float a, float b, float dt);
    void accept_landing();
    void assign_engine_clip();
    void mission_area_check();
    bool hold_pressed() const;

    // A clip of one of the animation players, found by name once the player has its clips (a
    // player on an object that has never been active has none yet), then kept by index.
    struct ClipRef {
        static constexpr int kUnresolved = -2;
        const char* name;
        int index = kUnresolved;
        // -1 while the player is missing, not yet loaded or without the clip.
        int get(const td::AnimationPlayer* player);
    };

    std::vector<const td::AudioClip*> plane_clips_;
    ClipRef clip_btn_{"landing_gear_btn"};
    ClipRef clip_btn_blink_{"landing_gear_btn_blink"};
    ClipRef clip_brake_{"brake_anim"};
    ClipRef clip_gear_raise_{"GearRaise"};
    ClipRef clip_gear_lower_{"ladingGear"};
    ClipRef clip_gear2_{"aircraft_landing_Gear"};
    td::NumberText speed_text_{"000"};
    // The needle's last setting, and its transform chain's stamp right after it: while neither
    // has changed, setting it again would write the very same rotation.
    td::Vec3 needle_euler_;
    std::uint64_t needle_stamp_ = 0;
    char count_buf_[24] = {};
};

}  // namespace game
