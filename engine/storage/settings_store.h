// The game's persistent key-value settings: ints and strings held in one hash map for
// allocation-free reads, written to a single checksummed file that is replaced atomically and that
// several processes may share.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace td {

// Receives one complete line of diagnostics (no trailing newline).
using LogSink = std::function<void(std::string_view)>;

// Keys are arbitrary byte strings; each key holds either a 32-bit int or a string, and writing the
// other type replaces it. Reads never fail: an absent key (or one of the other type) yields 0, or
// the string fallback.
//
// A store opened on a file loads it at once and writes it back on save(), on flush_if_dirty() and
// from the destructor. A file that cannot be trusted (truncated, damaged, unknown version) is
// renamed to "<file>.corrupt-N" with the first free N, one line is logged, and the store starts
// empty. Not thread-safe.
//
// Several stores, in one process or many, may share a file. A save holds an exclusive lock on
// "<file>.lock" while it reads the file as it is now, applies the keys this store wrote since its
// last save (and an emptying by delete_all), and renames a temporary of its own over the file; so a
// save never takes back what another store saved meanwhile, and of two writes of one key the later
// save wins. A store keeps its own view in memory: what others save shows in a store opened later.
class SettingsStore {
  public:
    enum class ValueType { kInt, kString };

    // One entry as seen by visit(). Only the field matching `type` carries the value.
    struct Entry {
        std::string_view key;
        ValueType type;
        int int_value;
        std::string_view string_value;
    };

    // Memory only: save() and flush_if_dirty() do nothing.
    SettingsStore();

    // Attaches `file` and loads it. A missing file gives an empty store silently. An empty `log`
    // prints each line to stderr.
    static SettingsStore open(const std::filesystem::path& file, LogSink log = {});

    SettingsStore(SettingsStore&& other) noexcept;
    // Flushes this store's own unsaved changes before taking over `other`.
    SettingsStore& operator=(SettingsStore&& other) noexcept;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    // Calls flush_if_dirty(), so a normal exit keeps every write.
    ~SettingsStore();

    bool has(std::string_view key) const;
    std::optional<ValueType> type_of(std::string_view key) const;

    // 0 when the key is absent or holds a string.
    int get_int(std::string_view key) const;
    void set_int(std::string_view key, int value);

    // `fallback` when the key is absent or holds an int; an empty stored string is returned as is.
    // The view stays valid until that key is next written, delete_all() is called or the store is
    // destroyed (moving the store keeps it valid).
    std::string_view get_string(std::string_view key, std::string_view fallback = {}) const;
    void set_string(std::string_view key, std::string_view value);

    void delete_all();

    std::size_t size() const { return entries_.size(); }
    // All keys in byte order.
    std::vector<std::string> keys() const;
    // Calls `visitor` for every entry in byte order of the keys.
    void visit(const std::function<void(const Entry&)>& visitor) const;

    // Writes the file now, even without changes, so an explicit save is always honoured. A failure
    // is logged (once, until a save succeeds again) and leaves the changes pending for the next
    // flush; it never throws.
    void save();
    // The same without the log line: false with the reason in `why` when the file could not be
    // written (the changes stay pending). True for a memory-only store.
    bool try_save(std::string& why);
    // Forgets pending changes, so neither a later flush nor the destructor retries a save the caller
    // has already reported as lost.
    void discard_unsaved_changes();
    // Writes only when something changed since the last successful load or save.
    void flush_if_dirty();
    bool has_unsaved_changes() const { return dirty_; }
    // What a save would write: the keys written since the last successful load or save, in byte
    // order, and whether delete_all came first.
    std::vector<std::string> unsaved_keys() const;
    bool emptied_since_save() const { return emptied_; }

    // How long a save or the setting aside of a damaged file waits for another process's save
    // before it gives up (the save then fails, with that as its reason).
    void set_lock_wait(std::chrono::milliseconds wait) { lock_wait_ = wait; }

    // Changes whenever a value may have changed (a write that changes something, delete_all, a
    // move) and is never the same for two states of any stores in this process, so a reader that
    // polls a key every frame can keep what it read and look again only when this moved.
    std::uint64_t revision() const { return revision_; }

    // Empty for a memory-only store.
    const std::filesystem::path& file() const { return file_; }
    // How many times this store has written its file, so whoever keeps a copy of the file elsewhere
    // (the browser page, in IndexedDB) knows when to copy it again.
    std::uint64_t writes() const { return writes_; }

  private:
    struct Value {
        ValueType type = ValueType::kInt;
        int int_value = 0;
        // Kept (with its capacity) when the key turns into an int, so switching back is cheap.
        std::string string_value;
        bool unsaved = false;  // written since the last successful load or save
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    SettingsStore(std::filesystem::path file, LogSink log);
    void load();
    // Under the lock: the file as it is now with this store's unsaved writes on top.
    bool merge_with_file(Map& merged, std::string& why);
    void log(std::string_view line) const;
    void changed();
    void mark_written(Value& value);
    static std::vector<const Map::value_type*> sorted_entries(const Map& map);
    // Empty when `data` is a complete, intact file (its entries then in `out`), else why not.
    static std::string parse_map(std::string_view data, Map& out);
    static std::string serialize(const Map& map);

    Map entries_;
    std::filesystem::path file_;
    LogSink log_;
    bool dirty_ = false;
    bool emptied_ = false;              // delete_all since the last successful load or save
    bool save_failure_logged_ = false;  // until the next successful save
    std::chrono::milliseconds lock_wait_{10000};
    std::uint64_t revision_ = next_revision();
    std::uint64_t writes_ = 0;

    static std::uint64_t next_revision();
};

}  // namespace td
