// Tests of the persistent settings store: read/write semantics, the file round trip, crash safety
// under SIGKILL, recovery from damaged files, and allocation-free access to existing keys.
#include "engine/storage/settings_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tests/support/alloc_counter.h"
#include "tests/support/platform.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using td::SettingsStore;
using ValueType = SettingsStore::ValueType;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An independent bitwise CRC-32, so files with a valid checksum can be written by hand.
constexpr std::uint32_t reference_crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= static_cast<unsigned char>(ch);
        // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in just when a one is shifted out. The cast above keeps a byte over
        // 0x7F from being sign-extended into the upper 24 bits.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
// The well-known check value of this CRC for the nine digits; a mistake in the function stops the
// build instead of showing up as a damaged file in some test.
static_assert(reference_crc32("123456789") == 0xCBF43926u);

// Appends the end line the store expects after `body` (header and entry lines).
std::string with_end_line(std::string body, std::size_t count) {
    // Eight digits and the closing zero byte. %08x writes leading zeros and lower-case digits; a
    // test below shows that upper case is refused. The sum covers the body with its last newline
    // but not the end line. The count is taken as given, so a test can pass a wrong one under a
    // valid checksum.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(reference_crc32(body)));
    return body + "end " + std::to_string(count) + " " + crc + "\n";
}

using StoredValue = std::variant<int, std::string>;

// Copies a store into a plain map that can be compared as a whole. Keys and texts are copied into
// strings, so the map does not depend on the store afterwards, and the variant keeps the number 5
// apart from the text "5".
std::map<std::string, StoredValue> contents(const SettingsStore& store) {
    std::map<std::string, StoredValue> result;
    store.visit([&result](const SettingsStore::Entry& entry) {
        if (entry.type == ValueType::kInt) {
            result.emplace(std::string(entry.key), entry.int_value);
        } else {
            result.emplace(std::string(entry.key), std::string(entry.string_value));
        }
    });
    return result;
}

// Gives each test its own folder, a path in it for the store, and a list of what stores log.
// Stores opened through open_store() report to that list, so an empty list at the end means that
// none of them had anything to complain about.
class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { file_ = dir_ / "store.dat"; }

    td::LogSink capture_log() {
        // The closure holds the fixture's address, so a store opened with it must not outlive the
        // test object; local stores in a test body meet that.
        return [this](std::string_view line) { log_lines_.emplace_back(line); };
    }

    SettingsStore open_store(const fs::path& file) { return SettingsStore::open(file, capture_log()); }
    SettingsStore open_store() { return open_store(file_); }

    td::test::TempDir dir_{"td-settings"};
    fs::path file_;
    std::vector<std::string> log_lines_;
};

// --- Semantics -------------------------------------------------------------------------------

struct SemanticsCase {
    const char* name;
    std::function<void(SettingsStore&)> writes;
    bool has;
    // Read with the default fallback, so 0 stands both for an absent key and for a key that holds
    // a string.
    int int_value;
    std::string string_value;  // as read with the fallback "fb"
};

constexpr std::string_view kKey = "key";
const std::string kLongText = "a string long enough to live outside any small-string buffer";

// Checks each case four times: in memory, in memory after a save that has nowhere to write, in a
// file-backed store before saving, and after reopening the file. The expectations are the same
// throughout, which shows that saving and loading change nothing these calls can read.
TEST_F(SettingsStoreTest, ReadsAfterWritesInMemoryBeforeSaveAndAfterReopen) {
    const std::vector<SemanticsCase> cases = {
        {"absent key", [](SettingsStore&) {}, false, 0, "fb"},
        {"int", [](SettingsStore& s) { s.set_int(kKey, 42); }, true, 42, "fb"},
        {"zero int is still present", [](SettingsStore& s) { s.set_int(kKey, 0); }, true, 0, "fb"},
        {"string", [](SettingsStore& s) { s.set_string(kKey, "hello"); }, true, 0, "hello"},
        {"empty string is present, not the fallback", [](SettingsStore& s) { s.set_string(kKey, ""); }, true,
         0, ""},
        {"int overwritten",
         [](SettingsStore& s) {
             s.set_int(kKey, 1);
             s.set_int(kKey, -7);
         },
         true, -7, "fb"},
        {"string overwritten by a longer one",
         [](SettingsStore& s) {
             s.set_string(kKey, "ab");
             s.set_string(kKey, kLongText);
         },
         true, 0, kLongText},
        {"long string overwritten by a shorter one",
         [](SettingsStore& s) {
             s.set_string(kKey, kLongText);
             s.set_string(kKey, "xy");
         },
         true, 0, "xy"},
        {"string overwritten by a part of itself",
         [](SettingsStore& s) {
             s.set_string(kKey, kLongText);
             // get_string returns a view of the stored text itself, so the new value overlaps the
             // one it replaces. Writing must not free or overwrite the old characters before they
             // are copied.
             s.set_string(kKey, s.get_string(kKey).substr(2));
         },
         true, 0, kLongText.substr(2)},
        {"int replaced by a string",
         [](SettingsStore& s) {
             s.set_int(kKey, 5);
             s.set_string(kKey, "five");
         },
         true, 0, "five"},
        {"string replaced by an int",
         [](SettingsStore& s) {
             s.set_string(kKey, "five");
             s.set_int(kKey, 5);
         },
         true, 5, "fb"},
        {"delete_all removes every key",
         [](SettingsStore& s) {
             s.set_int(kKey, 5);
             s.set_string("other", "x");
             s.delete_all();
         },
         false, 0, "fb"},
        {"a write after delete_all",
         [](SettingsStore& s) {
             s.set_int(kKey, 5);
             s.delete_all();
             s.set_string(kKey, "back");
         },
         true, 0, "back"},
        {"similar keys do not interfere",
         [](SettingsStore& s) {
             s.set_int("key2", 9);
             s.set_string("ke", "x");
             s.set_int("KEY", 3);
         },
         false, 0, "fb"},
    };

    int case_number = 0;
    for (const SemanticsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto check = [&c](const SettingsStore& store, const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(store.has(kKey), c.has);
            EXPECT_EQ(store.get_int(kKey), c.int_value);
            EXPECT_EQ(store.get_string(kKey, "fb"), c.string_value);
            // "fb" here means that the fallback was used, so the call without one must give an
            // empty string. This and the type check below work because no case stores the text
            // "fb" itself.
            EXPECT_EQ(store.get_string(kKey), c.string_value == "fb" ? "" : c.string_value);
            if (!c.has) {
                EXPECT_FALSE(store.type_of(kKey).has_value());
            } else {
                EXPECT_EQ(store.type_of(kKey), c.string_value == "fb" ? ValueType::kInt : ValueType::kString);
            }
        };

        SettingsStore memory_only;
        c.writes(memory_only);
        check(memory_only, "memory-only store");
        memory_only.save();  // no file: nothing to do, nothing lost
        check(memory_only, "memory-only store after save");

        // A new folder per case that does not exist yet, so saving has to create it, and no case
        // sees the file of another.
        const fs::path file = dir_ / ("case-" + std::to_string(case_number++)) / "store.dat";
        {
            SettingsStore store = open_store(file);
            c.writes(store);
            check(store, "file store before save");
            store.save();
        }
        check(open_store(file), "after reopen");
    }
    EXPECT_TRUE(log_lines_.empty());
}

