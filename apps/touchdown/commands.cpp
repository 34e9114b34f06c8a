// The subcommands behind the command line.
#include "apps/touchdown/commands.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "apps/touchdown/scenario.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/tree_dump.h"
#include "game/core/keys.h"

namespace touchdown {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

td::LogSink log_to(std::ostream& err) {
    return [&err](std::string_view line) { err << line << "\n"; };
}

td::SettingsStore open_store(const Options& options, std::ostream& err) {
    return td::SettingsStore::open(store_file(options.data_dir), log_to(err));
}

// The one save of a one-shot store command: exit 1, with what was lost, when it fails.
int save_once(td::SettingsStore& store, const Options& options, const std::string& lost, std::ostream& err) {
    std::error_code ec;
    if (!store.file().empty()) fs::create_directories(store.file().parent_path(), ec);
    return save_for_good(store, options, lost, err) ? 0 : 1;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string quoted(std::string_view s) {
    return json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace);
}

bool parse_index(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

}  // namespace

int list_scenes(const Options& options, std::ostream& out, std::ostream& err) {
    try {
        const auto scenes = td::load_scene_list(options.content_dir);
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
            for (int i = 0; i < scenes.count() && index < 0; ++i)
                if (!scenes.scene(i).file.empty() && fs::equivalent(scenes.scene(i).file, what, ec))
                    index = i;
            if (index < 0) {
                index = scenes.add(td::scene_from_file(what, options.content_dir / "prefabs"));
                listed = false;
            }
        } else if (!parse_index(what, index)) {
            index = scenes.index_of(what);
        }
        if (index < 0 || index >= scenes.count()) {
            err << "no scene file, scene name or index \"" << what << "\" (see `touchdown scenes`)\n";
            return 1;
        }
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
    json all = json::object();
    store.visit([&](const td::SettingsStore::Entry& e) {
        const bool is_int = e.type == td::SettingsStore::ValueType::kInt;
        if (as_json) {
            if (is_int)
                all[std::string(e.key)] = e.int_value;
            else
                all[std::string(e.key)] = std::string(e.string_value);
        } else {
            out << e.key << " = " << (is_int ? std::to_string(e.int_value) : quoted(e.string_value)) << "\n";
        }
    });
    if (as_json) out << all.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
    return 0;
}

int store_get(const Options& options, const std::string& key, std::ostream& out, std::ostream& err) {
    td::SettingsStore store = open_store(options, err);
    const auto type = store.type_of(key);
    if (!type) {
        err << "no key " << quoted(key) << " in " << store.file().string() << "\n";
        return 1;
    }
    if (*type == td::SettingsStore::ValueType::kInt)
        out << store.get_int(key) << "\n";
    else
        out << store.get_string(key) << "\n";
    return 0;
}

int store_set_int(const Options& options, const std::string& key, int value, std::ostream&,
                  std::ostream& err) {
    td::SettingsStore store = open_store(options, err);
    store.set_int(key, value);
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
    store.delete_all();
    return save_once(store, options, "the reset did not happen; the file keeps what it held", err);
}

int run_scenario_file(const Options& options, const std::string& file, bool fresh, bool quiet,
                      std::ostream& out, std::ostream& err) {
    json scenario;
    try {
        scenario = td::read_json_file(file, file);
    } catch (const td::SceneError& e) {
        err << e.what() << "\n";
        return 2;
    }
    std::unique_ptr<td::Engine> engine;
    try {
        engine = make_tool_engine(options, err);
    } catch (const td::SceneError& e) {
        err << e.what() << "\n";
        return 1;
    }
    if (fresh && !options.data_dir.empty()) {
        engine->store().delete_all();
        if (!save_for_good(engine->store(), options, "the store was not emptied, so the run did not start",
                           err))
            return 1;
    }
    return run_scenario(*engine, scenario, file, quiet, out, err, [&](std::ostream& report) {
        return save_for_good(engine->store(), options, "what the run stored is lost", report);
    });
}

namespace {

// The one line of a save that failed for good; the changes are dropped so nothing retries it.
void report_lost(td::SettingsStore& store, const fs::path& file, const std::string& why,
                 const std::string& lost, std::ostream& err) {
    err << "touchdown: could not save " << file.string() << " (" << why << "): " << lost << "\n";
    store.discard_unsaved_changes();
}

}  // namespace

bool save_for_good(td::SettingsStore& store, const Options& options, const std::string& lost,
                   std::ostream& err) {
    if (options.data_dir.empty() || !options.attach_store) return true;
    std::string why;
    if (store.file().empty())
        why = "the file could not be used this run";
    else if (store.try_save(why))
        return true;
    report_lost(store, store_file(options.data_dir), why, lost, err);
    return false;
}

std::string unsaved_changes(const td::SettingsStore& store) {
    const std::vector<std::string> keys = store.unsaved_keys();
    std::string text = store.emptied_since_save() ? "the emptying of the store" : "";
    if (!keys.empty()) {
        text += text.empty() ? "the changes to " : " and the changes to ";
        for (std::size_t i = 0; i < keys.size(); ++i)
            text += (i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ") + touchdown::quoted(keys[i]);
    }
    return text;
}

bool keep_unsaved_changes(td::SettingsStore& store, std::ostream& err) {
    if (store.file().empty() || !store.has_unsaved_changes()) return true;
    std::string why;
    if (store.try_save(why)) return true;
    const char* verb = store.unsaved_keys().empty() ? " is lost" : " are lost";
    report_lost(store, store.file(), why, unsaved_changes(store) + verb, err);
    return false;
}

std::unique_ptr<td::Engine> make_tool_engine(const Options& options, std::ostream& err) {
    // The store logs only while loading and when a save fails; after opening only the latter is left.
    auto opened = std::make_shared<bool>(false);
    auto engine = make_engine(options, [&err, opened](std::string_view line) {
        if (!*opened) err << line << "\n";
    });
    *opened = true;
    return engine;
}

bool is_game_key(std::string_view key) {
    return std::find(game::keys::all.begin(), game::keys::all.end(), key) != game::keys::all.end();
}

std::string game_key_like(std::string_view key) {
    for (std::string_view known : game::keys::all)
        if (known.size() == key.size() && std::equal(known.begin(), known.end(), key.begin(),
                                                     [](char a, char b) { return lower(a) == lower(b); }))
            return std::string(known);
    return {};
}

}  // namespace touchdown
