// The window driver: SDL events, the fixed-step loop, the game's controls for keys and controllers,
// pausing on focus loss, screenshots, and the play command's window path.
#ifdef TOUCHDOWN_HAVE_WINDOW

#include "apps/touchdown/window.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "apps/touchdown/bot.h"
#include "apps/touchdown/campaign.h"
#include "apps/touchdown/commands.h"
#include "apps/touchdown/replay.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "frontend/audio_device.h"
#include "frontend/font.h"
#include "frontend/image.h"
#include "frontend/mixer.h"
#include "frontend/renderer.h"
#include "frontend/sdl_input.h"
#include "frontend/window.h"
#include "game/core/shared_state.h"
#include "game/flight/Aircraft_Handle.h"
#include "game/mission/Game_Manager.h"

namespace touchdown {

namespace fr = td::frontend;

void show_joystick_pad(td::frontend::Renderer& renderer) {
    // The pad the knob travels on: centred where it rests, as wide as its travel both ways.
    const auto& sticks = game::Aircraft_Handle::joysticks;
    const game::Aircraft_Handle* stick = sticks.empty() ? nullptr : sticks.front();
    if (stick && stick->is_active_and_enabled() && !stick->touchPad && stick->guiTouchOffset.x > 0.0f)
        renderer.layout().set_pad(stick->guiCenter, stick->guiTouchOffset.x * 2.0f);
    else
        renderer.layout().set_pad({}, 0.0f);
}

namespace {

// The window game that has not finished yet. Xlib ends the process with exit() when the display
// connection breaks or a request fails on a window another client destroyed; the game still
// finishes on the way out.
WindowGame* unfinished_game = nullptr;

void finish_on_exit() {
    if (WindowGame* game = std::exchange(unfinished_game, nullptr)) {
        std::cerr << "play: the window system ended the game (its display connection is gone)\n";
        game->finish(std::cout, std::cerr);
        std::cout.flush();
    }
}

}  // namespace

// The game's own on-screen controls that keys and controller buttons press, resolved per scene.
struct WindowGame::Controls {
    static constexpr const char* kButtonPaths[] = {"FlightUI/Gear", "FlightUI/Brake", "FlightUI/Boost",
                                                   "FlightUI/Hold", "FlightUI/CameraSwitch"};
    static constexpr const char* kThrottlePath = "Canvas/GamePlay/Throttle";
    td::Button* buttons[static_cast<int>(fr::Control::Count)] = {};
    td::Slider* throttle = nullptr;
};

// Presents each frame of an engine driven from elsewhere; the last system, so it sees whole frames.
struct WindowGame::Presenter : td::EngineSystem {
    WindowGame* game = nullptr;
    void end_frame(td::Engine&) override {
        if (game) game->present_frame();
    }
};

// Tells the window when the scene it draws is about to go, whoever drives the frames.
struct WindowGame::SceneWatch : td::EngineSystem {
    WindowGame* game = nullptr;
    void scene_unloading(td::Engine&) override {
        if (game) game->scene_unloading();
    }
};

WindowGame::WindowGame(td::Engine& engine, const WindowGameConfig& config)
    : engine_(engine), config_(config), controls_(std::make_unique<Controls>()) {
    if (config.bot && !config.record.empty())
        throw std::invalid_argument("a recording is of a game a person plays, not of the bot's");
    fr::WindowConfig wc;
    wc.width = config.width;
    wc.height = config.height;
    wc.offscreen = config.offscreen;
    window_ = std::make_unique<fr::Window>(wc);
    font_ = std::make_unique<fr::Font>(config.font_file.empty() ? std::filesystem::path(TOUCHDOWN_FONT_FILE)
                                                                : config.font_file);
    renderer_ = std::make_unique<fr::Renderer>(
        *font_, fr::LookTable::load(fr::LookTable::file_in(config.content_dir.empty() ? default_content_dir()
                                                                                      : config.content_dir)));
    mixer_ = std::make_unique<fr::Mixer>();
    if (config.sound) audio_ = std::make_unique<fr::AudioDevice>(*mixer_);
    // Last of what can fail: from here on the engine holds pointers back into this window.
    if (!config.bot) {
        auto source = std::make_unique<fr::SdlInput>();
        source->set_window_size(window_->point_width(), window_->point_height());
        fr::SdlInput* sdl = source.get();
        if (config.record.empty())
            engine_.require_system<td::Input>().set_source(std::move(source));
        else
            recording_ = std::make_unique<ReplayRecorder>(engine_, config.record.string(), std::move(source));
        input_ = sdl;
    }
    // Without controller support keys, mouse and touch still work.
    controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    watch_ = &engine_.add_system<SceneWatch>();
    watch_->game = this;
    static const bool finishes_on_exit = std::atexit(finish_on_exit) == 0;
    if (finishes_on_exit) unfinished_game = this;
}

void WindowGame::start(int scene) {
    if (recording_) recording_->begin(capture_replay_start(engine_, scene, kFrameTime));
    engine_.scenes().load_now(scene);
}

std::string WindowGame::finish_recording() {
    if (!recording_) throw std::logic_error("the window is not recording");
    return recording_->finish();
}

bool WindowGame::act(ActionKind kind, const td::SceneObject* target, std::string_view path, float value) {
    if (recording_) recording_->action(kind, path, value);
    return apply_action(kind, target, value);
}

std::string WindowGame::path_for_replay(const td::SceneObject& object) {
    if (!recording_) return {};
    std::string path = object.path();
    // The replay finds the object by its path: it must lead back to this one.
    if (engine_.world().find_path(path) != &object) ++ambiguous_actions_;
    return path;
}

void WindowGame::present_every_frame() {
    if (presenter_) return;
    presenter_ = &engine_.add_system<Presenter>();
    presenter_->game = this;
}

void WindowGame::present_frame() {
    if (!pump_events()) {
        // Stop presenting, so unwinding frames do not come back here.
        if (presenter_) presenter_->game = nullptr;
        throw WindowClosed();
    }
    ++frames_;
    if (scene_dirty_) scene_swapped();
    update_sound();
    draw();
    window_->swap();
    if (!config_.paced) return;
    // At the game's own pace, however fast the logic could run.
    using Clock = std::chrono::steady_clock;
    const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    if (present_due_ > now) SDL_Delay(static_cast<Uint32>((present_due_ - now) * 1000.0));
    present_due_ = std::max(present_due_, now - 0.1) + kFrameTime;
}

WindowGame::~WindowGame() {
    if (unfinished_game == this) unfinished_game = nullptr;
    if (presenter_) presenter_->game = nullptr;
    if (watch_) watch_->game = nullptr;
    // An unfinished recording goes while its input is still in the engine.
    recording_.reset();
    // The engine outlives this window: give it back a source that does not point into SDL.
    if (input_) engine_.require_system<td::Input>().set_source(nullptr);
    if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool WindowGame::pump_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        closed_ = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        on_focus_lost();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimised_ = true;
                        on_focus_lost();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        minimised_ = false;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        if (input_) input_->set_window_size(window_->point_width(), window_->point_height());
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    window_->toggle_fullscreen();
                    if (input_) input_->set_window_size(window_->point_width(), window_->point_height());
                    break;
                }
                if (e.key.keysym.sym == SDLK_F12 && !e.key.repeat) {
                    want_screenshot_ = true;
                    break;
                }
                [[fallthrough]];
            default:
                if (input_) input_->handle(e);
                break;
        }
    }
    return !closed_;
}

