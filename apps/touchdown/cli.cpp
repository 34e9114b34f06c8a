// Subcommands of the runner. Each is registered in one block of run_cli: its name, what it does,
// where it keeps progress, its own options and the function it runs. --data-dir and --content are
// accepted before or after the subcommand words.
//
// Only the player's own game, `play` in a window, touches the player's progress. Tools (run, fly,
// campaign, shot, record, replay, `play --bot`, a headless play) use a store in memory unless --data-dir
// names one; inspect and scenes use no store at all; the store subcommands exist to look at and change the
// player's store, so they default to it.
#include "apps/touchdown/cli.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

#include "apps/touchdown/commands.h"
#include "apps/touchdown/play.h"
#include "apps/touchdown/render_scale.h"
#include "apps/touchdown/shot.h"
#include "apps/touchdown/window.h"
#include "apps/touchdown/window_program.h"
#include "harness/bot.h"
#include "harness/campaign.h"
#include "harness/replay.h"
#include "harness/scenario_file.h"

namespace touchdown {

namespace {

// Where a subcommand keeps progress.
enum class Progress {
    // run_commands answers this with attach_store = false and does not read --data-dir. add_common
    // leaves that option out of the subcommand's own help, but it still parses, because
    // fallthrough hands it up to the root.
    None,    // reads and writes no store (a store in memory, if the engine needs one)
    // An absent --data-dir is filled in by default_data_dir(), so a Run of this kind cannot tell
    // from its Options whether the user named the folder.
    Player,  // the player's data directory unless --data-dir names another
    // The text of --data-dir is passed on as given; left out, it stays an empty path, which stands
    // for the store in memory.
    Tool,    // in memory unless --data-dir names a directory
};

using Run = std::function<int(const Options&, std::ostream& out, std::ostream& err)>;

// One runnable subcommand. The app pointer belongs to the CLI11 tree under Commands::root_, so an
// entry is good for as long as that root lives. Groups such as "store" get no entry.
struct Command {
    CLI::App* app;
    Progress progress;
    Run run;
};

constexpr const char* kPlayerDirHelp =
    "Folder of the player's progress, store.dat (default: $TOUCHDOWN_DATA_DIR, else "
    "$XDG_DATA_HOME/touchdown, else ~/.local/share/touchdown)";
constexpr const char* kToolDirHelp =
    "Keep progress in D/store.dat (default: a store in memory, gone at exit; never the player's)";
constexpr const char* kContentHelp =
    "Content folder with scenes/ and prefabs/ (default: $TOUCHDOWN_CONTENT_DIR or the built-in one)";

// The error, the usage line of the subcommand that was being parsed, and where to get help.
std::string usage_failure(const CLI::App* app, const CLI::Error& e) {
    // Stays empty when the help text holds no line starting with "Usage:"; the message then has
    // just the error and the hint.
    std::string usage;
    std::istringstream help(app->help());
    for (std::string line; std::getline(help, line);)
        if (line.starts_with("Usage:")) {
            usage = line + "\n";
            break;
        }
    return std::string(e.what()) + "\n" + usage + "Run with --help for more information.\n";
}

// A value refused after parsing: the same three lines as a parse error, exit 2.
int refuse(const CLI::App* app, const std::string& what, std::ostream& err) {
    // Builds the full path by walking up the parents and putting each name in front: "set" becomes
    // "store set", then "touchdown store set".
    std::string name = app->get_name();
    for (const CLI::App* p = app->get_parent(); p; p = p->get_parent()) name = p->get_name() + " " + name;
    // The refusal is wrapped in a ValidationError so that it goes through the same formatter CLI11
    // calls for its own parse errors.
    std::string usage = usage_failure(app, CLI::ValidationError(what));
    // Help asked of a subcommand directly names just that subcommand, so the word after "Usage: "
    // (7 characters) is swapped for the full path: "Usage: set ..." turns into "Usage: touchdown
    // store set ...".
    if (auto at = usage.find("Usage: "); at != std::string::npos) {
        const auto end = usage.find(' ', at + 7);
        usage.replace(at + 7, end - (at + 7), name);
    }
    err << usage;
    return 2;
}

// Accepts text that is a decimal int from first to last character. "-5" passes; "12x" fails
// because parsing stops before the x, "2147483648" because it overflows, and "+5", " 5" and the
// empty text because from_chars takes no plus sign, blank or nothing. After a failure `out` may
// still have changed ("12x" leaves 12), so callers must test the result first.
bool parse_int32(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Holds the CLI11 tree, the two shared option values and the list that ties each runnable
// subcommand to its function. Registration comes first, then the parse writes into the bound
// variables, then chosen() finds what to run. The options are bound to this object's own strings,
// so it has to stay in place until the chosen function has returned.
class Commands {
  public:
    // require_subcommand(1) demands exactly one subcommand, so a bare `touchdown` is a parse
    // error. The failure message set here is used for the errors run_commands passes to exit().
    Commands() : root_("touchdown: the flight game and its tools", "touchdown") {
        root_.require_subcommand(1);
        root_.failure_message(usage_failure);
        add_root_options();
        // Accepted where they are written: an option a subcommand does not list goes up a level.
        root_.fallthrough();
    }

    CLI::App& root() { return root_; }

    // A group of subcommands ("store"): needs one of them.
    CLI::App* group(const std::string& name, const std::string& description) {
        // A group is not put into commands_, so chosen() skips it even though CLI11 marks it as
        // parsed along with its child. It needs fallthrough too: an option written after `store
        // show` climbs through "store" to reach the root.
        CLI::App* g = root_.add_subcommand(name, description);
        g->require_subcommand(1);
        g->fallthrough();
        return g;
    }

    // Registers a runnable subcommand under `parent`, which is the root or a group. The caller
    // adds the subcommand's own options to the returned app; their values must live somewhere
    // `run` can still read after the parse, since it is called much later.
    CLI::App* add(CLI::App* parent, const std::string& name, const std::string& description,
                  Progress progress, Run run) {
        CLI::App* app = parent->add_subcommand(name, description);
        app->fallthrough();
        add_common(app, progress);
        commands_.push_back({app, progress, std::move(run)});
        return app;
    }

    // The first word that names no subcommand where one is expected, or empty.
    std::string unknown_word(int argc, const char* const* argv, std::string& where) const {
        // Walks the words the way the parser would, but ahead of it, so that a mistyped command
        // can be answered with the names that fit at that level. `at` is the app whose subcommands
        // are expected next.
        const CLI::App* at = &root_;
        for (int i = 1; i < argc; ++i) {
            const std::string_view a = argv[i];
            // These options take a separate value, which must not be read as a command: in
            // `--data-dir saves run` the word "saves" is stepped over. The form `--data-dir=saves`
            // is a single word and is skipped by the dash test below.
            if (a == "--data-dir" || a == "--content") {
                ++i;
                continue;
            }
            if (a.starts_with("-")) continue;
            // An app without subcommands has been reached, so the remaining words are its own
            // arguments and are left for the parser to judge. The empty filter makes
            // get_subcommands return all registered subcommands instead of the parsed ones.
            if (at->get_subcommands({}).empty()) return {};
            const CLI::App* next = nullptr;
            for (const CLI::App* sub : at->get_subcommands({}))
                if (sub->get_name() == a) next = sub;
            // `where` is written just in this case; it names the root or the group whose child was
            // expected, and names_under takes it as its argument.
            if (!next) {
                where = at->get_name();
                return std::string(a);
            }
            // Going one level down lets the next word be checked against a group: after "store"
            // come "show", "get", "set" and "reset".
            at = next;
        }
        // Reached when the words run out while a command is still expected, as in `touchdown
        // store`. That case is left to require_subcommand, which reports it during the parse.
        return {};
    }

    // Expects the root's name or that of a direct child of the root, which is what unknown_word
    // delivers; get_subcommand throws for a name it does not know. The names come out comma
    // separated, in order of registration.
    std::string names_under(const std::string& parent) const {
        const CLI::App* at = parent == root_.get_name() ? &root_ : root_.get_subcommand(parent);
        std::string names;
        for (const CLI::App* sub : at->get_subcommands({}))
            names += (names.empty() ? "" : ", ") + sub->get_name();
        return names;
    }

    // Meaningful after a successful parse. At most one entry can match, because the root and each
    // group require exactly one subcommand. The pointer leads into commands_, so nothing may be
    // added while it is in use.
    const Command* chosen() const {
        for (const Command& c : commands_)
            if (c.app->parsed()) return &c;
        return nullptr;
    }

    // Bound at the root and again at the subcommands, so the value lands here on whichever side of
    // the command it was written. Empty means the option was not given, which the store choice in
    // run_commands and in `play` depends on.
    std::string data_dir;
    std::string content_dir;

  private:
    void add_common(CLI::App* app, Progress progress) {
        // Leaving the option out for None keeps it from that subcommand's help, where it would
        // promise an effect it does not have.
        if (progress != Progress::None)
            app->add_option("--data-dir", data_dir,
                            progress == Progress::Player ? kPlayerDirHelp : kToolDirHelp);
        app->add_option("--content", content_dir, kContentHelp);
    }
    void add_root_options() {
        // These copies catch the options when they come before the subcommand, and also when
        // fallthrough passes them up from a subcommand that does not list them.
        root_.add_option(
            "--data-dir", data_dir,
            "Folder of store.dat for the commands that keep progress: the store commands default "
            "to the player's folder ($TOUCHDOWN_DATA_DIR, else $XDG_DATA_HOME/touchdown, else "
            "~/.local/share/touchdown); run, play, fly, record and replay to a store in memory");
        root_.add_option("--content", content_dir, kContentHelp);
    }

    CLI::App root_;
    // Filled by add() in order of registration. The app pointers in it refer into root_, which is
    // declared earlier and therefore destroyed later.
    std::vector<Command> commands_;
};

}  // namespace

namespace {

// The command line of this process, when run_cli is the process's own: only then may a window
// command replace the process with the window program.
struct Process {
    // Stays 0, with a null argv, for the overload of run_cli that takes streams, and these values
    // then go to start_window_program as they are.
    int argc = 0;
    const char* const* argv = nullptr;
};

int run_commands(int argc, const char* const* argv, std::ostream& out, std::ostream& err, Process process);

}  // namespace

int run_cli(int argc, char** argv) {
    // Past a file-size limit a write then fails with EFBIG, which the store reports as a failed save
    // naming what was lost, instead of the signal ending the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    return run_commands(argc, argv, std::cout, std::cerr, Process{argc, argv});
}

int run_cli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    return run_commands(argc, argv, out, err, Process{});
}

namespace {

// Registers the subcommands, looks for an unknown word, parses, turns the command's Progress into
// Options and calls its function. Returns 2 for a bad command line and otherwise the command's own
// code, with 1 for an exception that escapes it.
int run_commands(int argc, const char* const* argv, std::ostream& out, std::ostream& err, Process process) {
    Commands commands;
    CLI::App& app = commands.root();

    commands.add(
        &app, "scenes", "List the scenes of the scene list (uses no store)", Progress::None,
        [](const Options& o, std::ostream& out, std::ostream& err) { return list_scenes(o, out, err); });

    {
        // Argument values live behind a shared_ptr in each of these blocks: the parser writes them
        // and the Run reads them after the block has been left. The option binds to the object
        // itself, and the copy of the pointer inside the Run keeps it alive.
        auto what = std::make_shared<std::string>();
        auto* inspect = commands.add(
            &app, "inspect", "Build a scene without running it and print its object tree (writes nothing)",
            Progress::None, [what](const Options& o, std::ostream& out, std::ostream& err) {
                return inspect_scene(o, *what, out, err);
            });
        inspect->add_option("FILE", *what, "A scene file, or a scene name or index from the list")
            ->required();
    }

    auto* store =
        commands.group("store", "Read or change the player's stored progress (or that of --data-dir)");
    {
        auto as_json = std::make_shared<bool>(false);
        auto* show = commands.add(store, "show", "Print every key and value, in key order", Progress::Player,
                                  [as_json](const Options& o, std::ostream& out, std::ostream& err) {
                                      return store_show(o, *as_json, out, err);
                                  });
        show->add_flag("--json", *as_json, "Print one JSON object instead");
    }
    {
        auto key = std::make_shared<std::string>();
        auto* get = commands.add(store, "get", "Print the value of KEY", Progress::Player,
                                 [key](const Options& o, std::ostream& out, std::ostream& err) {
                                     return store_get(o, *key, out, err);
                                 });
        get->add_option("KEY", *key, "The key")->required();
    }
    {
        struct Args {
            std::string key, value;
            bool as_string = false, any_key = false;
            // Filled in after add() returns, because the Run is built before the app exists and so
            // cannot capture it.
            CLI::App* set = nullptr;  // for its usage line
        };
        auto a = std::make_shared<Args>();
        CLI::App* set =
            commands.add(store, "set", "Set KEY to VALUE (a 32-bit int unless --string) and save",
                         Progress::Player, [a](const Options& o, std::ostream& out, std::ostream& err) {
                             CLI::App* set = a->set;
                             // The key is checked before the value and before the store is opened,
                             // so a refused command exits 2 with nothing read or written.
                             if (!a->any_key && !is_game_key(a->key)) {
                                 // Gives a name when the key matches a known one apart from upper
                                 // and lower case; other misspellings give an empty text and the
                                 // message carries no suggestion.
                                 const std::string like = game_key_like(a->key);
                                 return refuse(set,
                                               "KEY: \"" + a->key + "\" is not a key the game uses" +
                                                   (like.empty() ? "" : " (did you mean \"" + like + "\"?)") +
                                                   "; --any-key stores it anyway",
                                               err);
                             }
                             // Must come before the integer parse: with --string the value 12 is
                             // stored as the text "12", and text such as "abc" is not refused.
                             if (a->as_string) return store_set_string(o, a->key, a->value, out, err);
                             int number = 0;
                             // A value outside the int range is refused instead of being wrapped:
                             // 2147483647 is stored, 2147483648 exits 2.
                             if (!parse_int32(a->value, number))
                                 return refuse(set,
                                               "VALUE: \"" + a->value +
                                                   "\" is not a 32-bit integer (use --string to store text)",
                                               err);
                             return store_set_int(o, a->key, number, out, err);
                         });
        set->add_option("KEY", a->key, "The key")->required();
        set->add_option("VALUE", a->value, "The value")->required();
        set->add_flag("--string", a->as_string, "Store VALUE as a string");
        set->add_flag("--any-key", a->any_key, "Store KEY even when the game does not use it");
        // The Run passes this to refuse(). It runs after the parse, so the pointer is set by then.
        a->set = set;
    }
    commands.add(
        store, "reset", "Delete every key and save", Progress::Player,
        [](const Options& o, std::ostream& out, std::ostream& err) { return store_reset(o, out, err); });

    {
        struct Args {
            std::string scenario;
            bool fresh = false, quiet = false;
        };
        // Shared by the option bindings below and the Run, which receives the filled values once
        // parsing has succeeded.
        auto a = std::make_shared<Args>();
        auto* run = commands.add(&app, "run",
                                 "Run a scripted scenario headless on a store of its own; exit 1 if a check "
                                 "fails, 2 if the scenario is bad",
                                 Progress::Tool, [a](const Options& o, std::ostream& out, std::ostream& err) {
                                     return run_scenario_file(o, a->scenario, a->fresh, a->quiet, out, err);
                                 });
        run->add_option("SCENARIO", a->scenario, "The scenario JSON file")->required();
        run->add_flag("--fresh", a->fresh, "With --data-dir: empty that store before the run");
        run->add_flag("--quiet", a->quiet, "No summary line");
    }

    {
        // Added to the reason no window opened. It is left off with --record, since no headless
        // game follows in that case.
        static constexpr const char* kPlaysHeadless = "; playing headless on a store of its own";
        struct Args {
            PlayConfig config;
            bool bot = false, headless = false;
            std::string record, render_scale;
            CLI::App* play = nullptr;  // for its usage line
        };
        auto a = std::make_shared<Args>();
        // The player's data directory for the player's game in the window; the bot's game, in the
        // window or headless, has a store of its own.
        auto* play = commands.add(
            &app, "play",
            "Play the game from the start-up scene in a window, on the player's progress; without a display "
            "(or with --headless) the bot plays it headless on a store of its own, a line a mission",
            Progress::Player,
            [a, &commands, process](const Options& o, std::ostream& out, std::ostream& err) {
                [[maybe_unused]] float render_scale = 0.0f;  // only a window program uses it
                // An absent option leaves the scale at 0, which is how WindowGameConfig receives
                // "not given". The text is parsed here, ahead of all other work, so a bad value
                // exits 2 even when the game would run headless.
                if (!a->render_scale.empty()) {
                    std::string why;
                    const auto scale = parse_render_scale(a->render_scale, why);
                    if (!scale) return refuse(a->play, "--render-scale " + a->render_scale + ": " + why, err);
                    render_scale = *scale;
                }
                // Checked before a window is tried. Past this point a non-empty record therefore
                // means the player's own game in a window.
                if (!a->record.empty() && (a->bot || a->headless))
                    return refuse(a->play,
                                  "--record: records a game you play in the window, not the bot's (touchdown "
                                  "record records a bot flight)",
                                  err);
                // The bot's game is a tool's run: a store of its own unless --data-dir names one.
                Options own_store = o;
                // Tests the option as typed, not o.data_dir: `play` is registered as Player, so
                // o.data_dir already holds the player's folder when nothing was typed. Without
                // clearing it the bot would play on the player's progress.
                if (commands.data_dir.empty()) own_store.data_dir.clear();
#ifdef TOUCHDOWN_WINDOW_PROGRAM
                // Three outcomes are possible here: a linked window plays and its code is
                // returned, the process is replaced by the window program, or neither works and
                // control goes on to the headless part below.
                if (!a->headless) {
                    std::string why;
                    // A null result means this program carries no window layer itself, so the
                    // separate window program is tried with the process's own arguments.
                    if (const LinkedWindow* window = linked_window()) {
                        WindowGameConfig config;
                        config.bot = a->bot;
                        config.aircraft = a->config.aircraft;
                        config.record = a->record;
                        config.render_scale = render_scale;
                        config.screenshot_dir = o.data_dir;  // the player's folder, whoever plays
                        // The player's game gets `o` with the player's store; the bot's game gets
                        // own_store, which has an empty data dir unless --data-dir was typed.
                        const int code = window->play(a->bot ? own_store : o, config, out, err);
                        // A negative code is not an exit code: it lets control run on to the
                        // headless game, or to the error below when a recording was asked for.
                        if (code >= 0) return code;
                    } else {
                        // On success this does not come back, as the process becomes the window
                        // program. The next line is therefore reached with `why` telling what went
                        // wrong.
                        start_window_program(process.argc, process.argv, why);
                        err << "play: " << why << (a->record.empty() ? kPlaysHeadless : "") << "\n";
                    }
                }
#else
                // With --headless no window was expected, so its absence is not mentioned.
                if (!a->headless)
                    err << "play: built without a window" << (a->record.empty() ? kPlaysHeadless : "")
                        << "\n";
#endif
                // A recording holds the player's input, which a headless bot game cannot supply.
                // The command fails with 1 instead of playing on and leaving the user to believe
                // the file was written.
                if (!a->record.empty()) {
                    err << "play: nothing was recorded to " << a->record << " without a window\n";
                    return 1;
                }
                // Reached with --headless or when no window could be had. The bot plays here, so
                // it gets own_store and not `o`.
                return play_game(own_store, a->config, out, err);
            });
        // The one value goes both ways: the window branch copies it into WindowGameConfig and the
        // headless game reads it from PlayConfig. The range check runs during the parse, so 7
        // exits 2 before a store is touched.
        play->add_option("--aircraft", a->config.aircraft, "The best aircraft number to buy and fly")
            ->check(CLI::Range(0, 6));
        play->add_flag("--json", a->config.json, "Headless: print one JSON object instead");
        play->add_flag("--bot", a->bot,
                       "Let the bot play the game in the window while you watch, on a store of its own "
                       "unless --data-dir names one");
        play->add_flag("--headless", a->headless, "Never open a window: the bot plays the campaign headless");
        play->add_option("--record", a->record,
                         "Record the game in the window to FILE: every frame's input, what the keys and "
                         "focus do to the game, the start state and the end's state hash; `touchdown replay "
                         "FILE` plays it again headless, bit for bit")
            ->option_text("FILE");
        play->add_option(
                "--render-scale", a->render_scale,
                "Draw the 3D view at F of the window's width and height (0.25 to 1, or 25% to 100%) "
                "and stretch it over the window, for slow machines; the buttons and text stay sharp. "
                "Kept for later games (default: as last set, else 1)")
            ->option_text("F");
        // Needed by the refuse() calls in the Run above, which take the usage line and the command
        // path from it.
        a->play = play;
        play->footer(window_controls_help());
    }

    {
        auto json = std::make_shared<bool>(false);
        auto* campaign = commands.add(
            &app, "campaign",
            "Play the whole game from a fresh install headless, by taps, the bot at the controls, on a store "
            "of its own",
            Progress::Tool, [json](const Options& o, std::ostream& out, std::ostream& err) {
                return campaign_command(o, CampaignConfig{}, *json, out, err);
            });
        campaign->add_flag("--json", *json, "Print one JSON object instead");
    }

    {
        struct Args {
            ShotConfig config;
            // The default goes through parse_size like a typed value, so width and height are set
            // from this text in either case.
            std::string size = "1280x720", render_scale;
            CLI::App* shot = nullptr;
        };
        auto a = std::make_shared<Args>();
        auto* shot = commands.add(
            &app, "shot", "Render one frame of a scene offscreen to a PNG file (on a store of its own)",
            Progress::Tool, [a, process](const Options& o, std::ostream& out, std::ostream& err) {
                // Writes the width and height straight into the config. Size and scale are both
                // checked before a window layer is looked for, so a bad value exits 2 in each
                // build.
                if (!parse_size(a->size, a->config.width, a->config.height))
                    return refuse(a->shot, "--size: \"" + a->size + "\" is not WxH (16 to 4096 each)", err);
                if (!a->render_scale.empty()) {
                    std::string why;
                    const auto scale = parse_render_scale(a->render_scale, why);
                    if (!scale) return refuse(a->shot, "--render-scale " + a->render_scale + ": " + why, err);
                    a->config.render_scale = *scale;
                }
#ifdef TOUCHDOWN_WINDOW_PROGRAM
                // Same order as in `play`: the linked window layer first, then the window program.
                // There is no headless way to draw a picture, so when both are missing the command
                // ends with 1.
                if (const LinkedWindow* window = linked_window()) return window->shot(o, a->config, out, err);
                std::string why;
                start_window_program(process.argc, process.argv, why);
                err << "shot: " << why << "\n";
                return 1;
#else
                (void)o;
                (void)out;
                err << "shot: this touchdown was built without the window layer (SDL2 was not found)\n";
                return 1;
#endif
            });
        shot->add_option("SCENE", a->config.scene, "A scene name or index from the scene list")->required();
        shot->add_option("--script", a->config.script, "A scenario file run before the shot");
        shot->add_option("--frames", a->config.frames, "Frames to run before the shot")
            ->check(CLI::Range(0, 1000000));
        shot->add_flag("--bot", a->config.bot, "The bot flies those frames");
        shot->add_option("--size", a->size, "Picture size WxH (default 1280x720)");
        shot->add_option("--out", a->config.out, "The PNG file to write")->required();
        shot->add_option("--render-scale", a->render_scale,
                         "Draw the 3D view at F of the picture's size and stretch it (0.25 to 1), as "
                         "`play --render-scale` does")
            ->option_text("F");
        a->shot = shot;
    }

    {
        struct Args {
            // Aircraft 0 flies when --aircraft is left out; the mission number has no usable
            // default and is a required argument.
            int number = 0, aircraft = 0;
            bool json = false;
        };
        auto a = std::make_shared<Args>();
        auto* fly = commands.add(
            &app, "fly", "Let the bot pilot fly mission N headless; exit 0 if it completes, 1 if it fails",
            Progress::Tool, [a](const Options& o, std::ostream& out, std::ostream& err) {
                return fly_command(o, a->number, a->aircraft, a->json, out, err);
            });
        // A number outside 1 to 21 is a parse error and exits 2, which keeps it apart from the 1
        // of a flight that failed.
        fly->add_option("N", a->number, "The mission number")->required()->check(CLI::Range(1, 21));
        fly->add_option("--aircraft", a->aircraft, "The aircraft number")->check(CLI::Range(0, 6));
        fly->add_flag("--json", a->json, "Print one JSON object instead");
    }

    {
        // The options write directly into the RecordConfig handed to record_command, so an option
        // left out keeps the default that struct has.
        auto a = std::make_shared<RecordConfig>();
        auto* record = commands.add(
            &app, "record",
            "Let the bot fly a mission headless and write every frame's input, with the start state, to "
            "FILE; prints the state hash at the end (a game you play in the window: play --record FILE)",
            Progress::Tool, [a](const Options& o, std::ostream& out, std::ostream& err) {
                return record_command(o, *a, out, err);
            });
        record->add_option("FILE", a->file, "The recording to write")->required();
        record->add_option("--mission", a->mission, "The mission the bot flies (default 1)")
            ->check(CLI::Range(1, 21));
        record
            ->add_option("--frames", a->frames, "Frames to record (default: until the flight or script ends)")
            ->check(CLI::Range(1, 10000000));
    }
    {
        auto file = std::make_shared<std::string>();
        auto* replay =
            commands.add(&app, "replay",
                         "Replay a recording headless, bit for bit, and print the state hash at the end; it "
                         "starts from the "
                         "recording's stored keys (with --data-dir they replace that store's)",
                         Progress::Tool, [file](const Options& o, std::ostream& out, std::ostream& err) {
                             return replay_command(o, *file, out, err);
                         });
        replay->add_option("FILE", *file, "The recording")->required();
    }

    std::string where;
    // Has to run before the parse, which would report the word in its own terms. For example
    // `touchdown store shwo` prints: unknown command "shwo" for store (commands: show, get, set,
    // reset).
    if (const std::string word = commands.unknown_word(argc, argv, where); !word.empty()) {
        err << "touchdown: unknown command \"" << word << "\""
            << (where == app.get_name() ? "" : " for " + where)
            << " (commands: " << commands.names_under(where) << ")\nRun with --help for more information.\n";
        return 2;
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is a ParseError too and exits 0; every bad argument exits 2, the usual usage error,
        // rather than the parser's own numbers.
        return app.exit(e, out, err) == 0 ? 0 : 2;
    }

    const Command* command = commands.chosen();
    // After a successful parse one entry is expected to match; the test keeps a null from being
    // dereferenced below.
    if (!command) return 1;
    Options options;
    options.content_dir =
        commands.content_dir.empty() ? default_content_dir() : std::filesystem::path(commands.content_dir);
    // The one place where a Progress becomes store settings. A new kind of progress needs a case
    // here as well as a look at add_common.
    switch (command->progress) {
        case Progress::None:
            options.attach_store = false;
            break;
        case Progress::Player:
            options.data_dir =
                commands.data_dir.empty() ? default_data_dir() : std::filesystem::path(commands.data_dir);
            break;
        case Progress::Tool:
            options.data_dir = commands.data_dir;
            break;
    }
    // Covers what the command throws while running. Such a failure exits 1, while 2 is kept for a
    // command line that was wrong.
    try {
        return command->run(options, out, err);
    } catch (const std::exception& e) {
        err << "touchdown: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace

}  // namespace touchdown
