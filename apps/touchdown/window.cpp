// The window driver: the fixed-step loop over the platform's events and drawing, the joystick the
// keys steer, screenshots, and the play command's window path.
#ifdef TOUCHDOWN_HAVE_WINDOW

#include "apps/touchdown/window.h"

#include "apps/touchdown/render_scale.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/audio/audio_system.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/placed_buttons.h"
#include "frontend/audio_device.h"
#include "frontend/font.h"
#include "frontend/image.h"
#include "frontend/mixer.h"
#include "frontend/platform.h"
#include "frontend/renderer.h"
#include "game/core/shared_state.h"
#include "game/flight/Aircraft_Handle.h"
#include "harness/bot.h"
#include "harness/campaign.h"
#include "harness/replay.h"
#include "harness/store_saving.h"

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

// Tells the window when the scene it draws is about to go, whoever drives the frames.
struct WindowGame::SceneWatch : td::EngineSystem {
    WindowGame* game = nullptr;
    void scene_unloading(td::Engine&) override {
        if (game) game->scene_unloading();
    }
};

WindowGame::WindowGame(td::Engine& engine, const WindowGameConfig& config)
    : engine_(engine), config_(config) {
    if (config.bot && !config.record.empty())
        throw std::invalid_argument("a recording is of a game a person plays, not of the bot's");
    fr::PlatformConfig pc;
    pc.width = config.width;
    pc.height = config.height;
    pc.offscreen = config.offscreen;
    platform_ = fr::open_platform(pc);
    font_ = std::make_unique<fr::Font>(config.font_file.empty() ? std::filesystem::path(TOUCHDOWN_FONT_FILE)
                                                                : config.font_file);
    renderer_ = std::make_unique<fr::Renderer>(
        *font_,
        fr::LookTable::load(
            fr::LookTable::file_in(config.content_dir.empty() ? default_content_dir() : config.content_dir)),
        platform_->gles() ? fr::ShaderDialect::Es300 : fr::ShaderDialect::Desktop330);
    renderer_->set_physics(engine_.system<td::PhysicsWorld>());
    static_assert(kMinRenderScalePercent == static_cast<int>(fr::kMinRenderScale * 100));
    if (config.render_scale > 0.0f) {
        renderer_->set_render_scale(config.render_scale);  // throws when out of range
        store_render_scale(engine_.store(), config.render_scale);
    } else {
        std::string why;
        renderer_->set_render_scale(stored_render_scale(engine_.store(), why));
        if (!why.empty()) std::cerr << "play: " << why << "\n";
    }
    mixer_ = std::make_unique<fr::Mixer>();
    if (config.sound) audio_ = std::make_unique<fr::AudioDevice>(*mixer_);
    // Last of what can fail: from here on the engine holds pointers back into this window.
    if (!config.bot) {
        std::unique_ptr<fr::PlatformInput> source = platform_->open_input();
        source->set_button_picker([this](td::Vec2 point) { return placed_button_at(point); });
        fr::PlatformInput* platform_input = source.get();
        if (config.record.empty())
            engine_.require_system<td::Input>().set_source(std::move(source));
        else
            recording_ = std::make_unique<ReplayRecorder>(engine_, config.record.string(), std::move(source));
        input_ = platform_input;
    }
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

WindowGame::~WindowGame() {
    if (unfinished_game == this) unfinished_game = nullptr;
    if (watch_) watch_->game = nullptr;
    // An unfinished recording goes while its input is still in the engine.
    recording_.reset();
    // The engine outlives this window: give it back a source that does not point into the platform,
    // whose input must go before it does.
    if (input_) engine_.require_system<td::Input>().set_source(nullptr);
    input_ = nullptr;
}

bool WindowGame::pump_events() {
    const fr::PlatformEvents events = platform_->pump_events();
    closed_ = closed_ || events.closed;
    want_screenshot_ = want_screenshot_ || events.screenshot;
    return !closed_;
}

int WindowGame::placed_button_at(td::Vec2 point) const {
    // What the player sees is the layout last drawn; a scene that came in since has not been drawn.
    if (!layout_current_) return -1;
    const fr::UiItem* item = renderer_->layout().flowed_button_at(point);
    return item && item->object ? td::placed_object_index(engine_.world(), *item->object) : -1;
}

void WindowGame::scene_unloading() {
    // Nothing may keep pointing into the scene that is going.
    renderer_->scene_changed();
    layout_current_ = false;
    pilot_.reset();
    scene_dirty_ = true;
}

void WindowGame::scene_swapped() {
    scene_dirty_ = false;
    pilot_.reset();
    // The window's own pilot flies only frames it runs itself; another driver brings its own.
    if (config_.bot && !driven_ && engine_.scenes().active_index() >= 2) {
        if (config_.aircraft >= 0) game::shared().store.plane_number = config_.aircraft;
        pilot_ = std::make_unique<BotPilot>(engine_);
        std::string why;
        if (!pilot_->attach(why)) pilot_.reset();
    }
}

void WindowGame::logic_frame() {
    if (recording_ && !recording_->begun())
        throw std::logic_error("a recorded window game begins with start(), before its first frame");
    if (scene_dirty_) scene_swapped();
    if (pilot_) pilot_->step();
    engine_.frame(kFrameTime);
    ++frames_;
    after_frame();
}

void WindowGame::after_frame() {
    if (input_) {
        // The joystick's knob: where the virtual finger of the keys and sticks goes from the next
        // frame on.
        const auto& sticks = game::Aircraft_Handle::joysticks;
        if (!sticks.empty() && sticks.front() && sticks.front()->is_active_and_enabled())
            input_->set_stick(sticks.front()->guiCenter, sticks.front()->guiTouchOffset.x);
        else
            input_->set_stick({}, 0.0f);
    }
    update_sound();
}

void WindowGame::update_sound() {
    // Every logic frame, so one-shots start on time even while nothing is drawn.
    if (auto* audio = engine_.system<td::AudioSystem>())
        mixer_->update(*audio, game::shared().audio.background != 0, game::shared().audio.soundEffects != 0,
                       platform_->minimised());
}

BetweenFrames WindowGame::between_frames_callback() {
    driven_ = true;
    return [this] { return between_frames(); };
}

bool WindowGame::between_frames() {
    driven_ = true;
    if (!pump_events()) return false;
    ++frames_;
    if (scene_dirty_) scene_swapped();
    after_frame();
    draw();
    present();
    if (!config_.paced) return true;
    // At the game's own pace, however fast the logic could run.
    using Clock = std::chrono::steady_clock;
    const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    if (present_due_ > now) std::this_thread::sleep_for(std::chrono::duration<double>(present_due_ - now));
    present_due_ = std::max(present_due_, now - 0.1) + kFrameTime;
    return true;
}

void WindowGame::draw() {
    const auto* gui = engine_.system<td::ImmediateGui>();
    static const std::vector<td::DrawCommand> none;
    const auto* placed = engine_.system<td::PlacedButtons>();
    renderer_->layout().set_held(placed ? placed->held(engine_.world()) : nullptr);
    show_joystick_pad(*renderer_);
    renderer_->render(engine_.world(), gui ? gui->draw_list() : none, platform_->width(), platform_->height(),
                      frames_);
    layout_current_ = true;
    if (want_screenshot_) {
        want_screenshot_ = false;
        save_screenshot();
    }
}

void WindowGame::present() {
    platform_->present();
}

fr::Image WindowGame::read_pixels() const {
    return renderer_->read_pixels(platform_->width(), platform_->height());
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

bool WindowGame::run_once(double now, std::ostream& out) {
    if (!pump_events() || engine_.quit_requested()) return false;
    if (loop_time_ < 0.0) loop_time_ = now;
    owed_ += now - loop_time_;
    loop_time_ = now;
    // After a stall (a dragged window, a debugger, a page in the background) the game does not race
    // to catch up.
    owed_ = std::min(owed_, 0.25);
    int steps = 0;
    while (owed_ >= kFrameTime && steps < 8 && !engine_.quit_requested()) {
        logic_frame();
        owed_ -= kFrameTime;
        ++steps;
    }
    if (platform_->minimised()) return true;
    draw();
    if (!screenshot_note_.empty()) {
        out << screenshot_note_ << "\n";
        screenshot_note_.clear();
    }
    present();
    return true;
}

int WindowGame::run(std::ostream& out, std::ostream& err) {
    if (audio_ && !audio_->ok()) err << "play: " << audio_->error() << "; playing on without sound\n";
    using Clock = std::chrono::steady_clock;
    const auto seconds = [] {
        return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    };
    while (run_once(seconds(), out))
        if (platform_->minimised()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
        CampaignConfig road;
        road.last_mission = config.last_mission;
        if (config.aircraft >= 0) road.best_aircraft = config.aircraft;
        const CampaignResult result = run_campaign(*engine, road, &out, game->between_frames_callback());
        if (result.interrupted) {
            out << "play: the window was closed\n";
        } else {
            print_campaign(result, false, out);
            code = result.complete ? 0 : 1;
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