TEST_F(SettingsStoreTest, KeysAndVisitAreInByteOrderWithTypes) {
    SettingsStore store;
    store.set_int("b", 2);
    store.set_string("a", "first");
    store.set_int("A", -1);
    store.set_string("\xC3\xA9t\xC3\xA9", "summer");  // bytes above 0x7F sort after ASCII
    // The empty string is a valid key and sorts first. Order is by unsigned byte: 0x41 'A', 0x61
    // 'a', 0x62 'b', 0xC3; compared as signed chars, 0xC3 would be negative and come before the
    // letters.
    store.set_int("", 0);

    const std::vector<std::string> expected = {"", "A", "a", "b", "\xC3\xA9t\xC3\xA9"};
    EXPECT_EQ(store.keys(), expected);
    EXPECT_EQ(store.size(), expected.size());

    std::vector<std::string> visited;
    store.visit([&visited](const SettingsStore::Entry& entry) {
        std::string line(entry.key);
        line += entry.type == ValueType::kInt ? " int " + std::to_string(entry.int_value)
                                              : " string " + std::string(entry.string_value);
        visited.push_back(line);
    });
    const std::vector<std::string> expected_visits = {" int 0", "A int -1", "a string first", "b int 2",
                                                      "\xC3\xA9t\xC3\xA9 string summer"};
    EXPECT_EQ(visited, expected_visits);
}

// --- File round trip ---------------------------------------------------------------------------

TEST_F(SettingsStoreTest, AnyBytesInKeysAndValuesSurviveSaveAndReopen) {
    std::string every_byte;
    for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);

    const std::map<std::string, StoredValue> entries = {
        {"", std::string("empty key")},
        {"empty value", std::string()},
        {"multi\nline\nkey", std::string("multi\nline\r\nvalue\n")},
        {"key with spaces", std::string("  leading and trailing  ")},
        {"a=b", std::string("c=d==")},
        {"\"quoted\"", std::string("\"\"")},
        {"back\\slash", std::string("\\\\ \\n \\x41 \\")},
        {"tab\there", std::string("\t")},
        {std::string("nul\0inside", 10), std::string("\0\0", 2)},
        {"caf\xC3\xA9", std::string("\xFF\xFE\x80\x7F")},
        {every_byte, every_byte},
        {"looks like an end line", std::string("\nend 3 deadbeef\n")},
        {"i \"fake\" 1", std::string("s \"x\" \"y\"")},
        {"int max", INT_MAX},
        {"int min", INT_MIN},
        {"zero", 0},
        {"minus one", -1},
    };
    {
        SettingsStore store = open_store();
        for (const auto& [key, value] : entries) {
            if (const int* number = std::get_if<int>(&value)) {
                store.set_int(key, *number);
            } else {
                store.set_string(key, std::get<std::string>(value));
            }
        }
        store.save();
    }

    // The file keeps one entry per line and plain printable ASCII, whatever the keys hold.
    const std::string bytes = read_bytes(file_);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(),
                            [](char ch) { return ch == '\n' || (ch >= 0x20 && ch < 0x7F); }));
    // A newline inside a key or a value must be escaped, or the count would be higher. The 17
    // entries plus the header and the end line make 19 lines.
    EXPECT_EQ(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')), entries.size() + 2);

    const SettingsStore reopened = open_store();
    EXPECT_TRUE(log_lines_.empty());
    EXPECT_EQ(contents(reopened), entries);
    // The length is given because a literal turned into a string stops at the first zero byte; the
    // key is 3 + 1 + 6 = 10 bytes.
    EXPECT_EQ(reopened.get_string(std::string("nul\0inside", 10)), std::string_view("\0\0", 2));
    EXPECT_EQ(reopened.get_int("int min"), INT_MIN);
}

