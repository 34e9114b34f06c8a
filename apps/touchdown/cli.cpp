// Subcommands of the runner: scenes, inspect, store (show, get, set, reset), run, play and fly. Every
// one takes --data-dir and --content; defaults come from the environment.
#include "apps/touchdown/cli.h"

#include "apps/touchdown/play.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>
#include <sstream>

#include "apps/touchdown/bot.h"
#include "apps/touchdown/campaign.h"
#include "apps/touchdown/commands.h"
#include "apps/touchdown/shot.h"
#include "apps/touchdown/window.h"

namespace touchdown {

namespace {

// The error, the usage line of the subcommand that was being parsed, and where to get help.
std::string usage_failure(const CLI::App* app, const CLI::Error& e) {
    std::string usage;
    std::istringstream help(app->help());
    for (std::string line; std::getline(help, line);)
        if (line.starts_with("Usage:")) {
            usage = line + "\n";
            break;
        }
    return std::string(e.what()) + "\n" + usage + "Run with --help for more information.\n";
}

bool parse_int32(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int run_cli(int argc, char** argv) {
    return run_cli(argc, argv, std::cout, std::cerr);
}

int run_cli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"touchdown: the flight game, headless", "touchdown"};
    app.require_subcommand(1);
    app.failure_message(usage_failure);

    std::string data_dir, content_dir;
    auto common = [&](CLI::App* sub) {
        sub->add_option("--data-dir", data_dir,
                        "Folder of the settings store (default: $TOUCHDOWN_DATA_DIR, "
                        "$XDG_DATA_HOME/touchdown or ~/.local/share/touchdown)");
        sub->add_option(
            "--content", content_dir,
            "Content folder with scenes/ and prefabs/ (default: $TOUCHDOWN_CONTENT_DIR or the built-in one)");
    };

    auto* scenes = app.add_subcommand("scenes", "List the scenes of the scene list");
    common(scenes);

    std::string inspect_what;
    auto* inspect =
        app.add_subcommand("inspect", "Build a scene without running it and print its object tree");
    inspect->add_option("FILE", inspect_what, "A scene file, or a scene name or index from the list")
        ->required();
    common(inspect);

    auto* store = app.add_subcommand("store", "Read or change the settings store");
    store->require_subcommand(1);
    bool as_json = false;
    auto* show = store->add_subcommand("show", "Print every key and value, in key order");
    show->add_flag("--json", as_json, "Print one JSON object instead");
    common(show);
    std::string key, value;
    auto* get = store->add_subcommand("get", "Print the value of KEY");
    get->add_option("KEY", key, "The key")->required();
    common(get);
    bool as_string = false;
    auto* set = store->add_subcommand("set", "Set KEY to VALUE (a 32-bit int unless --string) and save");
    set->add_option("KEY", key, "The key")->required();
    set->add_option("VALUE", value, "The value")->required();
    set->add_flag("--string", as_string, "Store VALUE as a string");
    common(set);
    auto* reset = store->add_subcommand("reset", "Delete every key and save");
    common(reset);

    std::string scenario;
    bool fresh = false, quiet = false;
    auto* run = app.add_subcommand("run",
                                   "Run a scripted scenario headless; exit 1 if a check fails, 2 if the "
                                   "scenario is bad");
    run->add_option("SCENARIO", scenario, "The scenario JSON file")->required();
    run->add_flag("--fresh", fresh, "Empty the store before the run");
    run->add_flag("--quiet", quiet, "No summary line");
    common(run);

    PlayConfig play_config;
    auto* play_cmd = app.add_subcommand(
        "play", "Play the game in a window; without a display the bot plays it headless, a line a mission");
    play_cmd->add_option("--aircraft", play_config.aircraft, "The best aircraft number to buy and fly")
        ->check(CLI::Range(0, 6));
    play_cmd->add_flag("--json", play_config.json, "Print one JSON object instead");
    bool play_bot = false, play_headless = false;
    play_cmd->add_flag("--bot", play_bot, "Let the bot fly while you watch (in the window)");
    play_cmd->add_flag("--headless", play_headless, "Never open a window: the bot plays the campaign headless");
    play_cmd->footer(window_controls_help());
    common(play_cmd);