void WindowGame::on_focus_lost() {
    // A running mission pauses and stays paused when the player comes back.
    if (act(ActionKind::FocusLost, nullptr, {})) focus_paused_ = true;
}

void WindowGame::scene_unloading() {
    // Nothing may keep pointing into the scene that is going.
    renderer_->scene_changed();
    layout_current_ = false;
    held_finger_ = -1;
    held_button_ = nullptr;
    *controls_ = Controls{};
    pilot_.reset();
    scene_dirty_ = true;
}

void WindowGame::scene_swapped() {
    scene_dirty_ = false;
    *controls_ = Controls{};
    for (int i = 0; i < static_cast<int>(fr::Control::Count); ++i)
        if (td::SceneObject* o = engine_.world().find_path(Controls::kButtonPaths[i]))
            controls_->buttons[i] = o->get_component<td::Button>();
    if (td::SceneObject* o = engine_.world().find_path(Controls::kThrottlePath))
        controls_->throttle = o->get_component<td::Slider>();
    pilot_.reset();
    // The window's own pilot flies only frames it runs itself; the campaign brings its own.
    if (config_.bot && !presenter_ && engine_.scenes().active_index() >= 2) {
        if (config_.aircraft >= 0) game::shared().store.plane_number = config_.aircraft;
        pilot_ = std::make_unique<BotPilot>(engine_);
        std::string why;
        if (!pilot_->attach(why)) pilot_.reset();
    }
}