TEST_F(SettingsStoreTest, ReadsAHandWrittenFileInTheDocumentedFormat) {
    // The file is written by hand with the independent checksum, so a mistake that the store's
    // reader and writer share would show here. The entries are not in byte order, as "p_Cash"
    // comes before "AdStatus", and the reader accepts that.
    const std::string body =
        "touchdown-store 1\n"
        "i \"p_Cash\" 5000\n"
        "s \"AdStatus\" \"true\"\n"
        "s \"odd \\\"key\\\"\\n\" \"\\x00\\xff\\\\\\t\"\n"
        "i \"negative\" -2147483648\n";
    write_bytes(file_, with_end_line(body, 4));
    const SettingsStore store = open_store();
    EXPECT_TRUE(log_lines_.empty()) << log_lines_.front();
    const std::map<std::string, StoredValue> expected = {
        {"p_Cash", 5000},
        {"AdStatus", std::string("true")},
        {"odd \"key\"\n", std::string("\0\xff\\\t", 4)},
        {"negative", INT_MIN},
    };
    EXPECT_EQ(contents(store), expected);
}

TEST_F(SettingsStoreTest, ValuesSurviveARestartThroughTheDestructorAlone) {
    {
        // No save() is called in either block: closing the block destroys the store, and the
        // destructor writes what is pending. The blocks must end before the next store opens, or
        // it would load the older values.
        SettingsStore store = open_store();
        store.set_int("p_Cash", 15000);
        store.set_string("localization", "French");
        EXPECT_TRUE(store.has_unsaved_changes());
    }
    {
        SettingsStore store = open_store();
        EXPECT_FALSE(store.has_unsaved_changes());
        EXPECT_EQ(store.get_int("p_Cash"), 15000);
        store.set_int("p_Cash", 14000);
        store.set_int("level_Unlocked", 3);
    }
    const SettingsStore store = open_store();
    const std::map<std::string, StoredValue> expected = {
        {"p_Cash", 14000}, {"localization", std::string("French")}, {"level_Unlocked", 3}};
    EXPECT_EQ(contents(store), expected);
    EXPECT_TRUE(log_lines_.empty());
}

TEST_F(SettingsStoreTest, FlushWritesOnlyChangesWhileSaveAlwaysWrites) {
    SettingsStore store = open_store();
    store.set_int("SFX", 1);
    store.flush_if_dirty();
    ASSERT_TRUE(fs::exists(file_));

    // The file disappearing behind the store's back shows which calls write.
    fs::remove(file_);
    store.flush_if_dirty();
    EXPECT_FALSE(fs::exists(file_)) << "nothing changed, yet flush_if_dirty wrote";
    store.set_int("SFX", 1);
    store.flush_if_dirty();
    EXPECT_FALSE(fs::exists(file_)) << "writing the value already held is no change";
    store.save();
    EXPECT_TRUE(fs::exists(file_)) << "an explicit save must always write";

    fs::remove(file_);
    store.set_int("SFX", 0);
    EXPECT_TRUE(store.has_unsaved_changes());
    store.flush_if_dirty();
    EXPECT_TRUE(fs::exists(file_));
    EXPECT_FALSE(store.has_unsaved_changes());
    EXPECT_EQ(open_store().get_int("SFX"), 0);
}

TEST_F(SettingsStoreTest, DeleteAllIsPersisted) {
    {
        SettingsStore store = open_store();
        store.set_int("p_Cash", 5000);
        store.save();
        // Comes after the save, so the file still holds p_Cash; the destructor must write the
        // emptied store over it.
        store.delete_all();
    }
    EXPECT_EQ(open_store().size(), 0u);
}

TEST_F(SettingsStoreTest, MovesHandOverTheFileAndFlushExactlyOnce) {
    const fs::path other_file = dir_ / "other.dat";
    SettingsStore target = open_store(other_file);
    // This change is still unsaved when target is assigned to below. Without the write before the
    // takeover it would be lost, since target then belongs to the other file.
    target.set_int("target's own", 1);
    std::string_view view;
    {
        SettingsStore source = open_store();
        source.set_string("kept", kLongText);
        // The view points into the source's own storage. It is compared after two moves and after
        // the source has died, so a move must hand over the storage instead of copying the text.
        view = source.get_string("kept");
        SettingsStore middle(std::move(source));
        EXPECT_EQ(middle.file(), file_);
        target = std::move(middle);  // writes target's own pending change to other.dat first
        EXPECT_TRUE(fs::exists(other_file));
        EXPECT_FALSE(fs::exists(file_));
        // The moved-from stores die here and must not write anything.
    }
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(view, kLongText);
    EXPECT_EQ(target.file(), file_);
    EXPECT_EQ(target.get_int("target's own"), 0);
    target.flush_if_dirty();
    EXPECT_EQ(open_store().get_string("kept"), kLongText);
    EXPECT_EQ(open_store(other_file).get_int("target's own"), 1);
}

TEST_F(SettingsStoreTest, RevisionMovesOnEveryChangeAndOnlyThen) {
    SettingsStore store;
    SettingsStore other;
    EXPECT_NE(store.revision(), other.revision());
    std::uint64_t last = store.revision();
    // Reports whether the revision differs from the one seen last and remembers the new one, so
    // each call answers for the steps since the call before.
    const auto moved = [&] {
        const bool m = store.revision() != last;
        last = store.revision();
        return m;
    };
    store.set_int("a", 1);
    EXPECT_TRUE(moved());
    store.set_int("a", 1);
    (void)store.get_int("a");
    (void)store.get_string("b");
    EXPECT_FALSE(moved()) << "reads and writes of the same value change nothing";
    store.set_string("a", "text");
    EXPECT_TRUE(moved());
    store.set_string("a", "text");
    EXPECT_FALSE(moved());
    store.delete_all();
    EXPECT_TRUE(moved());
    other.set_int("a", 2);
    store = std::move(other);
    EXPECT_TRUE(moved()) << "taking over another store's values";
    // Revisions differ between stores too: even two empty stores start apart. A reader that
    // remembers just a revision can therefore tell that it is looking at another store.
    EXPECT_NE(other.revision(), store.revision());
    SettingsStore reopened = open_store();
    EXPECT_NE(reopened.revision(), store.revision());
}

