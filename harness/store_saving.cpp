// The end-of-run saves of the tools and the window game.
#include "harness/store_saving.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

namespace touchdown {

namespace fs = std::filesystem;

namespace {

// The one line of a save that failed for good; the changes are dropped so nothing retries it.
void report_lost(td::SettingsStore& store, const fs::path& file, const std::string& why,
                 const std::string& lost, std::ostream& err) {
    err << "touchdown: could not save " << file.string() << " (" << why << "): " << lost << "\n";
    store.discard_unsaved_changes();
}

}  // namespace

std::string quoted(std::string_view text) {
    using nlohmann::json;
    // The replace handler turns bytes that are not UTF-8 into U+FFFD; the library's default
    // handler would throw on them, here in the middle of reporting an error.
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

bool save_for_good(td::SettingsStore& store, const Options& options, const std::string& lost,
                   std::ostream& err) {
    if (options.data_dir.empty() || !options.attach_store) return true;
    std::string why;
    // A data folder was asked for, yet the store has no file, so no save is tried. The report then
    // takes the path from the options, since the store has none to give.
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
        // Keys a, b and c read "a", "b" and "c": the last of several gets " and " before it, the
        // middle ones a comma, the first nothing.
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
    // The list of keys is put into words before report_lost is entered, while the store still
    // holds them; the discard in there clears what is pending.
    report_lost(store, store.file(), why, unsaved_changes(store) + verb, err);
    return false;
}

}  // namespace touchdown
