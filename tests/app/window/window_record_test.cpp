// A game played in an offscreen window and recorded (`play --record`): mouse clicks through the
// menu into mission 1, keys steering, throttling and pressing gear, brake and camera, and a focus
// loss; the recording is input alone, and replayed headless it ends in the same state hash and the
// same store; without its key events, or without its lost focus, it does not.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "apps/touchdown/cli.h"
#include "apps/touchdown/window.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/text.h"
#include "frontend/window.h"
#include "frontend_fixture.h"
#include "game/core/keys.h"
#include "game/mission/Game_Manager.h"
#include "harness/replay.h"

namespace {

using touchdown::WindowGame;
constexpr int kWidth = 320, kHeight = 180;
constexpr float kScale = static_cast<float>(kWidth) / 1280.0f;  // the canvas is 1280x720

void push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// A click at a point of the canvas (origin bottom-left), as the mouse gives it.
void click_canvas(WindowGame& game, td::Vec2 at, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = fe_test::window_id(game);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(at.x * kScale);
    e.button.y = static_cast<int>(static_cast<float>(kHeight) - at.y * kScale);
    push(e);
}

void key(SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    push(e);
}

void frames(WindowGame& game, int n) {
    for (int i = 0; i < n; ++i) {
        game.pump_events();
        game.logic_frame();
        if (i % 4 == 0) game.draw();
    }
}

void tap(WindowGame& game, td::Vec2 at) {
    click_canvas(game, at, true);
    frames(game, 2);
    click_canvas(game, at, false);
    frames(game, 2);
}

void hold_key(WindowGame& game, SDL_Keycode sym, int frame_count) {
    key(sym, true);
    frames(game, frame_count);
    key(sym, false);
    frames(game, 1);
}

std::string store_text(td::Engine& engine) {
    std::ostringstream s;
    engine.store().visit([&](const td::SettingsStore::Entry& e) {
        s << e.key << "=" << e.int_value << "'" << e.string_value << "';";
    });
    return s.str();
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Replayed {
    std::string hash, store;
    std::uint64_t frames = 0;
};

Replayed replay(const std::filesystem::path& file) {
    const touchdown::Replay r = touchdown::read_replay_file(file.string());
    touchdown::Options options;
    options.content_dir = touchdown::default_content_dir();
    std::ostringstream err;
    auto engine = touchdown::start_replay_engine(options, r.start, err);
    Replayed out;
    out.frames = touchdown::run_replay(*engine, r);
    out.hash = touchdown::hash_text(touchdown::state_hash(*engine));
    out.store = store_text(*engine);
    return out;
}

TEST(WindowRecording, AGamePlayedInTheWindowReplaysHeadlessToTheSameHashAndStore) {
    fe_test::TempDir dir;
    const auto file = dir.path() / "game.replay";
    std::string hash, store;
    std::uint64_t recorded_frames = 0;
    {
        auto engine = fe_test::engine_on(dir.path() / "player");
        engine->store().set_int(game::keys::health_Index, 100000);
        touchdown::WindowGameConfig config = fe_test::offscreen(false, kWidth, kHeight);
        config.record = file;
        WindowGame game(*engine, config);
        // From the start-up splash, as `touchdown play` starts.
        game.start(0);
        for (int i = 0; i < 900 && engine->scenes().active_index() != 1; ++i) frames(game, 1);
        ASSERT_EQ(engine->scenes().active_index(), 1) << "the splash did not load the menu";
        // The menu by the mouse: Play, the store's mission button, mission 1, Start.
        frames(game, 2);
        tap(game, {1040, 470});
        frames(game, 200);
        tap(game, {1130, 355});
        tap(game, {85, 245});
        tap(game, {1120, 90});
        for (int i = 0; i < 600 && engine->scenes().active_index() != 2; ++i) frames(game, 1);
        ASSERT_EQ(engine->scenes().active_index(), 2) << "the clicks did not start mission 1";
        frames(game, 120);
        // The mission by the keys: throttle up, steer, gear, brake held, camera.
        hold_key(game, SDLK_r, 90);
        hold_key(game, SDLK_UP, 40);
        hold_key(game, SDLK_LEFT, 20);
        hold_key(game, SDLK_c, 2);
        hold_key(game, SDLK_g, 2);
        hold_key(game, SDLK_b, 10);
        hold_key(game, SDLK_c, 2);
        frames(game, 30);
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        focus.window.windowID = fe_test::window_id(game);
        push(focus);
        frames(game, 10);
        ASSERT_TRUE(game::Game_Manager::isPause) << "losing focus did not pause the mission";
        hash = game.finish_recording();
        recorded_frames = game.recording()->frames();
        store = store_text(*engine);
    }
    const std::string text = read_file(file);
    ASSERT_TRUE(text.starts_with("touchdown-replay 3\nscene 0\n")) << text.substr(0, 200);
    EXPECT_NE(text.find("\nclock-runs 1\n"), std::string::npos);
    EXPECT_NE(text.find("\nhash " + hash + "\n"), std::string::npos);
    EXPECT_EQ(text.find("\naction"), std::string::npos) << "a recording is input alone";
    // The keys are in the input: held, gone down, gone up.
    for (const char* keys : {" keys R R - ", " keys - - R ", " keys C C - ", " keys B B - ", " keys - - B ",
                             " keys G G - ", " keys Up Up - "})
        EXPECT_NE(text.find(keys), std::string::npos) << "no" << keys;
    EXPECT_NE(text.find(" focus-lost 1 "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".input-part"));

    const Replayed again = replay(file);
    EXPECT_EQ(again.frames, recorded_frames);
    EXPECT_EQ(again.hash, hash);
    EXPECT_EQ(again.store, store);
    // And as a player replays it.
    const std::string path = file.string();
    const char* argv[] = {"touchdown", "replay", path.c_str()};
    std::ostringstream out, err;
    EXPECT_EQ(touchdown::run_cli(3, argv, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("state hash " + hash + " (as recorded)"), std::string::npos) << out.str();

    // Without its key events, or without the lost focus, the replay ends elsewhere.
    const auto edited = [&](const std::function<void(std::string&)>& edit) {
        std::istringstream lines(text);
        std::ofstream changed(file, std::ios::trunc);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("frame ")) edit(line);
            changed << line << "\n";
        }
        changed.close();
        return replay(file).hash;
    };
    EXPECT_NE(edited([](std::string& line) {
                  const auto keys = line.find(" keys "), touches = line.find(" touches ");
                  line.replace(keys, touches - keys, " keys - - -");
              }),
              hash);
    EXPECT_NE(edited([](std::string& line) {
                  if (const auto at = line.find(" focus-lost 1 "); at != std::string::npos)
                      line[at + 12] = '0';
              }),
              hash);
}

TEST(WindowRecording, AClickOnAButtonOnlyTheWindowCanPlaceIsRecordedAsInput) {
    fe_test::TempDir dir;
    const auto file = dir.path() / "game.replay";
    std::string hash;
    {
        auto engine = fe_test::engine_on(dir.path() / "player");
        touchdown::WindowGameConfig config = fe_test::offscreen(false, kWidth, kHeight);
        config.record = file;
        WindowGame game(*engine, config);
        game.start(1);
        td::Text& label = fe_test::add_flowed_button(*engine, "Flowed Button");
        frames(game, 2);
        const td::Rect r = fe_test::drawn_rect(game, &label.object());
        ASSERT_GT(r.width, 0.0f);
        // The mouse counts from the window's top.
        const td::Vec2 at{r.center().x / kScale, r.center().y / kScale};
        tap(game, at);
        ASSERT_EQ(label.text, "clicked");
        hash = game.finish_recording();
    }
    const std::string text = read_file(file);
    EXPECT_EQ(text.find("\naction"), std::string::npos) << "a recording is input alone";
    // The touch names the button the window placed under it where it began and where it ended.
    std::size_t on_button = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("touch 0 ") && !line.ends_with(" -1")) ++on_button;
    EXPECT_EQ(on_button, 2u) << text;

