// The subcommands behind the command line.
#include "apps/touchdown/commands.h"

#include <charconv>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "apps/touchdown/scenario.h"
#include "engine/scene/tree_dump.h"
#include "engine/scene/scene_file.h"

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

// Saves and reports a failed save (already logged by the store) as exit 1.
int save(td::SettingsStore& store) {
    std::error_code ec;
    fs::create_directories(store.file().parent_path(), ec);
    store.save();
    return store.has_unsaved_changes() ? 1 : 0;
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
        std::error_code ec;
        const bool is_file = fs::is_regular_file(what, ec);
        o.load_scene_list = !is_file;
        auto engine = make_engine(o, log_to(err));
        auto& scenes = engine->scenes();
        int index = -1;
        if (is_file)
            index = scenes.add(td::scene_from_file(what, options.content_dir / "prefabs"));
        else if (!parse_index(what, index))
            index = scenes.index_of(what);
        if (index < 0 || index >= scenes.count()) {
            err << "no scene file, scene name or index \"" << what << "\" (see `touchdown scenes`)\n";
            return 1;
        }
        scenes.load_now(index);
        const auto& def = scenes.scene(index);
        out << "scene " << index << " \"" << def.name << "\""
            << (def.file.empty() ? "" : " (" + def.file + ")") << "\n";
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
    return save(store);
}

int store_set_string(const Options& options, const std::string& key, const std::string& value, std::ostream&,
                     std::ostream& err) {
    td::SettingsStore store = open_store(options, err);
    store.set_string(key, value);
    return save(store);
}

int store_reset(const Options& options, std::ostream&, std::ostream& err) {
    td::SettingsStore store = open_store(options, err);
    store.delete_all();
    return save(store);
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
        engine = make_engine(options, log_to(err));
    } catch (const td::SceneError& e) {
        err << e.what() << "\n";
        return 1;
    }
    if (fresh) {
        engine->store().delete_all();
        if (save(engine->store()) != 0) return 1;
    }
    return run_scenario(*engine, scenario, file, quiet, out, err);
}

}  // namespace touchdown