TEST_F(SettingsStoreTest, FailedSaveIsLoggedKeptPendingAndRetried) {
    const fs::path blocker = dir_ / "blocker";
    write_bytes(blocker, "a plain file where a directory should be");
    // The folder would have to be created below a plain file, which cannot work. Opening still
    // says nothing, as there is simply no store at that path yet; the trouble starts with the
    // save.
    const fs::path file = blocker / "deeper" / "store.dat";

    SettingsStore store = open_store(file);
    EXPECT_TRUE(log_lines_.empty());
    store.set_int("p_Cash", 777);
    store.save();
    ASSERT_EQ(log_lines_.size(), 1u);
    EXPECT_NE(log_lines_[0].find(file.string()), std::string::npos) << log_lines_[0];
    EXPECT_TRUE(store.has_unsaved_changes());
    EXPECT_EQ(store.get_int("p_Cash"), 777);

    // Once the way is clear, the next flush creates the missing directories and writes.
    fs::remove(blocker);
    // The failed save left the change pending, so the flush tries again; a successful retry adds
    // no log line.
    store.flush_if_dirty();
    EXPECT_EQ(log_lines_.size(), 1u);
    EXPECT_FALSE(store.has_unsaved_changes());
    EXPECT_EQ(open_store(file).get_int("p_Cash"), 777);
}

TEST_F(SettingsStoreTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
    {
        const SettingsStore store = open_store(dir_ / "not" / "yet" / "there.dat");
        EXPECT_EQ(store.size(), 0u);
        EXPECT_FALSE(store.has_unsaved_changes());
    }
    EXPECT_TRUE(log_lines_.empty());
    EXPECT_FALSE(fs::exists(dir_ / "not")) << "an untouched store must not create anything";
}

// The names in the store's folder besides the store itself, sorted.
std::vector<std::string> names_beside(const fs::path& file) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path() != file) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SettingsStoreTest, TemporariesAreLeftAloneByLoadsAndClearedByTheNextSave) {
    // A save cut short by a crash, and one that got as far as a whole file: neither is the store,
    // and a load cannot tell them from saves under way in other processes.
    const fs::path half = dir_ / "store.dat.tmp-Ab12Cd";
    // This one would pass as a valid store with level_Unlocked 9. The value 4 at the end shows
    // that it was neither loaded nor merged into the save.
    const fs::path whole = dir_ / "store.dat.tmp-zz99ZZ";
    write_bytes(half, "touchdown-store 1\ni \"half");
    write_bytes(whole, with_end_line("touchdown-store 1\ni \"level_Unlocked\" 9\n", 1));
    {
        SettingsStore store = open_store();
        EXPECT_EQ(store.size(), 0u);
        EXPECT_TRUE(fs::exists(half));
        EXPECT_TRUE(fs::exists(whole));
        store.set_int("level_Unlocked", 4);
        // Under the lock no other save can be under way, so what is left there is stale.
        store.save();
    }
    EXPECT_EQ(names_beside(file_), std::vector<std::string>{"store.dat.lock"});
    EXPECT_EQ(open_store().get_int("level_Unlocked"), 4)
        << "a complete-looking temporary is still not the store";
    EXPECT_TRUE(log_lines_.empty());
}

TEST_F(SettingsStoreTest, UnreadablePathIsLoggedAndNeverWritten) {
    fs::create_directory(file_);  // a directory where the file should be
    SettingsStore store = open_store();
    ASSERT_EQ(log_lines_.size(), 1u);
    EXPECT_NE(log_lines_[0].find(file_.string()), std::string::npos) << log_lines_[0];
    // The store has given up its path, so it works in memory from here on: save() writes nothing
    // and adds no second line, and the folder in the file's place is left as it is.
    EXPECT_TRUE(store.file().empty());
    store.set_int("p_Cash", 1);
    store.save();
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_EQ(log_lines_.size(), 1u);
}

TEST_F(SettingsStoreTest, RepeatedFailingSavesAreLoggedOnceAndReportedToTheCaller) {
    // A plain file where the folder should be: no save can work, whoever runs the test.
    write_bytes(dir_ / "blocker", "x");
    const fs::path file = dir_ / "blocker" / "store.dat";
    SettingsStore store = SettingsStore::open(file, capture_log());
    log_lines_.clear();  // whatever opening said
    store.set_int("p_Cash", 1);
    // Five failures with the same cause give one line, so a store that retries often does not fill
    // the log.
    for (int i = 0; i < 5; ++i) store.save();
    ASSERT_EQ(log_lines_.size(), 1u);
    EXPECT_NE(log_lines_[0].find("could not save"), std::string::npos) << log_lines_[0];
    std::string why;
    EXPECT_FALSE(store.try_save(why));
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(store.has_unsaved_changes());
    // Gives up the pending change, so the store counts as saved and the destructor has no reason
    // to try this path again.
    store.discard_unsaved_changes();
    EXPECT_FALSE(store.has_unsaved_changes());
    EXPECT_EQ(log_lines_.size(), 1u);  // try_save leaves the telling to its caller
    SettingsStore memory;
    EXPECT_TRUE(memory.try_save(why));
}