    // The replay builds the same button where the window game did, and the click reaches it.
    const touchdown::Replay r = touchdown::read_replay_file(file.string());
    touchdown::Options options;
    options.content_dir = touchdown::default_content_dir();
    std::ostringstream err;
    auto engine = touchdown::start_replay_engine(options, r.start, err);
    td::Text& label = fe_test::add_flowed_button(*engine, "Flowed Button");
    touchdown::run_replay(*engine, r);
    EXPECT_EQ(label.text, "clicked");
    EXPECT_EQ(touchdown::hash_text(touchdown::state_hash(*engine)), hash);
}

TEST(WindowRecording, AnUnfinishedOrImpossibleRecordingLeavesNoFile) {
    fe_test::TempDir dir;
    const auto file = dir.path() / "game.replay";
    auto engine = fe_test::engine_on(dir.path() / "player");
    {
        touchdown::WindowGameConfig config = fe_test::offscreen(false, kWidth, kHeight);
        config.record = file;
        WindowGame game(*engine, config);
        EXPECT_THROW(game.logic_frame(), std::logic_error);
        game.start(1);
        frames(game, 3);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".input-part"));
    // The engine runs on without the window's input.
    EXPECT_NO_THROW(engine->run_frames(2, WindowGame::kFrameTime));

    // A file that cannot be created, or the bot at the controls: no window game, one clear reason.
    touchdown::WindowGameConfig nowhere = fe_test::offscreen(false, kWidth, kHeight);
    nowhere.record = dir.path() / "no such folder" / "game.replay";
    try {
        WindowGame game(*engine, nowhere);
        ADD_FAILURE() << "a window game recorded to a folder that does not exist";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(nowhere.record.string()), std::string::npos) << e.what();
    }
    touchdown::WindowGameConfig bot = fe_test::offscreen(true, kWidth, kHeight);
    bot.record = file;
    EXPECT_THROW(WindowGame(*engine, bot), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(file));
    engine->scenes().load_now(1);
    EXPECT_NO_THROW(engine->run_frames(2, WindowGame::kFrameTime));
}

}  // namespace
