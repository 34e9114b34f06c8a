// The game in a window: an SDL window drawing the scene and canvas, SDL input feeding the engine,
// SDL audio sounding it. Logic runs at its fixed 60 Hz step whatever the display does; drawing
// follows vsync. Only built with the window layer (TOUCHDOWN_HAVE_WINDOW).
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "apps/touchdown/replay_actions.h"
#include "apps/touchdown/runtime_setup.h"

namespace td {
class Engine;
namespace frontend {
class Window;
class Font;
class Renderer;
class SdlInput;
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
    bool paced = true;                // frames presented for someone else wait for their time (tests: false)
    int aircraft = -1;                // the bot's aircraft; below 0, the one chosen in the game
    int last_mission = 21;            // the bot's game (play_in_window) stops after this mission
    std::filesystem::path font_file;  // empty: the built-in default
    std::filesystem::path content_dir;     // where the look table is (empty: the default content folder)
    std::filesystem::path screenshot_dir;  // where F12 writes (the data directory)
    // Record the game to this file for `touchdown replay` (empty: no recording). Not with `bot`.
    std::filesystem::path record;
};

// Thrown out of a frame driven by someone else (the campaign road of `play --bot`) when the player
// closes the window; the frame it ends in has run to its end.
class WindowClosed : public std::exception {
  public:
    const char* what() const noexcept override { return "the window was closed"; }
};

// Tells the renderer where the mission's joystick pad lies (none outside a mission).
void show_joystick_pad(td::frontend::Renderer& renderer);

// The keys, mouse, touch and controller mappings, as `touchdown play --help` and the README list them.
std::string window_controls_help();

class WindowGame {
  public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    // Opens the window, its font and renderer, and the sound. Throws td::frontend::WindowError
    // (no display, no GL 3.3) or std::runtime_error (no font) with a one-line message.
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

    // Handles every pending SDL event; false once the window has been closed.
    bool pump_events();
    // One fixed step of game logic with this frame's window input (or the bot's).
    void logic_frame();
    // Draws the current state and presents it.
    void draw();
    // The last drawn frame.
    td::frontend::Image read_pixels() const;
    // The real loop: events, logic at the fixed step against the clock, drawing, until the window
    // closes or the game quits; then finish().
    int run(std::ostream& out, std::ostream& err);
    // For frames driven by someone else: after every engine frame, handle events, draw and present,
    // paced to the fixed step's rate. Closing the window throws WindowClosed out of that frame.
    void present_every_frame();
    void present_frame();

    bool paused_by_focus() const { return focus_paused_; }
    // The line about the last screenshot (F12 saves one with the next drawn frame).
    const std::string& screenshot_note() const { return screenshot_note_; }
    td::frontend::SdlInput* input() const { return input_; }
    td::frontend::Renderer& renderer() const { return *renderer_; }
    td::frontend::Window& window() const { return *window_; }
    std::uint64_t frames() const { return frames_; }

  private:
    void on_focus_lost();
    // Applies one of the window's own actions on the game, and records it when recording.
    bool act(ActionKind kind, const td::SceneObject* target, std::string_view path, float value = 0.0f);
    // The object's path for an action on it while recording (looked up again, so for rare actions).
    std::string path_for_replay(const td::SceneObject& object);
    void scene_unloading();
    void scene_swapped();
    void apply_controls();
    void press_flowed_buttons();
    void update_sound();
    void save_screenshot();

    td::Engine& engine_;
    WindowGameConfig config_;
    std::unique_ptr<td::frontend::Window> window_;
    std::unique_ptr<td::frontend::Font> font_;
    std::unique_ptr<td::frontend::Renderer> renderer_;
    std::unique_ptr<td::frontend::Mixer> mixer_;
    std::unique_ptr<td::frontend::AudioDevice> audio_;
    std::unique_ptr<BotPilot> pilot_;
    std::unique_ptr<ReplayRecorder> recording_;
    int ambiguous_actions_ = 0;                // recorded on an object another one shares its path with
    td::frontend::SdlInput* input_ = nullptr;  // owned by the engine's Input system
    std::uint64_t frames_ = 0;
    bool scene_dirty_ = true;  // a scene came in since the controls were resolved
    bool closed_ = false;
    bool finished_ = false;
    bool controllers_ = false;  // SDL's controller support started
    bool focus_paused_ = false;
    bool minimised_ = false;
    bool want_screenshot_ = false;
    std::string screenshot_note_;  // what the last F12 wrote, until the loop reports it
    bool layout_current_ = false;  // the renderer's layout was drawn from the scene now loaded
    int held_finger_ = -1;         // the finger holding a flowed button down
    const td::SceneObject* held_button_ = nullptr;
    struct Controls;
    std::unique_ptr<Controls> controls_;
    struct Presenter;
    Presenter* presenter_ = nullptr;  // owned by the engine
    struct SceneWatch;
    SceneWatch* watch_ = nullptr;  // owned by the engine
    double present_due_ = 0.0;
};

// `touchdown play` in a window on the store of `options.data_dir` (in memory when empty). Returns -1
// (after one line on `err`) when no window could be opened, so the caller can play headless
// instead; otherwise 0, or 1 when the game (or the bot's road) did not end well or a save failed.
int play_in_window(const Options& options, const WindowGameConfig& config, std::ostream& out,
                   std::ostream& err);

}  // namespace touchdown