// --- Crash safety --------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, SaveSurvivesAKillRightAfterItReturns) {
    if (const char* why = td::test::cannot_fork()) GTEST_SKIP() << why;
    {
        SettingsStore store = open_store();
        store.set_int("SFX", 1);
    }
    const pid_t child = ::fork();
    ASSERT_NE(child, -1) << std::strerror(errno);
    if (child == 0) {
        bool logged = false;
        // The child's memory is its own after the fork, so lines added to the fixture's list would
        // not reach the parent. A flag is set instead and becomes exit status 1.
        SettingsStore store = SettingsStore::open(file_, [&logged](std::string_view) { logged = true; });
        store.set_int("SFX", 0);
        store.set_string("lastTime", "2026-12-23 10:00:00");
        store.save();
        store.set_int("unsaved", 1);  // lost: the kill skips the destructor
        if (logged) ::_exit(1);
        ::raise(SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child wait status " << status;

    const SettingsStore store = open_store();
    EXPECT_TRUE(log_lines_.empty());
    EXPECT_TRUE(store.has("SFX"));
    EXPECT_EQ(store.get_int("SFX"), 0);
    EXPECT_EQ(store.get_string("lastTime"), "2026-12-23 10:00:00");
    EXPECT_FALSE(store.has("unsaved"));
}

// Fifty keys carry the same number in each generation, so a file mixed from two saves shows up as
// differing values.
constexpr int kGenerationKeys = 50;

std::string generation_key(int index) {
    return "key_" + std::to_string(index);
}

// Saves ever newer generations, each written to every key at once, and reports each finished save
// with one '.' on `progress` ('E' on any logged problem). Ends only when killed or the pipe closes.
[[noreturn]] void run_saving_child(const fs::path& file, int progress) {
    bool logged = false;
    SettingsStore store = SettingsStore::open(file, [&logged](std::string_view) { logged = true; });
    // Continues from the number on disk, 0 at the first start, so generations keep rising over the
    // rounds of the test.
    int generation = store.get_int(generation_key(0));
    for (int round = 0; round < 1000000; ++round) {
        ++generation;
        for (int k = 0; k < kGenerationKeys; ++k) store.set_int(generation_key(k), generation);
        // A string whose length changes each time, so consecutive files differ in size too.
        store.set_string("label", std::string(static_cast<std::size_t>(generation % 97), 'g'));
        store.save();
        const char report = logged ? 'E' : '.';
        // Written after save() has returned, so a '.' the parent has read stands for a finished
        // save. A failed write means that nobody reads the pipe any more and ends the child too.
        if (::write(progress, &report, 1) != 1 || logged) ::_exit(1);
    }
    ::_exit(0);
}

// Thirty times, a child saves in a loop until it is killed after a varying number of reports. The
// file must then load without complaint, hold one number under all numbered keys, and be at least
// as new as the last reported save.
TEST_F(SettingsStoreTest, KillDuringRepeatedSavesLeavesOneWholeGeneration) {
    if (const char* why = td::test::cannot_fork()) GTEST_SKIP() << why;
    std::mt19937 random(20261223u);
    std::uniform_int_distribution<int> reports_before_kill(1, 8);
    int previous_generation = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int wanted = reports_before_kill(random);
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0) << std::strerror(errno);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1) << std::strerror(errno);
        if (child == 0) {
            ::close(pipe_fds[0]);
            run_saving_child(file_, pipe_fds[1]);
        }
        ::close(pipe_fds[1]);
        std::string progress;
        char report = 0;
        // read() returns 0 when the child has ended and the pipe is empty, because the parent
        // closed its own write end. The loop then stops short and the comparison below fails
        // instead of the test hanging.
        while (progress.size() < static_cast<std::size_t>(wanted) && ::read(pipe_fds[0], &report, 1) == 1) {
            progress += report;
        }
        // The child is now somewhere inside a later save.
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipe_fds[0]);
        // Checked after the child has been reaped and the pipe closed, so a failure here leaves no
        // process running. An 'E' from the child also shows up here.
        ASSERT_EQ(progress, std::string(static_cast<std::size_t>(wanted), '.'));

        const SettingsStore store = open_store();
        ASSERT_TRUE(log_lines_.empty()) << log_lines_.front();
        // At most the temporary of the save the kill cut short, until the next save clears it.
        std::vector<std::string> left = names_beside(file_);
        std::erase(left, "store.dat.lock");
        EXPECT_LE(left.size(), 1u) << left.front();
        if (!left.empty()) {
            EXPECT_TRUE(left.front().starts_with("store.dat.tmp-")) << left.front();
        }
        const int generation = store.get_int(generation_key(0));
        // Each report stands for a save that raised the number by one. After generation 10 and
        // three reports it must be 13 or more; more is allowed, as the child may finish further
        // saves before the kill.
        EXPECT_GE(generation, previous_generation + wanted) << "a reported save was lost";
        for (int k = 0; k < kGenerationKeys; ++k) {
            ASSERT_EQ(store.get_int(generation_key(k)), generation) << "mixed generations at key " << k;
        }
        // For generation 100 the label has 3 characters, as 100 % 97 is 3. It must belong to the
        // same save as the numbers; with the fifty keys it makes 51 entries.
        EXPECT_EQ(store.get_string("label").size(), static_cast<std::size_t>(generation % 97));
        EXPECT_EQ(store.size(), static_cast<std::size_t>(kGenerationKeys + 1));
        previous_generation = generation;
    }
}

// --- Several writers -----------------------------------------------------------------------------

