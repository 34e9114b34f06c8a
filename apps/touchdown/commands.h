// The runner's subcommands, each a function of parsed options writing to the given streams and
// returning the process exit code.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "harness/runtime_setup.h"

namespace touchdown {

// Where the player's progress lives: TOUCHDOWN_DATA_DIR, else $XDG_DATA_HOME/touchdown, else
// ~/.local/share/touchdown.
std::filesystem::path default_data_dir();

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

// Whether the game knows `key` (one of the stored keys it reads and writes).
bool is_game_key(std::string_view key);
// A known key that differs from `key` only in letter case, or empty.
std::string game_key_like(std::string_view key);

}  // namespace touchdown
