// Fuzzes the settings store's file reader: any bytes as store.dat. Whatever the store accepts must
// come back unchanged after a save and a fresh load.
#include <cstdint>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/storage/settings_store.h"
#include "fuzz/fuzz_support.h"

namespace {

using Snapshot = std::vector<std::tuple<std::string, int, int, std::string>>;

Snapshot snapshot(const td::SettingsStore& store) {
    Snapshot out;
    store.visit([&](const td::SettingsStore::Entry& e) {
        out.emplace_back(std::string(e.key), static_cast<int>(e.type), e.int_value,
                         std::string(e.string_value));
    });
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = touchdown::fuzz::private_folder() / "store";
    std::error_code ec;
    fs::remove_all(dir, ec);  // and the copies kept aside by the last input
    fs::create_directories(dir);
    const fs::path file = dir / "store.dat";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const td::LogSink quiet = [](std::string_view) {};
    td::SettingsStore store = td::SettingsStore::open(file, quiet);
    const Snapshot read = snapshot(store);
    if (store.file().empty()) return 0;  // left in place as unusable: nothing is written
    store.save();
    if (store.has_unsaved_changes()) __builtin_trap();
    const td::SettingsStore again = td::SettingsStore::open(file, quiet);
    if (snapshot(again) != read) __builtin_trap();
    return 0;
}