TEST_F(SettingsStoreTest, ASaveKeepsWhatOtherStoresSavedSinceItLoaded) {
    {
        SettingsStore first_run = open_store();
        first_run.set_int("p_Cash", 5000);
        first_run.set_int("level_Unlocked", 1);
    }
    // A game left open: loaded at the start, saved at the end.
    SettingsStore window = open_store();
    {
        // Meanwhile, other programs on the same folder.
        SettingsStore tool = open_store();
        tool.set_int("level_Unlocked", 7);
        tool.set_string("pilot", "Ace");
    }
    // window loaded level_Unlocked as 1 and knows nothing of the 7 or of "pilot". Its save writes
    // just the key it changed over what the file holds by then, so the tool's values survive;
    // writing its whole view would put the 1 back.
    window.set_int("p_Cash", 6000);
    EXPECT_EQ(window.unsaved_keys(), std::vector<std::string>{"p_Cash"});
    window.save();
    EXPECT_TRUE(window.unsaved_keys().empty());
    EXPECT_EQ(window.get_int("level_Unlocked"), 1) << "a store keeps its own view in memory";

    const std::map<std::string, StoredValue> expected = {
        {"p_Cash", 6000}, {"level_Unlocked", 7}, {"pilot", std::string("Ace")}};
    EXPECT_EQ(contents(open_store()), expected);

    // An emptying is a write too: what was saved before it goes, what is written after it stays.
    SettingsStore reset = open_store();
    {
        SettingsStore tool = open_store();
        tool.set_int("SFX", 0);
    }
    // The emptying is part of what is pending, so at the save it also removes values that this
    // store has not loaded, such as the tool's SFX. p_Cash was set after it and is all that
    // remains.
    reset.delete_all();
    reset.set_int("p_Cash", 1);
    EXPECT_TRUE(reset.emptied_since_save());
    reset.save();
    EXPECT_FALSE(reset.emptied_since_save());
    EXPECT_EQ(contents(open_store()), (std::map<std::string, StoredValue>{{"p_Cash", 1}}));
    EXPECT_TRUE(log_lines_.empty());
}

TEST_F(SettingsStoreTest, ASaveThatCannotHaveTheLockFailsAndNamesIt) {
    if (const char* why = td::test::cannot_lock_files()) GTEST_SKIP() << why;
    {
        // This save also creates the lock file, which is opened below without O_CREAT.
        SettingsStore store = open_store();
        store.set_int("p_Cash", 5000);
    }
    const std::string before = read_bytes(file_);
    // Another writer in the middle of its save.
    const fs::path lock_file = dir_ / "store.dat.lock";
    const int held = ::open(lock_file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0) << std::strerror(errno);
    // flock() locks belong to the opened file, not to the process, so this descriptor shuts out
    // the store although both are in one process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0) << std::strerror(errno);

    SettingsStore store = open_store();
    // With no waiting time the save fails at once instead of waiting for a lock that this test
    // will not release meanwhile.
    store.set_lock_wait(std::chrono::milliseconds(0));
    store.set_int("p_Cash", 9000);
    std::string why;
    EXPECT_FALSE(store.try_save(why));
    EXPECT_NE(why.find(lock_file.string()), std::string::npos) << why;
    EXPECT_NE(why.find("another process"), std::string::npos) << why;
    store.save();
    ASSERT_EQ(log_lines_.size(), 1u);
    EXPECT_EQ(log_lines_[0].find('\n'), std::string::npos) << log_lines_[0];
    EXPECT_EQ(read_bytes(file_), before);
    EXPECT_TRUE(store.has_unsaved_changes());

    ::close(held);
    // Closing the descriptor gave the lock back. The change was kept through both failures, so the
    // same call now succeeds without setting the value again.
    EXPECT_TRUE(store.try_save(why)) << why;
    EXPECT_EQ(open_store().get_int("p_Cash"), 9000);
}

constexpr int kWriters = 6;
constexpr int kWritesEach = 40;

// One writer process of many: opens the store, writes its own key, saves, again and again, as a
// loop of `touchdown store set` would. Exits 0 when every save worked and nothing was logged;
// otherwise writes what went wrong to `report`.
[[noreturn]] void run_writer(const fs::path& file, int index, int start, int report) {
    // Nobody writes to this pipe. read() returns 0 when the last write end is closed, and since
    // that reaches all writers together it serves as the starting signal.
    char go = 0;
    // Blocks until the test lets every writer go at once.
    if (::read(start, &go, 1) != 0) ::_exit(3);
    std::string trouble;
    for (int value = 1; value <= kWritesEach && trouble.empty(); ++value) {
        // A new store for each value, so each step loads, changes and saves the file again while
        // the other writers do the same.
        SettingsStore store = SettingsStore::open(file, [&](std::string_view line) { trouble = line; });
        store.set_int("writer_" + std::to_string(index), value);
        std::string why;
        if (!store.try_save(why)) trouble = why;
    }
    if (trouble.empty()) ::_exit(0);
    trouble = "writer " + std::to_string(index) + ": " + trouble + "\n";
    if (::write(report, trouble.data(), trouble.size()) < 0) ::_exit(2);
    ::_exit(1);
}

TEST_F(SettingsStoreTest, SixWritersOfDifferentKeysAllEndAtTheirLastValue) {
    if (const char* why = td::test::cannot_fork()) GTEST_SKIP() << why;
    // start releases the writers and report brings back their complaints. Ends not needed have to
    // be closed on both sides: a child that kept start's write end would wait for itself, and a
    // parent that kept report's would not see it end.
    int start[2], report[2];
    ASSERT_EQ(::pipe(start), 0) << std::strerror(errno);
    ASSERT_EQ(::pipe(report), 0) << std::strerror(errno);
    std::vector<pid_t> writers;
    for (int i = 0; i < kWriters; ++i) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1) << std::strerror(errno);
        if (child == 0) {
            ::close(start[1]);
            ::close(report[0]);
            run_writer(file_, i, start[0], report[1]);
        }
        writers.push_back(child);
    }
    ::close(start[0]);
    ::close(report[1]);
    ::close(start[1]);  // go
    std::string reports;
    char buffer[256];
    // Ends when the last writer has exited, since that closes the last write end. Reading before
    // waiting also keeps a writer from blocking on a full pipe.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        reports.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    for (const pid_t child : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    }
    EXPECT_EQ(reports, "");

    std::map<std::string, StoredValue> expected;
    // Forty under all six keys means that no writer's last save was lost. If a writer had saved an
    // older view of the file, a neighbour's key could be missing or behind.
    for (int i = 0; i < kWriters; ++i) expected.emplace("writer_" + std::to_string(i), kWritesEach);
    EXPECT_EQ(contents(open_store()), expected);
    EXPECT_TRUE(log_lines_.empty()) << log_lines_.front();
    EXPECT_EQ(names_beside(file_), std::vector<std::string>{"store.dat.lock"})
        << "no copy kept aside, no temporary left";
}

