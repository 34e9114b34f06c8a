// The runner's subcommands, each a function of parsed options writing to the given streams and
// returning the process exit code.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "apps/touchdown/runtime_setup.h"

namespace touchdown {

// Lists the scene list: index, name, file.
int list_scenes(const Options& options, std::ostream& out, std::ostream& err);
// Builds a scene (a file path, or a name or index from the list) without running a frame and
// prints its object tree.
int inspect_scene(const Options& options, const std::string& what, std::ostream& out, std::ostream& err);

// The settings store of the data dir. show: "key = value" lines in key order, or one JSON object.
int store_show(const Options& options, bool as_json, std::ostream& out, std::ostream& err);
// Prints the value; exit 1 when the key is absent.
int store_get(const Options& options, const std::string& key, std::ostream& out, std::ostream& err);
int store_set_int(const Options& options, const std::string& key, int value, std::ostream& out,
                  std::ostream& err);
int store_set_string(const Options& options, const std::string& key, const std::string& value,
                     std::ostream& out, std::ostream& err);
int store_reset(const Options& options, std::ostream& out, std::ostream& err);

// Runs a scenario file (see scenario.h) on a store in memory, or on the store of
// `options.data_dir` when given (`fresh` empties that one first). Exit 1 also when that store could
// not be saved at the end.
int run_scenario_file(const Options& options, const std::string& file, bool fresh, bool quiet,
                      std::ostream& out, std::ostream& err);

// Saves a command's store before the command reports. True when the store lives in memory or the
// save worked. Otherwise one line on `err` names the file, the reason and `lost` (what the command
// loses), the changes are dropped so nothing retries, and the result is false.
bool save_for_good(td::SettingsStore& store, const Options& options, const std::string& lost,
                   std::ostream& err);

// What a save of `store` would write, in words: "the changes to \"p_Cash\" and \"SFX\"", "the
// emptying of the store and the changes to …"; empty when nothing is pending.
std::string unsaved_changes(const td::SettingsStore& store);

// The last save of a run that keeps its store in a file (the window game): writes what is pending,
// if anything. When that fails, one line on `err` names the file, the reason and the keys whose
// changes are lost, the changes are dropped, and the result is false. True for a store in memory.
bool keep_unsaved_changes(td::SettingsStore& store, std::ostream& err);

// The engine of a tool run: what opening its store says goes to `err`; a save failing later in
// the run is left to save_for_good, which reports it once at the end.
std::unique_ptr<td::Engine> make_tool_engine(const Options& options, std::ostream& err);

// Whether the game knows `key` (one of the stored keys it reads and writes).
bool is_game_key(std::string_view key);
// A known key that differs from `key` only in letter case, or empty.
std::string game_key_like(std::string_view key);

}  // namespace touchdown