void WindowGame::apply_controls() {
    if (!input_) return;
    // The joystick's knob: where the virtual finger of the keys and sticks goes.
    const auto& sticks = game::Aircraft_Handle::joysticks;
    if (!sticks.empty() && sticks.front() && sticks.front()->is_active_and_enabled())
        input_->set_stick(sticks.front()->guiCenter, sticks.front()->guiTouchOffset.x);
    else
        input_->set_stick({}, 0.0f);
    if (controls_->throttle && controls_->throttle->is_active_and_enabled()) {
        const float rate = input_->throttle_rate();
        if (rate != 0.0f) {
            td::Slider& s = *controls_->throttle;
            act(ActionKind::Slider, &s.object(), Controls::kThrottlePath,
                s.value + rate * (s.max_value - s.min_value) * kFrameTime);
        }
    }
    for (int i = 0; i < static_cast<int>(fr::Control::Count); ++i) {
        td::Button* b = controls_->buttons[i];
        if (!b) continue;
        const auto c = static_cast<fr::Control>(i);
        const bool hold = c == fr::Control::Brake || c == fr::Control::Hold;
        const char* path = Controls::kButtonPaths[i];
        if (input_->control_pressed(c)) act(hold ? ActionKind::Down : ActionKind::Press, &b->object(), path);
        // A press may have taken the scene away (and the controls with it).
        if (hold && controls_->buttons[i] && input_->control_released(c))
            act(ActionKind::Up, &b->object(), path);
    }
}

void WindowGame::logic_frame() {
    if (recording_ && !recording_->begun())
        throw std::logic_error("a recorded window game begins with start(), before its first frame");
    if (scene_dirty_) scene_swapped();
    if (pilot_) pilot_->step();
    engine_.frame(kFrameTime);
    ++frames_;
    if (game::Game_Manager::isPause == false) focus_paused_ = false;
    // The window's input is taken at the start of the frame; the game's controls are pressed for
    // the next one, after this frame's input has been read.
    apply_controls();
    press_flowed_buttons();
    update_sound();
}

void WindowGame::update_sound() {
    // Every logic frame, so one-shots start on time even while nothing is drawn.
    if (auto* audio = engine_.system<td::AudioSystem>())
        mixer_->update(*audio, game::shared().audio.background != 0, game::shared().audio.soundEffects != 0,
                       minimised_);
}

void WindowGame::press_flowed_buttons() {
    // Buttons the scene gives no rectangle are placed by the canvas flow; the engine cannot hit-test
    // them, so a finger on one drives it here, as the engine would: down, then up and a click when
    // the finger leaves the screen still on it.
    const auto* input = engine_.system<td::Input>();
    if (!input || !layout_current_) return;
    const auto& layout = renderer_->layout();
    for (int i = 0; i < input->touch_count(); ++i) {
        const td::Touch& t = input->touch(i);
        if (t.phase == td::TouchPhase::Began && held_finger_ < 0) {
            if (const fr::UiItem* item = layout.flowed_button_at(t.position)) {
                const td::SceneObject* object = item->object;
                if (object->get_component<td::Button>() &&
                    act(ActionKind::Down, object, path_for_replay(*object))) {
                    held_finger_ = t.finger_id;
                    held_button_ = object;
                }
            }
        } else if (t.finger_id == held_finger_ &&
                   (t.phase == td::TouchPhase::Ended || t.phase == td::TouchPhase::Cancelled)) {
            const fr::UiItem* item = layout.flowed_button_at(t.position);
            const bool inside = item && item->object == held_button_ && t.phase == td::TouchPhase::Ended;
            held_finger_ = -1;
            const td::SceneObject* object = held_button_;
            if (object->get_component<td::Button>()) {
                const std::string path = path_for_replay(*object);
                act(ActionKind::Up, object, path);
                // The up binding may have swapped the scene out from under the button.
                if (inside && layout_current_) act(ActionKind::Press, object, path);
            }
            held_button_ = nullptr;
        }
    }
}

void WindowGame::draw() {
    const auto* gui = engine_.system<td::ImmediateGui>();
    static const std::vector<td::DrawCommand> none;
    renderer_->layout().set_held(held_button_);
    show_joystick_pad(*renderer_);
    renderer_->render(engine_.world(), gui ? gui->draw_list() : none, window_->width(), window_->height(),
                      frames_);
    layout_current_ = true;
    if (want_screenshot_) {
        want_screenshot_ = false;
        save_screenshot();
    }
}

fr::Image WindowGame::read_pixels() const {
    return renderer_->read_pixels(window_->width(), window_->height());
}

