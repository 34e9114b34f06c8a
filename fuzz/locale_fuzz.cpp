// Fuzzes the locale table reader: any bytes as a language's table, read from a file by the
// Localization as the game reads it. What it accepts must hold keys without blanks and texts that
// every consumer takes, the JSON writer of the reports included; what it refuses is a LocaleError.
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/runtime/engine.h"
#include "engine/services/localization.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static td::Engine engine;
    const std::filesystem::path dir = touchdown::fuzz::private_folder() / "locale";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Fuzzish.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    // The stored language picks the table at start-up, as a player's choice does.
    engine.store().set_string(td::Localization::kStoreKey, "Fuzzish");
    td::Localization localization(engine, dir);
    try {
        if (localization.current_language() != "Fuzzish")
            touchdown::fuzz::fault("the table was not used", "");
    } catch (const td::LocaleError&) {
        return 0;
    }
    const td::LocaleTable table =
        td::parse_locale_table(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    for (const auto& [key, text] : table) {
        if (key.empty() || key.find_first_of(" \t") != std::string::npos)
            touchdown::fuzz::fault("a bad key", key);
        if (localization.text(key) != (text.empty() ? "[EMPTY]" : text))
            touchdown::fuzz::fault("a text changed", key);
        try {
            (void)nlohmann::json::array({key, text}).dump();
        } catch (const nlohmann::json::exception& e) {
            touchdown::fuzz::fault("a text the JSON writer refuses", e.what());
        }
    }
    return 0;
}