    bool campaign_json = false;
    auto* campaign = app.add_subcommand(
        "campaign", "Play the whole game from a fresh install headless, by taps, the bot at the controls");
    campaign->add_flag("--json", campaign_json, "Print one JSON object instead");
    common(campaign);
    ShotConfig shot_config;
    std::string shot_size = "1280x720";
    auto* shot = app.add_subcommand("shot", "Render one frame of a scene offscreen to a PNG file");
    shot->add_option("SCENE", shot_config.scene, "A scene name or index from the scene list")->required();
    shot->add_option("--script", shot_config.script, "A scenario file run before the shot");
    shot->add_option("--frames", shot_config.frames, "Frames to run before the shot")->check(CLI::Range(0, 1000000));
    shot->add_flag("--bot", shot_config.bot, "The bot flies those frames");
    shot->add_option("--size", shot_size, "Picture size WxH (default 1280x720)");
    shot->add_option("--out", shot_config.out, "The PNG file to write")->required();
    common(shot);

    int fly_number = 0;
    int fly_aircraft = 0;
    bool fly_json = false;
    auto* fly = app.add_subcommand(
        "fly", "Let the bot pilot fly mission N headless; exit 0 if it completes, 1 if it fails");
    fly->add_option("N", fly_number, "The mission number")->required()->check(CLI::Range(1, 21));
    fly->add_option("--aircraft", fly_aircraft, "The aircraft number")->check(CLI::Range(0, 6));
    fly->add_flag("--json", fly_json, "Print one JSON object instead");
    common(fly);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e, out, err);
    }

    Options options;
    options.data_dir = data_dir.empty() ? default_data_dir() : std::filesystem::path(data_dir);
    options.content_dir = content_dir.empty() ? default_content_dir() : std::filesystem::path(content_dir);

    try {
        if (*scenes) return list_scenes(options, out, err);
        if (*inspect) return inspect_scene(options, inspect_what, out, err);
        if (*show) return store_show(options, as_json, out, err);
        if (*get) return store_get(options, key, out, err);
        if (*set) {
            if (as_string) return store_set_string(options, key, value, out, err);
            int number = 0;
            if (!parse_int32(value, number))
                return app.exit(CLI::ValidationError("VALUE", "\"" + value +
                                                                  "\" is not a 32-bit integer (use --string "
                                                                  "to store text)"),
                                out, err);
            return store_set_int(options, key, number, out, err);
        }
        if (*reset) return store_reset(options, out, err);
        if (*run) return run_scenario_file(options, scenario, fresh, quiet, out, err);
        if (*shot) {
            if (!parse_size(shot_size, shot_config.width, shot_config.height))
                return app.exit(CLI::ValidationError("--size", "\"" + shot_size + "\" is not WxH (16 to 4096 each)"),
                                out, err);
#ifdef TOUCHDOWN_HAVE_WINDOW
            return shot_command(options, shot_config, out, err);
#else
            err << "shot: this touchdown was built without the window layer (SDL2 was not found)\n";
            return 1;
#endif
        }
        if (*play_cmd) {
#ifdef TOUCHDOWN_HAVE_WINDOW
            // The player's own game, in a window, on the player's data directory.
            if (!play_headless) {
                WindowGameConfig window_config;
                window_config.bot = play_bot;
                window_config.aircraft = play_config.aircraft;
                // The bot's run is a fresh player's: a store in memory, never the player's own.
                Options window_options = options;
                window_options.attach_store = !play_bot;
                const int code = play_in_window(window_options, window_config, out, err);
                if (code >= 0) return code;
            }
#else
            if (!play_headless) err << "play: built without a window; playing headless on a store of its own\n";
#endif
            // A new player's run: a store in memory unless --data-dir names one.
            Options profile = options;
            profile.attach_store = !data_dir.empty();
            return play_game(profile, play_config, out, err);
        }
        if (*campaign) {
            // Without --data-dir the campaign keeps its store in memory, never the player's.
            Options run_options = options;
            run_options.attach_store = !data_dir.empty();
            return campaign_command(run_options, CampaignConfig{}, campaign_json, out, err);
        }
        if (*fly) {
            // Without --data-dir the flight gets a fresh store of its own, not the player's.
            Options flight = options;
            if (data_dir.empty()) flight.data_dir.clear();
            return fly_command(flight, fly_number, fly_aircraft, fly_json, out, err);
        }
    } catch (const std::exception& e) {
        err << "touchdown: " << e.what() << "\n";
        return 1;
    }
    return 1;
}

}  // namespace touchdown
