// Class-wide values shared across the game's subsystems. They live for the whole process,
// survive scene loads and start at these initial values; the owning classes expose them under
// their own names (Game_Manager::isComplete is shared().game_manager.isComplete).
// reset_shared_state() restores every initial value, as a new process would have them.
#pragma once

#include <vector>

#include "engine/math/vec.h"

namespace game {

class Game_Manager;
class Store_Manager;
class plane_activator;
class PlaySound;
class Menu_Manager;
class ADD2;
class callVideoAd;
class Follow_Checkpoints;
class Aircraft_Handle;
class SmoothMouseLook;

struct SharedState {
    struct GameManager {
        Game_Manager* instance = nullptr;
        bool isPause = false;
        bool isComplete = false;
        bool isFailed = false;
        bool end_fuel_once = false;
        int score = 0;
        int index = 100000;
        int sprite_obj_count = 0;
        int current_Level_unlocked = 1;
        bool isLevel_Continue = false;
    } game_manager;

    struct HeliController {
        bool islanded_Success = true;
        bool isPlane_hitted = false;
        bool isGravity = false;
    } heli;

    struct PlaneActivator {
        plane_activator* instance = nullptr;
        bool is_missionTimeOver = false;
    } plane_activator;

    struct CollisionDetect {
        bool isWaterDetected = false;
        bool environment_collision = false;
    } collision;

    struct RayCast {
        bool isWater = false;
    } ray_cast;

    struct StoreManager {
        Store_Manager* instance = nullptr;
        int plane_number = 0;
        int healthBundle1_amount = 40000;
        int healthBundle2_amount = 100000;
        int fuel_amount = 11;
    } store;

    struct MenuManager {
        Menu_Manager* instance = nullptr;
        bool isPlay = false;
        bool is_videoForlevel = false;
    } menu;

    struct AudioSettings {
        int background = 1;
        int soundEffects = 1;
    } audio;

    struct Joystick {
        td::Vec2 position{0.0f, 0.0f};
        // Every joystick of the current scene, collected by the first one to update.
        std::vector<Aircraft_Handle*> joysticks;
        bool enumeratedJoysticks = false;
        float tapTimeDelta = 0.1f;
    } joystick;

    struct Accelerometer {
        td::Vec3 FirstInput;
        td::Vec3 CalliberatedInput;
    } accelerometer;

    struct Ambient {
        bool isCollide = false;
    } ambient;

    struct Showcase {
        bool isDrag = false;
        bool isRotateCamera = false;
        SmoothMouseLook* mouse_look = nullptr;
    } showcase;

    struct Sound {
        PlaySound* instance = nullptr;
    } sound;

    struct Ads {
        ADD2* instance = nullptr;
        callVideoAd* video_instance = nullptr;
    } ads;

    struct Loader {
        int levelIndex = 1;
    } loader;

    struct Checkpoints {
        Follow_Checkpoints* instance = nullptr;
    } checkpoints;
};

SharedState& shared();
void reset_shared_state();

}  // namespace game
