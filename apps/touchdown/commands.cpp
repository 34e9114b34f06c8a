// The subcommands behind the command line.
#include "apps/touchdown/commands.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "engine/scene/scene_file.h"
#include "engine/scene/tree_dump.h"
#include "game/core/keys.h"
#include "harness/store_saving.h"

namespace touchdown {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The sink keeps a reference to the stream, so it must not be used after `err` is gone. Each log
// line gets its newline here.
td::LogSink log_to(std::ostream& err) {
    return [&err](std::string_view line) { err << line << "\n"; };
}

// Every store subcommand opens its store this way, so what the store logs appears on the error
// stream and does not mix with the printed values.
td::SettingsStore open_store(const Options& options, std::ostream& err) {
    return td::SettingsStore::open(store_file(options.data_dir), log_to(err));
}

// The one save of a one-shot store command: exit 1, with what was lost, when it fails.
int save_once(td::SettingsStore& store, const Options& options, const std::string& lost, std::ostream& err) {
    // Takes the error so that create_directories does not throw. It is not looked at: the exit
    // code rests on the result of the save alone.
    std::error_code ec;
    // The data folder may not exist before the first save. A store without a file has no folder to
    // make.
    if (!store.file().empty()) fs::create_directories(store.file().parent_path(), ec);
    return save_for_good(store, options, lost, err) ? 0 : 1;
}

// Folds ASCII letters alone and does not depend on the locale; other bytes pass through unchanged.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when the whole text is a number from 0 up. "3a" and "-1" fail but leave 3 and -1 in `out`,
// so the caller has to overwrite it after a failure, as inspect_scene does with index_of.
bool parse_index(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

}  // namespace

// The first variable that is set wins. TOUCHDOWN_DATA_DIR is used as it stands, while the others
// get subfolders: XDG_DATA_HOME=/x gives /x/touchdown. With none of them set the folder is
// relative to the working directory.
fs::path default_data_dir() {
    const auto env = [](const char* name) -> const char* {
        const char* v = std::getenv(name);
        // A variable set to an empty text counts as unset; otherwise the path would silently
        // become relative.
        return v && *v ? v : nullptr;
    };
    if (const char* d = env("TOUCHDOWN_DATA_DIR")) return d;
    if (const char* x = env("XDG_DATA_HOME")) return fs::path(x) / "touchdown";
    if (const char* h = env("HOME")) return fs::path(h) / ".local" / "share" / "touchdown";
    return fs::path(".touchdown");
}

int list_scenes(const Options& options, std::ostream& out, std::ostream& err) {
    try {
        const auto scenes = td::load_scene_list(options.content_dir);
        // The printed number is the position in the list, which inspect_scene accepts as an index.
        for (std::size_t i = 0; i < scenes.size(); ++i)
            out << i << "  " << scenes[i].name << "  "
                << fs::path(scenes[i].file).lexically_relative(options.content_dir / "scenes").string()
                << "\n";
        return 0;
    } catch (const td::SceneError& e) {
        err << e.what() << "\n";
        return 1;
    }
}

// Reads `what` as a file first, then as an index, then as a scene name. A file called "3" in the
// working directory therefore hides scene 3.
int inspect_scene(const Options& options, const std::string& what, std::ostream& out, std::ostream& err) {
    try {
        Options o = options;
        o.attach_store = false;  // a store in memory: inspecting never writes the player's
        std::error_code ec;
        const bool is_file = fs::is_regular_file(what, ec);
        // A file also finds its place in the scene list, when the list names it.
        o.load_scene_list =
            !is_file || fs::is_regular_file(options.content_dir / "scenes" / "index.json", ec);
        auto engine = make_engine(o, log_to(err));
        auto& scenes = engine->scenes();
        int index = -1;
        bool listed = true;
        if (is_file) {
            // Stops at the first match. fs::equivalent compares the files themselves, so a
            // relative path or a symlink still finds its entry, and the error code keeps a listed
            // file that is missing from throwing.
            for (int i = 0; i < scenes.count() && index < 0; ++i)
                if (!scenes.scene(i).file.empty() && fs::equivalent(scenes.scene(i).file, what, ec))
                    index = i;
            if (index < 0) {
                // A file outside the list is appended as an extra scene, so that both kinds are
                // loaded by index below.
                index = scenes.add(td::scene_from_file(what, options.content_dir / "prefabs"));
                listed = false;
            }
        } else if (!parse_index(what, index)) {
            index = scenes.index_of(what);
        }
        // Catches a number past the end of the list as well as a name for which the lookup gave no
        // valid index.
        if (index < 0 || index >= scenes.count()) {
            err << "no scene file, scene name or index \"" << what << "\" (see `touchdown scenes`)\n";
            return 1;
        }
        // Builds the scene at once. No frame is run afterwards, so the tree shows the scene as
        // loaded.
        scenes.load_now(index);
        const auto& def = scenes.scene(index);
        if (listed)
            out << "scene " << index << " \"" << def.name << "\"";
        else
            out << "scene \"" << def.name << "\", not in the scene list";
        out << (def.file.empty() ? "" : " (" + def.file + ")") << "\n";
        td::describe_tree(out, engine->world());
        return 0;
    } catch (const td::SceneError& e) {
        err << e.what() << "\n";
        return 1;
    }
}

int store_show(const Options& options, bool as_json, std::ostream& out, std::ostream& err) {
    td::SettingsStore store = open_store(options, err);
    // nlohmann's object keeps its keys sorted, so the JSON is in key order whatever order the
    // visit has.
    json all = json::object();
    store.visit([&](const td::SettingsStore::Entry& e) {
        const bool is_int = e.type == td::SettingsStore::ValueType::kInt;
        if (as_json) {
            if (is_int)
                all[std::string(e.key)] = e.int_value;
            else
                all[std::string(e.key)] = std::string(e.string_value);
        } else {
            // Integers are printed bare and strings quoted, which keeps the int 5 apart from the
            // text "5".
            out << e.key << " = " << (is_int ? std::to_string(e.int_value) : quoted(e.string_value)) << "\n";
        }
    });
    // The replace handler puts U+FFFD in place of bytes that are not valid UTF-8; the default
    // handler would throw on such a stored string. An indent of -1 keeps the object on one line.
    if (as_json) out << all.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
    return 0;
}

int store_get(const Options& options, const std::string& key, std::ostream& out, std::ostream& err) {
    td::SettingsStore store = open_store(options, err);
    // Asking for the type first tells a missing key, which exits 1, from one that holds 0 or an
    // empty text. It also picks the matching getter.
    const auto type = store.type_of(key);
    if (!type) {
        err << "no key " << quoted(key) << " in " << store.file().string() << "\n";
        return 1;
    }
    if (*type == td::SettingsStore::ValueType::kInt)
        out << store.get_int(key) << "\n";
    else
        out << store.get_string(key) << "\n";
    // The value was printed without quotes, unlike in store_show, so the output is the value
    // itself plus a newline.
    return 0;
}

int store_set_int(const Options& options, const std::string& key, int value, std::ostream&,
                  std::ostream& err) {
    td::SettingsStore store = open_store(options, err);
    store.set_int(key, value);
    // The text names the lost change and is meant for a failed save, for example "k = 5 was not
    // stored".
    return save_once(store, options, key + " = " + std::to_string(value) + " was not stored", err);
}

int store_set_string(const Options& options, const std::string& key, const std::string& value, std::ostream&,
                     std::ostream& err) {
    td::SettingsStore store = open_store(options, err);
    store.set_string(key, value);
    return save_once(store, options, key + " = " + touchdown::quoted(value) + " was not stored", err);
}

int store_reset(const Options& options, std::ostream&, std::ostream& err) {
    td::SettingsStore store = open_store(options, err);
    // Empties the store in memory; the file changes with the save that follows, which is why a
    // failed save leaves the old contents.
    store.delete_all();
    return save_once(store, options, "the reset did not happen; the file keeps what it held", err);
}

bool is_game_key(std::string_view key) {
    // The comparison is exact, including case; game_key_like covers keys that differ just in case.
    return std::find(game::keys::all.begin(), game::keys::all.end(), key) != game::keys::all.end();
}

std::string game_key_like(std::string_view key) {
    // The sizes must be compared first, because std::equal reads as many characters from `key` as
    // the known key has. The result has the game's own spelling, and an empty one means no match.
    for (std::string_view known : game::keys::all)
        if (known.size() == key.size() && std::equal(known.begin(), known.end(), key.begin(),
                                                     [](char a, char b) { return lower(a) == lower(b); }))
            return std::string(known);
    return {};
}

}  // namespace touchdown