void WindowGame::save_screenshot() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream name;
    // The frame number keeps two shots in one second apart.
    name << "screenshot-" << std::put_time(&local, "%Y%m%d-%H%M%S") << "-" << frames_ << ".png";
    std::error_code ec;
    std::filesystem::create_directories(config_.screenshot_dir, ec);
    const auto file = config_.screenshot_dir / name.str();
    try {
        fr::write_png(file, read_pixels());
        screenshot_note_ = "screenshot: " + file.string();
    } catch (const std::exception& e) {
        screenshot_note_ = std::string("screenshot: ") + e.what();
    }
}

int WindowGame::run(std::ostream& out, std::ostream& err) {
    if (audio_ && !audio_->ok()) err << "play: " << audio_->error() << "; playing on without sound\n";
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    double owed = 0.0;
    while (pump_events() && !engine_.quit_requested()) {
        const auto now = Clock::now();
        owed += std::chrono::duration<double>(now - last).count();
        last = now;
        // After a stall (a dragged window, a debugger) the game does not race to catch up.
        owed = std::min(owed, 0.25);
        int steps = 0;
        while (owed >= kFrameTime && steps < 8 && !engine_.quit_requested()) {
            logic_frame();
            owed -= kFrameTime;
            ++steps;
        }
        if (minimised_) {
            SDL_Delay(50);
            continue;
        }
        draw();
        if (!screenshot_note_.empty()) {
            out << screenshot_note_ << "\n";
            screenshot_note_.clear();
        }
        window_->swap();
    }
    return finish(out, err);
}

int WindowGame::finish(std::ostream& out, std::ostream& err) {
    if (finished_) return 0;
    finished_ = true;
    if (unfinished_game == this) unfinished_game = nullptr;
    int code = 0;
    if (recording_) {
        try {
            const std::string hash = finish_recording();
            out << "play: recorded " << recording_->frames() << " frames to " << recording_->file()
                << " (state hash " << hash << "); `touchdown replay " << recording_->file()
                << "` plays them again headless\n";
            if (ambiguous_actions_ > 0)
                err << "play: " << ambiguous_actions_
                    << " recorded presses were on objects that share their path with another; the replay "
                       "may differ\n";
        } catch (const std::runtime_error& e) {
            err << "play: " << e.what() << "\n";
            code = 1;
        }
    }
    // A window closed mid-mission leaves the stored progress as the game last wrote it.
    if (!keep_unsaved_changes(engine_.store(), err)) code = 1;
    return code;
}

int play_in_window(const Options& options, const WindowGameConfig& config, std::ostream& out,
                   std::ostream& err) {
    // The display connection is a socket: were the server to drop it, a write would end the process
    // by SIGPIPE before the window system's own handling (which finishes the game) could see it.
    std::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<td::Engine> engine;
    std::unique_ptr<WindowGame> game;
    try {
        // A save failing during the game is reported once, by finish() at its end.
        engine = make_tool_engine(options, err);
        WindowGameConfig c = config;
        if (c.screenshot_dir.empty()) c.screenshot_dir = options.data_dir;
        if (c.content_dir.empty()) c.content_dir = options.content_dir;
        game = std::make_unique<WindowGame>(*engine, c);
    } catch (const fr::WindowError& e) {
        // -1: the caller plays headless instead, unless a recording was asked for.
        err << "play: " << e.what()
            << (config.record.empty() ? "; playing headless on a store of its own" : "") << "\n";
        return -1;
    } catch (const std::exception& e) {
        // A missing font or a renderer that cannot start: nothing was played, the store stays as it was.
        err << "play: " << e.what() << "\n";
        if (engine) engine->quit();
        return 1;
    }
    int code = 0;
    if (config.bot) {
        // The bot plays the whole game, through the menu by taps, while the window shows it.
        game->present_every_frame();
        CampaignConfig road;
        road.last_mission = config.last_mission;
        if (config.aircraft >= 0) road.best_aircraft = config.aircraft;
        try {
            const CampaignResult result = run_campaign(*engine, road, &out);
            print_campaign(result, false, out);
            code = result.complete ? 0 : 1;
        } catch (const WindowClosed&) {
            out << "play: the window was closed\n";
        }
        if (game->finish(out, err) != 0) code = 1;
    } else {
        try {
            game->start(0);
        } catch (const std::exception& e) {
            err << "play: " << e.what() << "\n";
            game.reset();
            keep_unsaved_changes(engine->store(), err);
            engine->quit();
            return 1;
        }
        code = game->run(out, err);
    }
    game.reset();
    engine->quit();
    return code;
}

}  // namespace touchdown

#endif
