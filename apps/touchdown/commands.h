// The runner's subcommands, each a function of parsed options writing to the given streams and
// returning the process exit code.
#pragma once

#include <iosfwd>
#include <string>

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

// Runs a scenario file (see scenario.h); `fresh` empties the store first.
int run_scenario_file(const Options& options, const std::string& file, bool fresh, bool quiet,
                      std::ostream& out, std::ostream& err);

}  // namespace touchdown