// --- Damaged files -----------------------------------------------------------------------------

std::string saved_sample_file(const fs::path& file) {
    // Holds a positive and a negative number, a plain text and one with a newline, so the damage
    // tests below touch both kinds of entry. It is saved explicitly because the bytes are read
    // while the store is still alive.
    SettingsStore store = SettingsStore::open(file);
    store.set_int("p_Cash", 5000);
    store.set_int("health_Index", -40000);
    store.set_string("AdStatus", "true");
    store.set_string("lastTime", "2026-12-23\n10:00:00");
    store.save();
    return read_bytes(file);
}

// Opens `file` holding `bytes` and checks the whole recovery: empty store, one log line naming both
// files, the bad bytes kept under `expected_copy`, and no file left at the original path.
void expect_recovered(const fs::path& file, std::string_view bytes, std::vector<std::string>& log_lines,
                      const fs::path& expected_copy,
                      const std::function<SettingsStore(const fs::path&)>& open) {
    log_lines.clear();
    write_bytes(file, bytes);
    const SettingsStore store = open(file);
    EXPECT_EQ(store.size(), 0u);
    // An ASSERT in a helper leaves just the helper, so the tests that loop over many damaged files
    // check HasFatalFailure() and stop there.
    ASSERT_EQ(log_lines.size(), 1u);
    EXPECT_NE(log_lines[0].find(file.string()), std::string::npos) << log_lines[0];
    EXPECT_NE(log_lines[0].find(expected_copy.string()), std::string::npos) << log_lines[0];
    EXPECT_EQ(log_lines[0].find('\n'), std::string::npos);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_bytes(expected_copy), bytes);
}

class SettingsStoreRecoveryTest : public SettingsStoreTest {
  protected:
    void expect_recovered_from(std::string_view bytes) {
        // Removed after each round, so the next damaged file is given number 1 again and the
        // expected name stays the same.
        const fs::path copy = dir_ / "store.dat.corrupt-1";
        expect_recovered(file_, bytes, log_lines_, copy,
                         [this](const fs::path& file) { return open_store(file); });
        fs::remove(copy);
    }
};

// Cuts the sample at each length from 0 to one byte short of the whole, so the last round lacks
// just the final newline. Even there the file must be refused.
TEST_F(SettingsStoreRecoveryTest, EveryTruncationIsDetected) {
    const std::string full = saved_sample_file(dir_ / "sample.dat");
    ASSERT_GT(full.size(), 60u);
    for (std::size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(full.size()) + " bytes");
        expect_recovered_from(std::string_view(full).substr(0, length));
        if (HasFatalFailure()) return;
    }
}

TEST_F(SettingsStoreRecoveryTest, EverySingleByteChangeIsDetected) {
    const std::string full = saved_sample_file(dir_ / "sample.dat");
    // 0x01 turns a digit into its neighbour, 0x20 swaps the case of a letter and 0x80 leaves
    // ASCII. Each changes the byte it is applied to, so no round tests an undamaged file.
    for (const unsigned char flip : {0x01, 0x20, 0x80}) {
        for (std::size_t at = 0; at < full.size(); ++at) {
            SCOPED_TRACE("byte " + std::to_string(at) + " xor " + std::to_string(flip));
            std::string damaged = full;
            damaged[at] = static_cast<char>(static_cast<unsigned char>(damaged[at]) ^ flip);
            expect_recovered_from(damaged);
            if (HasFatalFailure()) return;
        }
    }
}

// A valid file whose checksum is spelled with uppercase hex digits, which the writer never does.
std::string uppercase_checksum() {
    // A checksum may happen to contain no letter, so the value is raised until one does. Without a
    // letter there would be nothing to spell in upper case.
    for (int value = 0;; ++value) {
        std::string file = with_end_line("touchdown-store 1\ni \"a\" " + std::to_string(value) + "\n", 1);
        const std::size_t crc_start = file.size() - 9;
        bool changed = false;
        for (std::size_t i = crc_start; i < file.size(); ++i) {
            if (file[i] >= 'a' && file[i] <= 'f') {
                file[i] = static_cast<char>(file[i] - 'a' + 'A');
                changed = true;
            }
        }
        if (changed) return file;
    }
}

struct BadFileCase {
    const char* name;
    std::string bytes;
    const char* reason_fragment;  // part of the reason the log line must give
};

TEST_F(SettingsStoreRecoveryTest, MalformedFilesAreSetAside) {
    std::mt19937 random(7u);
    std::string noise(300, '\0');
    for (char& ch : noise) ch = static_cast<char>(random() & 0xFFu);

    const std::vector<BadFileCase> cases = {
        {"random bytes", noise, "not a settings file"},
        {"text of some other program", "[settings]\nvolume=3\n", "not a settings file"},
        {"empty file", "", "empty"},
        {"a newer format version", with_end_line("touchdown-store 2\ni \"p_Cash\" 1\n", 1), "version 2"},
        {"an older format version", with_end_line("touchdown-store 0\n", 0), "version 0"},
        {"duplicate key", with_end_line("touchdown-store 1\ni \"a\" 1\ni \"a\" 2\n", 2), "twice"},
        {"count does not match", with_end_line("touchdown-store 1\ni \"a\" 1\n", 2), "count"},
        {"int out of range", with_end_line("touchdown-store 1\ni \"a\" 2147483648\n", 1), "line 2"},
        {"unknown escape", with_end_line("touchdown-store 1\ns \"a\\q\" \"b\"\n", 1), "line 2"},
        {"unknown entry tag", with_end_line("touchdown-store 1\nf \"a\" 1.5\n", 1), "line 2"},
        {"raw byte above ASCII in a string", with_end_line("touchdown-store 1\ns \"caf\xC3\xA9\" \"\"\n", 1),
         "line 2"},
        {"uppercase checksum digits", uppercase_checksum(), "end line"},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        expect_recovered_from(c.bytes);
        if (!log_lines_.empty()) {
            EXPECT_NE(log_lines_[0].find(c.reason_fragment), std::string::npos) << log_lines_[0];
        }
    }
}

