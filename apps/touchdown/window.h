// The game in a window: the platform's window (frontend/platform.h) drawing the scene and canvas,
// its input feeding the engine, its audio sounding it. The loop is this class's: logic runs at its
// fixed 60 Hz step whatever the display does, drawing follows vsync. A driver that runs frames
// itself (the campaign's road of `play --bot`, a scenario) calls between_frames() after each, and
// stops when it returns false. Every key and controller button reaches the game as the engine's
// input; what they do is scene data. Only built with the window layer (TOUCHDOWN_HAVE_WINDOW).
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/math/vec.h"
#include "harness/frame_driver.h"
#include "harness/runtime_setup.h"

namespace td {
class Engine;
namespace frontend {
class Platform;
class PlatformInput;
class Font;
class Renderer;
class Mixer;
class AudioDevice;
struct Image;
}  // namespace frontend
}  // namespace td

namespace touchdown {

class BotPilot;
class ReplayRecorder;

struct WindowGameConfig {
    int width = 1280;
    int height = 720;
    bool offscreen = false;  // no display needed (tests, benchmarks)
    bool bot = false;        // the bot flies each mission; the player watches
    bool sound = true;
    bool paced = true;                     // frames another driver runs wait for their time (tests: false)
    int aircraft = -1;                     // the bot's aircraft; below 0, the one chosen in the game
    int last_mission = 21;                 // the bot's game (play_in_window) stops after this mission
    std::filesystem::path font_file;       // empty: the built-in default
    std::filesystem::path content_dir;     // where the look table is (empty: the default content folder)
    std::filesystem::path screenshot_dir;  // where F12 writes (the data directory)
    // The share of the window's size the 3D view is drawn at (render_scale.h), kept in the store
    // for later games; 0: the stored setting.
    float render_scale = 0.0f;
    // Record the game to this file for `touchdown replay` (empty: no recording). Not with `bot`.
    std::filesystem::path record;
};

// Tells the renderer where the mission's joystick pad lies (none outside a mission).
void show_joystick_pad(td::frontend::Renderer& renderer);

// The keys, mouse, touch and controller mappings, as `touchdown play --help` and the README list them.
std::string window_controls_help();

class WindowGame {
  public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    // Opens the platform's window, its font and renderer, and the sound. Throws
    // td::frontend::WindowError (no display, no GL 3.3) or std::runtime_error (no font) with a
    // one-line message.
    WindowGame(td::Engine& engine, const WindowGameConfig& config);
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;
    ~WindowGame();

    // Loads the scene the game starts in; a recorded game takes its start state here, so it starts
    // with this call, before any frame.
    void start(int scene);
    // Ends the recording: writes the file with the state hash the game is in now, which it returns.
    // finish() does this on the way out. Throws std::runtime_error when the file could not be written.
    std::string finish_recording();
    // The way out, whichever way the game ends, once: the recording finished (the line about it on
    // `out`), then the store's pending changes saved; a failure of either is one line on `err`, a
    // failed save naming the keys whose changes are lost. 0, or 1 when something failed. run() ends
    // with it; so does the process when the window system ends it from inside (Xlib exits when the
    // display connection is lost, as when another client destroys the window).
    int finish(std::ostream& out, std::ostream& err);
    const ReplayRecorder* recording() const { return recording_.get(); }

    // Handles every pending event of the platform; false once the window has been closed.
    bool pump_events();
    // One fixed step of game logic with this frame's window input (or the bot's).
    void logic_frame();
    // Draws the current state (present() shows it).
    void draw();
    void present();
    // The last drawn frame.
    td::frontend::Image read_pixels() const;
    // One pass of the real loop at `now` (seconds on a steady clock): the events, the logic frames
    // at the fixed step owed since the last pass, drawing. False once the window has been closed or
    // the game quit. A loop the platform drives (the browser's animation frames) calls it per frame.
    bool run_once(double now, std::ostream& out);
    // The real loop: run_once until it is false; then finish().
    int run(std::ostream& out, std::ostream& err);
    // The sound device (null when the game plays without sound).
    td::frontend::AudioDevice* audio() const { return audio_.get(); }
    // For frames another driver runs (it calls this after each): handles the events, draws and
    // presents, paced to the fixed step's rate. False once the window has been closed: the driver
    // stops, and this frame is not drawn. between_frames_callback() is the same, for a driver's
    // BetweenFrames; while one is in use the window's own bot pilot stays out (the driver has its own).
    bool between_frames();
    BetweenFrames between_frames_callback();

    // The line about the last screenshot (F12 saves one with the next drawn frame).
    const std::string& screenshot_note() const { return screenshot_note_; }
    // The platform's input the engine reads (null for the bot's game, which has none).
    td::frontend::PlatformInput* input() const { return input_; }
    td::frontend::Renderer& renderer() const { return *renderer_; }
    td::frontend::Platform& platform() const { return *platform_; }
    std::uint64_t frames() const { return frames_; }

  private:
    void scene_unloading();
    void scene_swapped();
    // After each logic frame, whoever ran it: the joystick the keys steer, the sound.
    void after_frame();
    // The button the canvas flow placed under a point, by its place in the world (-1: none).
    int placed_button_at(td::Vec2 point) const;
    void update_sound();
    void save_screenshot();

    td::Engine& engine_;
    WindowGameConfig config_;
    std::unique_ptr<td::frontend::Platform> platform_;
    std::unique_ptr<td::frontend::Font> font_;
    std::unique_ptr<td::frontend::Renderer> renderer_;
    std::unique_ptr<td::frontend::Mixer> mixer_;
    std::unique_ptr<td::frontend::AudioDevice> audio_;
    std::unique_ptr<BotPilot> pilot_;
    std::unique_ptr<ReplayRecorder> recording_;
    td::frontend::PlatformInput* input_ = nullptr;  // owned by the engine's Input system
    std::uint64_t frames_ = 0;
    bool scene_dirty_ = true;  // a scene came in since the window looked at it
    bool closed_ = false;
    bool finished_ = false;
    bool driven_ = false;  // another driver runs the frames
    bool want_screenshot_ = false;
    std::string screenshot_note_;  // what the last F12 wrote, until the loop reports it
    bool layout_current_ = false;  // the renderer's layout was drawn from the scene now loaded
    struct SceneWatch;
    SceneWatch* watch_ = nullptr;  // owned by the engine
    double present_due_ = 0.0;
    double loop_time_ = -1.0;  // run_once's last `now` (below 0: not yet run)
    double owed_ = 0.0;        // game time the loop owes the logic
};

// `touchdown play` in a window on the store of `options.data_dir` (in memory when empty). Returns -1
// (after one line on `err`) when no window could be opened, so the caller can play headless
// instead; otherwise 0, or 1 when the game (or the bot's road) did not end well or a save failed.
int play_in_window(const Options& options, const WindowGameConfig& config, std::ostream& out,
                   std::ostream& err);

}  // namespace touchdown
