// Saving a tool's or the window game's store at the end of a run, and saying what a failed save
// loses.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/storage/settings_store.h"
#include "harness/runtime_setup.h"

namespace touchdown {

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

// `text` as a JSON string, the way the tools quote stored keys and values.
std::string quoted(std::string_view text);

}  // namespace touchdown