TEST_F(SettingsStoreRecoveryTest, KeptCopiesAreNeverOverwritten) {
    // Number 1 is taken before the store first opens, so the two damaged files must become 2 and
    // 3; the first two copies are compared again at the end.
    write_bytes(dir_ / "store.dat.corrupt-1", "kept by an earlier run");
    const auto open = [this](const fs::path& file) { return open_store(file); };

    expect_recovered(file_, "first damaged file", log_lines_, dir_ / "store.dat.corrupt-2", open);
    {
        SettingsStore store = open_store();
        store.set_int("p_Cash", 5000);
    }
    std::string damaged = read_bytes(file_);
    damaged.resize(damaged.size() / 2);
    expect_recovered(file_, damaged, log_lines_, dir_ / "store.dat.corrupt-3", open);

    EXPECT_EQ(read_bytes(dir_ / "store.dat.corrupt-1"), "kept by an earlier run");
    EXPECT_EQ(read_bytes(dir_ / "store.dat.corrupt-2"), "first damaged file");

    // After recovery the store works normally again.
    {
        SettingsStore store = open_store();
        store.set_int("p_Cash", 6000);
    }
    log_lines_.clear();
    EXPECT_EQ(open_store().get_int("p_Cash"), 6000);
    EXPECT_TRUE(log_lines_.empty());
}

TEST_F(SettingsStoreTest, DefaultLogSinkWritesOneLineToStderr) {
    write_bytes(file_, "garbage");
    const fs::path captured = dir_ / "stderr.txt";
    // Output buffered earlier has to go to the real stderr before the descriptor is swapped, and
    // what the store wrote has to be flushed into the file before it is swapped back.
    std::fflush(stderr);
    const int saved_stderr = ::dup(STDERR_FILENO);
    const int capture_fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(capture_fd, 0);
    ::dup2(capture_fd, STDERR_FILENO);
    ::close(capture_fd);
    { const SettingsStore store = SettingsStore::open(file_); }
    std::fflush(stderr);
    ::dup2(saved_stderr, STDERR_FILENO);
    ::close(saved_stderr);

    const std::string text = read_bytes(captured);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_TRUE(text.ends_with('\n')) << text;
    EXPECT_NE(text.find((dir_ / "store.dat.corrupt-1").string()), std::string::npos) << text;
}

// --- Allocation-free access ----------------------------------------------------------------------

// Long keys, so a lookup that built a std::string from the view would have to allocate.
const std::string kIntKey = "an_integer_key_long_enough_to_need_the_heap_as_a_std_string";
const std::string kStringKey = "a_string_key_long_enough_to_need_the_heap_as_a_std_string";
const std::string kAbsentKey = "an_absent_key_long_enough_to_need_the_heap_as_a_std_string";

TEST_F(SettingsStoreTest, ReadsAndOverwritesOfExistingKeysAllocateNothing) {
    SettingsStore store = open_store();
    store.set_int(kIntKey, 1);
    store.set_string(kStringKey, kLongText);
    // Saving empties the list of unsaved keys, so the first overwrite in the loop has to mark a
    // key as unsaved again, and that must not allocate either.
    store.save();

    long allocations = -1;
    // Adds up the results so that the compiler cannot drop the reads as unused.
    long checksum = 0;
    {
        const td::test::AllocationCounter counter;
        for (int frame = 0; frame < 100; ++frame) {
            checksum += store.has(kIntKey) + store.has(kStringKey) + store.has(kAbsentKey);
            // Includes the wrong type: asking for a number under a text key, and for a text under
            // a number key below, takes the fallback path and must not allocate.
            checksum += store.get_int(kIntKey) + store.get_int(kAbsentKey) + store.get_int(kStringKey);
            checksum += static_cast<long>(store.get_string(kStringKey).size() +
                                          store.get_string(kAbsentKey, "fallback").size() +
                                          store.get_string(kIntKey).size());
            checksum += store.type_of(kIntKey) == ValueType::kInt;
            store.set_int(kIntKey, frame);
            // No longer than the stored text, so it fits the capacity already held.
            store.set_string(kStringKey, std::string_view(kLongText).substr(0, kLongText.size() - frame % 7));
        }
        // Taken while the counter is active and checked after it ends, so what the assertions
        // themselves allocate is not counted.
        allocations = counter.allocations();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(checksum, 0);
    EXPECT_EQ(store.get_int(kIntKey), 99);
    // The last frame is 99 and 99 % 7 is 1, so the stored text is one character short of the full
    // one.
    EXPECT_EQ(store.get_string(kStringKey), std::string_view(kLongText).substr(0, kLongText.size() - 99 % 7));
}

TEST_F(SettingsStoreTest, NewKeysAndGrowingStringsDoAllocate) {
    // The other side of the allocation check: the counter sees the store's own allocations.
    SettingsStore store;
    store.set_string(kStringKey, "short");
    long new_key = 0;
    long grown = 0;
    {
        const td::test::AllocationCounter counter;
        store.set_int(kIntKey, 1);
        new_key = counter.allocations();
        store.set_string(kStringKey, kLongText + kLongText);
        // The second number is the difference to the first count, so each write is judged on its
        // own. The doubled text does not fit the room held for "short".
        grown = counter.allocations() - new_key;
    }
    EXPECT_GT(new_key, 0);
    EXPECT_GT(grown, 0);
}

}  // namespace
