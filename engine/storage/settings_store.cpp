// The settings store's file format, its strict reader, the atomic writer and the in-memory map.
//
// File format, ASCII only, one record per line:
//   touchdown-store 1
//   i "<key>" <decimal int>
//   s "<key>" "<value>"
//   end <entry count> <CRC-32 of every byte before this line, 8 lowercase hex digits>
// Inside quotes the bytes outside printable ASCII and the characters " and \ are escaped
// (\" \\ \n \r \t \xHH), so no record ever holds a raw newline and any byte string round-trips.
// Entries are written in byte order of their keys so the same settings always give the same file.
//
// Beside the file: "<file>.lock", which every save holds (flock, exclusive) from reading the file
// as it is to renaming its replacement over it, and "<file>.tmp-XXXXXX", each save's own temporary.
#include "engine/storage/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace td {
namespace {

namespace fs = std::filesystem;

// First word of the header. With another name here, parse_file would refuse every existing file
// and load would move it aside.
constexpr std::string_view kFormatName = "touchdown-store";
// The reader accepts exactly this number, so raising it without teaching parse_file the old layout
// makes players' existing settings unreadable.
constexpr int kFormatVersion = 1;
constexpr std::string_view kLogPrefix = "settings store: ";
// The blank belongs to the tag, so what follows it starts directly with the entry count.
constexpr std::string_view kEndTag = "end ";
// Lowercase, to match hex_value, which refuses capitals.
constexpr char kHexDigits[] = "0123456789abcdef";
// Far more kept copies than a player will ever produce; the bound only stops a runaway loop.
constexpr int kMaxKeptCopies = 100000;

// Entry i is the CRC remainder of the single byte i, worked out lowest bit first with the
// reflected polynomial. For i = 128 seven shifts bring the bit down to 1, and the eighth step
// leaves 0xEDB88320 itself.
constexpr std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = make_crc_table();

// CRC-32 as used by zlib and PNG.
std::uint32_t crc32(std::string_view bytes) {
    // Starting from all ones makes leading zero bytes count; from 0 they would leave the value
    // unchanged. The inversion at the end turns empty input into 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The generic category is the one whose codes are errno values.
std::string errno_message(int error) {
    return std::generic_category().message(error);
}

constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::size_t kTempNameLength = 6;

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

fs::path directory_of(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Counterpart of take_quoted: an escape added here must be understood there, or the next load
// refuses the whole file.
void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Covers control bytes, DEL and everything above ASCII, byte by byte: a UTF-8 "é"
                // is written as \xc3\xa9.
                if (byte < 0x20 || byte >= 0x7F) {
                    out += "\\x";
                    out += kHexDigits[byte >> 4];
                    out += kHexDigits[byte & 0xFu];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// Value of a lowercase hex digit, or -1 for anything else, capitals included. Serves both the \x
// escapes and the checksum field.
int hex_value(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// Consumes a quoted string from the front of `line`; false unless it is in the writer's form.
bool take_quoted(std::string_view& line, std::string& out) {
    if (line.empty() || line.front() != '"') return false;
    out.clear();
    std::size_t i = 1;
    while (i < line.size()) {
        const char ch = line[i];
        if (ch == '"') {
            // The line is shortened at this point alone, to just past the closing quote, so a
            // failed call leaves it untouched. `out` may hold part of the string after a failure.
            line.remove_prefix(i + 1);
            return true;
        }
        if (ch != '\\') {
            const auto byte = static_cast<unsigned char>(ch);
            if (byte < 0x20 || byte >= 0x7F) return false;
            out += ch;
            ++i;
            continue;
        }
        // A backslash as the last character has no escape letter to look at.
        if (i + 1 >= line.size()) return false;
        switch (line[i + 1]) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // Here `i` is at the backslash, the 'x' is at i + 1 and the two digits are at i +
                // 2 and i + 3, so the last of them must lie inside the line.
                if (i + 3 >= line.size()) return false;
                const int high = hex_value(line[i + 2]);
                const int low = hex_value(line[i + 3]);
                if (high < 0 || low < 0) return false;
                // For \xc3 this is 12 * 16 + 3 = 195.
                out += static_cast<char>(high * 16 + low);
                // Skips the two digits; the step after the switch skips the backslash and the 'x',
                // four characters in all.
                i += 2;
                break;
            }
            default:
                return false;
        }
        i += 2;
    }
    // The line ran out before a closing quote.
    return false;
}

// Only the spelling the writer produces: no '+', no leading zeros, no "-0".
template <typename Number>
bool parse_canonical(std::string_view text, Number& value) {
    // The sign is set aside only for the zero checks; from_chars below reads the full text. It
    // takes a '-' for signed types alone, so a negative entry count is refused.
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0') || text == "-0") return false;
    const char* const end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // An out-of-range number such as 2147483648 for a 32-bit int sets the error, and trailing
    // characters as in "12x" leave ptr short of the end.
    return error == std::errc{} && ptr == end;
}

// Carries an entry from parse_file to load. Entries are gathered in a list, not in the store, so a
// file that fails on its last line has changed nothing. Repeated keys pass through here and are
// caught by load.
struct ParsedEntry {
    std::string key;
    SettingsStore::ValueType type = SettingsStore::ValueType::kInt;
    int int_value = 0;
    std::string string_value;
};

// Returns an empty string when `data` is a complete, intact file, else why it cannot be used.
std::string parse_file(std::string_view data, std::vector<ParsedEntry>& out) {
    if (data.empty()) return "the file is empty";

    const std::size_t header_end = data.find('\n');
    const std::string_view header = data.substr(0, header_end);
    std::string expected_prefix(kFormatName);
    expected_prefix += ' ';
    // A file cut off inside the format name, such as "touchdown-st", is a prefix of the expected
    // header and is reported as truncated, not as foreign.
    if (header_end == std::string_view::npos && std::string_view(expected_prefix).starts_with(header)) {
        return "truncated inside the header";
    }
    if (!header.starts_with(expected_prefix)) return "not a settings file (unrecognised header)";
    int version = 0;
    const std::string_view version_text = header.substr(expected_prefix.size());
    if (!parse_canonical(version_text, version)) {
        // Without a newline the version digits themselves may have been cut off, as in a file that
        // ends right after the blank.
        return header_end == std::string_view::npos ? "truncated inside the header"
                                                    : "not a settings file (unrecognised header)";
    }
    // Checked before anything further down, because another version may lay out the rest
    // differently.
    if (version != kFormatVersion) return "unknown format version " + std::string(version_text);
    if (header_end == std::string_view::npos) return "truncated after the header";

    if (data.back() != '\n') return "truncated (the last line is incomplete)";
    // Starting at size - 2 steps over the final newline and finds the one before the last line.
    // With only the header "touchdown-store 1\n" (18 bytes) nothing is found, npos + 1 wraps to 0,
    // and the next check reports a missing end line.
    const std::size_t end_line_start = data.rfind('\n', data.size() - 2) + 1;
    if (end_line_start <= header_end) return "truncated (no end line)";
    const std::string_view end_line = data.substr(end_line_start, data.size() - 1 - end_line_start);
    if (!end_line.starts_with(kEndTag)) return "truncated (no end line)";
    const std::string_view end_fields = end_line.substr(kEndTag.size());
    const std::size_t space = end_fields.find(' ');
    std::size_t expected_count = 0;
    const std::string_view crc_text =
        space == std::string_view::npos ? std::string_view{} : end_fields.substr(space + 1);
    if (space == std::string_view::npos || !parse_canonical(end_fields.substr(0, space), expected_count) ||
        crc_text.size() != 8 ||
        !std::all_of(crc_text.begin(), crc_text.end(), [](char ch) { return hex_value(ch) >= 0; })) {
        return "malformed end line";
    }
    // Eight digits of four bits fill the 32 bits exactly, so nothing is shifted out.
    std::uint32_t expected_crc = 0;
    for (const char ch : crc_text)
        expected_crc = expected_crc * 16 + static_cast<std::uint32_t>(hex_value(ch));
    // The sum covers the header and the entries but not the end line, the same span try_save
    // computes it over.
    if (crc32(data.substr(0, end_line_start)) != expected_crc) return "checksum mismatch";

    // From here on the bytes are exactly what some writer produced, so a failure means a foreign
    // or buggy writer rather than damage.
    std::string_view body = data.substr(header_end + 1, end_line_start - header_end - 1);
    std::size_t line_number = 1;
    while (!body.empty()) {
        ++line_number;
        const std::size_t line_end = body.find('\n');
        std::string_view line = body.substr(0, line_end);
        // A newline is always found: the body stops right before the end line, so its last byte is
        // a newline.
        body.remove_prefix(line_end + 1);
        const std::string malformed = "malformed entry on line " + std::to_string(line_number);

        ParsedEntry entry;
        if (line.size() < 2 || line[1] != ' ') return malformed;
        const char tag = line[0];
        line.remove_prefix(2);
        // take_quoted leaves `line` at the blank that must separate key and value.
        if (!take_quoted(line, entry.key) || !line.starts_with(' ')) return malformed;
        line.remove_prefix(1);
        if (tag == 'i') {
            entry.type = SettingsStore::ValueType::kInt;
            // The number must take up the rest of the line. One value that does not fit an int
            // makes the whole file unusable, not just this entry.
            if (!parse_canonical(line, entry.int_value)) return malformed;
        } else if (tag == 's') {
            entry.type = SettingsStore::ValueType::kString;
            if (!take_quoted(line, entry.string_value) || !line.empty()) return malformed;
        } else {
            return malformed;
        }
        out.push_back(std::move(entry));
    }
    // The count stands in the end line, outside the checksum, so it is compared on its own.
    if (out.size() != expected_count) return "entry count does not match the end line";
    return {};
}

// Owns one file descriptor and closes it on every early return; a negative value means there is
// none. Copying is disabled because two owners would close the same number twice.
class UniqueFd {
  public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    // Some file systems report a failed write-back only from close(), so the writer checks it.
    int close() {
        const int result = ::close(fd_);
        // Cleared even when close failed, so the destructor does not close a number that may by
        // then belong to another file.
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

// kMissing is the ordinary first run. kFailed means there may be a file whose contents are
// unknown, and load then refuses to save over it.
enum class ReadOutcome { kRead, kMissing, kFailed };

ReadOutcome read_whole_file(const fs::path& file, std::string& data, std::string& why) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        // ENOTDIR: a path component is a plain file, so no store file can exist there either.
        if (error == ENOENT || error == ENOTDIR) return ReadOutcome::kMissing;
        why = errno_message(error);
        return ReadOutcome::kFailed;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        why = errno_message(errno);
        return ReadOutcome::kFailed;
    }
    // A directory can be opened for reading without an error, so it has to be turned away here.
    if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
        return ReadOutcome::kFailed;
    }
    std::array<char, 16384> buffer{};
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
        if (count < 0) {
            // A signal interrupted the call before any data came, so it is simply repeated.
            if (errno == EINTR) continue;
            why = errno_message(errno);
            return ReadOutcome::kFailed;
        }
        // Zero bytes mean the end of the file; shorter reads before that are just appended.
        if (count == 0) return ReadOutcome::kRead;
        data.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

// An exclusive lock on the file beside the store, held from construction until destruction by
// whoever acquired it. flock has no timeout of its own, so a busy lock is polled until the wait is
// over; a save holds it for a few milliseconds, so a wait that long means a writer is stuck.
class FileLock {
  public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }

    bool acquire(const fs::path& path, std::chrono::milliseconds wait, std::string& why) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Another user's lock file can still be locked through a descriptor for reading.
        if (fd_ < 0 && errno == EACCES) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            why = "cannot open the lock file " + path.string() + ": " + errno_message(errno);
            return false;
        }
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + wait;
        std::chrono::microseconds pause{100};
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) {
                why = "cannot lock " + path.string() + ": " + errno_message(errno);
                return false;
            }
            const Clock::time_point now = Clock::now();
            if (now >= deadline) {
                why = "another process has held the lock " + path.string() + " for more than " +
                      std::to_string(wait.count()) + " ms";
                return false;
            }
            std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
            pause = std::min(pause * 2, std::chrono::microseconds{20000});
        }
    }

  private:
    int fd_ = -1;
};

// A new file "<file>.tmp-XXXXXX" of this save's own, opened for writing; -1 with `why` when none
// can be made.
int create_temporary(const fs::path& file, fs::path& tmp, std::string& why) {
    static constexpr char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kNameChars - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = file.string();
        name += kTempInfix;
        for (std::size_t i = 0; i < kTempNameLength; ++i) name += kNameChars[pick(random)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            tmp = std::move(name);
            return fd;
        }
        if (errno != EEXIST) {
            why = "cannot create " + name + ": " + errno_message(errno);
            return -1;
        }
    }
    why = "no free name for a temporary beside " + file.string();
    return -1;
}

// Only a save holding the lock makes temporaries, so while the lock is held every one there is
// was left by a writer that died in the middle of its save.
void remove_stale_temporaries(const fs::path& file) {
    const std::string prefix = file.filename().string() + std::string(kTempInfix);
    std::vector<fs::path> stale;
    std::error_code error;
    for (fs::directory_iterator it(directory_of(file), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + kTempNameLength && name.starts_with(prefix))
            stale.push_back(it->path());
    }
    for (const fs::path& path : stale) ::unlink(path.c_str());
}

// Renames a damaged `file` to "<file>.corrupt-N" with the first free N. False with `failure` when it
// cannot be moved.
bool move_aside(const fs::path& file, fs::path& aside, std::string& failure) {
    failure = "no free name for the kept copy";
    for (int n = 1; n <= kMaxKeptCopies; ++n) {
        aside = with_suffix(file, ".corrupt-" + std::to_string(n));
        std::error_code error;
        const fs::file_status status = fs::symlink_status(aside, error);
        if (status.type() != fs::file_type::not_found) continue;
        if (::rename(file.c_str(), aside.c_str()) == 0) return true;
        failure = errno_message(errno);
        return false;
    }
    return false;
}

// Replaces `file` with `data` so that a crash at any instant leaves either the old or the new
// complete file: write a temporary of this save's own, sync it, rename it over, sync the directory.
// The caller holds the lock and has made the directory.
bool write_atomically(const fs::path& file, std::string_view data, std::string& why) {
    fs::path tmp;
    UniqueFd fd(create_temporary(file, tmp, why));
    if (fd.get() < 0) return false;
    const auto fail = [&](std::string_view what) {
        why = std::string(what) + " " + tmp.string() + ": " + errno_message(errno);
        ::unlink(tmp.c_str());
        return false;
    };
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t count = ::write(fd.get(), data.data() + written, data.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        written += static_cast<std::size_t>(count);
    }
    if (::fsync(fd.get()) != 0) return fail("cannot sync");
    if (fd.close() != 0) return fail("cannot close");
    if (::rename(tmp.c_str(), file.c_str()) != 0) return fail("cannot rename over " + file.string() + ":");

    const fs::path dir = directory_of(file);
    UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // EINVAL: the file system cannot sync directories at all, so there is nothing more to wait for.
    if (dir_fd.get() < 0 || (::fsync(dir_fd.get()) != 0 && errno != EINVAL)) {
        why = "cannot sync directory " + dir.string() + ": " + errno_message(errno);
        return false;
    }
    return true;
}

// Written by length because a string_view need not end in a zero byte.
void print_to_stderr(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace

// A store without a file: try_save reports success and writes nothing, so the settings live in
// memory only.
SettingsStore::SettingsStore() = default;

// One counter serves all stores, so two changes never get the same revision, even in different
// stores; the first is 1. Relaxed order is enough because only the uniqueness of the number
// matters.
std::uint64_t SettingsStore::next_revision() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void SettingsStore::changed() {
    revision_ = next_revision();
}

// Only records the path and the sink; reading the file is left to open.
SettingsStore::SettingsStore(std::filesystem::path file, LogSink log)
    : file_(std::move(file)), log_(std::move(log)) {}

// The sink is in place before load runs, so problems with the file already reach it. An empty path
// skips loading and gives a store in memory.
SettingsStore SettingsStore::open(const std::filesystem::path& file, LogSink log) {
    SettingsStore store(file, std::move(log));
    if (!store.file_.empty()) store.load();
    return store;
}

SettingsStore::SettingsStore(SettingsStore&& other) noexcept
    : entries_(std::move(other.entries_)),
      file_(std::move(other.file_)),
      log_(std::move(other.log_)),
      dirty_(other.dirty_),
      emptied_(other.emptied_),
      lock_wait_(other.lock_wait_),
      writes_(other.writes_) {
    // The moved-from store must not write the file from its destructor.
    other.entries_.clear();
    other.file_.clear();
    other.dirty_ = false;
    other.emptied_ = false;
    other.changed();
}

SettingsStore& SettingsStore::operator=(SettingsStore&& other) noexcept {
    if (this != &other) {
        flush_if_dirty();
        entries_ = std::move(other.entries_);
        file_ = std::move(other.file_);
        log_ = std::move(other.log_);
        dirty_ = other.dirty_;
        emptied_ = other.emptied_;
        lock_wait_ = other.lock_wait_;
        // Another file, or the same one written by another store: a copy of it is due again.
        writes_ += other.writes_ + 1;
        other.entries_.clear();
        other.file_.clear();
        other.dirty_ = false;
        other.emptied_ = false;
        changed();
        other.changed();
    }
    return *this;
}

SettingsStore::~SettingsStore() {
    // save() reports its own failures; only a throwing log sink can get here, and a destructor
    // must not let it out.
    try {
        flush_if_dirty();
    } catch (...) {
    }
}

bool SettingsStore::has(std::string_view key) const {
    return entries_.find(key) != entries_.end();
}

// Tells a missing key from one that holds 0 or an empty string, which the getters cannot.
std::optional<SettingsStore::ValueType> SettingsStore::type_of(std::string_view key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    return it->second.type;
}

// Never converts: a key holding the string "5" reads as 0, just like a missing key.
int SettingsStore::get_int(std::string_view key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end() || it->second.type != ValueType::kInt) return 0;
    return it->second.int_value;
}

void SettingsStore::mark_written(Value& value) {
    value.unsaved = true;
    dirty_ = true;
    changed();
}

void SettingsStore::set_int(std::string_view key, int value) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        mark_written(entries_.emplace(std::string(key), Value{ValueType::kInt, value, {}}).first->second);
        return;
    }
    Value& stored = it->second;
    if (stored.type == ValueType::kInt && stored.int_value == value) return;
    stored.type = ValueType::kInt;
    stored.int_value = value;
    stored.string_value.clear();
    mark_written(stored);
}

// The view points into the stored entry, so a later set_string on that key or delete_all can
// invalidate it; copy it to keep it. `fallback` also comes back when the key holds an integer.
std::string_view SettingsStore::get_string(std::string_view key, std::string_view fallback) const {
    const auto it = entries_.find(key);
    if (it == entries_.end() || it->second.type != ValueType::kString) return fallback;
    return it->second.string_value;
}

void SettingsStore::set_string(std::string_view key, std::string_view value) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        mark_written(entries_.emplace(std::string(key), Value{ValueType::kString, 0, std::string(value)})
                         .first->second);
        return;
    }
    Value& stored = it->second;
    if (stored.type == ValueType::kString && stored.string_value == value) return;
    stored.type = ValueType::kString;
    stored.int_value = 0;
    stored.string_value.assign(value.data(), value.size());
    mark_written(stored);
}

void SettingsStore::delete_all() {
    if (entries_.empty()) return;
    entries_.clear();
    emptied_ = true;
    dirty_ = true;
    changed();
}

std::vector<const SettingsStore::Map::value_type*> SettingsStore::sorted_entries(const Map& map) {
    std::vector<const Map::value_type*> sorted;
    sorted.reserve(map.size());
    for (const auto& entry : map) sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    return sorted;
}

std::vector<std::string> SettingsStore::keys() const {
    std::vector<std::string> result;
    result.reserve(entries_.size());
    for (const auto* entry : sorted_entries(entries_)) result.push_back(entry->first);
    return result;
}

std::vector<std::string> SettingsStore::unsaved_keys() const {
    std::vector<std::string> result;
    for (const auto* entry : sorted_entries(entries_))
        if (entry->second.unsaved) result.push_back(entry->first);
    return result;
}

void SettingsStore::visit(const std::function<void(const Entry&)>& visitor) const {
    for (const auto* entry : sorted_entries(entries_)) {
        const Value& value = entry->second;
        const bool is_int = value.type == ValueType::kInt;
        visitor(Entry{entry->first, value.type, is_int ? value.int_value : 0,
                      is_int ? std::string_view{} : std::string_view(value.string_value)});
    }
}

// After a failure the dirty flag stays set, so a later flush tries again. A success ends the
// streak, and the failure after it is logged anew.
void SettingsStore::save() {
    std::string why;
    if (try_save(why)) {
        save_failure_logged_ = false;
        return;
    }
    // A game saves often; one line per streak of failures says it all.
    if (save_failure_logged_) return;
    save_failure_logged_ = true;
    log(std::string(kLogPrefix) + "could not save " + file_.string() + " (" + why +
        "); the changes stay in memory and will be written on the next save");
}

void SettingsStore::discard_unsaved_changes() {
    for (auto& entry : entries_) entry.second.unsaved = false;
    emptied_ = false;
    dirty_ = false;
}

std::string SettingsStore::parse_map(std::string_view data, Map& out) {
    std::vector<ParsedEntry> parsed;
    std::string why = parse_file(data, parsed);
    if (!why.empty()) return why;
    out.clear();
    out.reserve(parsed.size());
    for (ParsedEntry& entry : parsed) {
        const auto [it, inserted] = out.try_emplace(std::move(entry.key));
        if (!inserted) return "a key appears twice";
        it->second = Value{entry.type, entry.int_value, std::move(entry.string_value)};
    }
    return {};
}

std::string SettingsStore::serialize(const Map& map) {
    std::string text(kFormatName);
    text += ' ';
    text += std::to_string(kFormatVersion);
    text += '\n';
    const auto sorted = sorted_entries(map);
    for (const auto* entry : sorted) {
        const Value& value = entry->second;
        text += value.type == ValueType::kInt ? "i " : "s ";
        append_quoted(text, entry->first);
        text += ' ';
        if (value.type == ValueType::kInt) {
            text += std::to_string(value.int_value);
        } else {
            append_quoted(text, value.string_value);
        }
        text += '\n';
    }
    const std::uint32_t crc = crc32(text);
    text += kEndTag;
    text += std::to_string(sorted.size());
    text += ' ';
    for (int shift = 28; shift >= 0; shift -= 4) text += kHexDigits[(crc >> shift) & 0xFu];
    text += '\n';
    return text;
}

bool SettingsStore::merge_with_file(Map& merged, std::string& why) {
    if (!emptied_) {
        std::string data;
        switch (read_whole_file(file_, data, why)) {
            case ReadOutcome::kMissing:
                break;
            case ReadOutcome::kFailed:
                // Replacing a file that cannot be read could throw away what another process saved.
                why = "cannot read it as it is now: " + why;
                return false;
            case ReadOutcome::kRead: {
                const std::string bad = parse_map(data, merged);
                if (bad.empty()) break;
                // Damaged since this store read it: what this store holds is the best left.
                fs::path aside;
                std::string failure;
                if (!move_aside(file_, aside, failure)) {
                    why = "it is unusable (" + bad + ") and moving it aside failed: " + failure;
                    return false;
                }
                log(std::string(kLogPrefix) + file_.string() + " is unusable (" + bad + "); moved it to " +
                    aside.string() + " and wrote this run's settings in its place");
                merged = entries_;
                break;
            }
        }
    }
    for (const auto& [key, value] : entries_)
        if (value.unsaved)
            merged.insert_or_assign(key, Value{value.type, value.int_value, value.string_value});
    return true;
}

bool SettingsStore::try_save(std::string& why) {
    if (file_.empty()) return true;
    try {
        const fs::path dir = directory_of(file_);
        std::error_code error;
        fs::create_directories(dir, error);
        if (error) {
            why = "cannot create directory " + dir.string() + ": " + error.message();
            return false;
        }
        FileLock lock;
        if (!lock.acquire(with_suffix(file_, ".lock"), lock_wait_, why)) return false;
        remove_stale_temporaries(file_);
        Map merged;
        if (!merge_with_file(merged, why) || !write_atomically(file_, serialize(merged), why)) return false;
        for (auto& entry : entries_) entry.second.unsaved = false;
        emptied_ = false;
        dirty_ = false;
        ++writes_;
        return true;
    } catch (const std::exception& error) {
        why = error.what();
    }
    return false;
}

void SettingsStore::flush_if_dirty() {
    if (dirty_) save();
}

void SettingsStore::load() {
    // Temporaries beside the file belong to saves under way in other processes (or left by a writer
    // that died); the next save clears the stale ones while it holds the lock.
    std::string data;
    std::string why;
    switch (read_whole_file(file_, data, why)) {
        case ReadOutcome::kMissing:
            return;
        case ReadOutcome::kFailed: {
            const std::string name = file_.string();
            // Saving would replace a file that was never looked at, so this run keeps to memory.
            file_.clear();
            log(std::string(kLogPrefix) + "cannot read " + name + " (" + why +
                "); starting with empty settings that will not be saved this run");
            return;
        }
        case ReadOutcome::kRead:
            break;
    }
    Map loaded;
    why = parse_map(data, loaded);
    if (why.empty()) {
        entries_ = std::move(loaded);
        changed();
        return;
    }

    // A file is replaced only by renaming, so reading needs no lock; setting a damaged one aside
    // does, or it could move away a good file another process has just put in its place.
    const std::string name = file_.string();
    FileLock lock;
    std::string failure;
    if (lock.acquire(with_suffix(file_, ".lock"), lock_wait_, failure)) {
        data.clear();
        switch (read_whole_file(file_, data, failure)) {
            case ReadOutcome::kMissing:
                return;
            case ReadOutcome::kRead:
                why = parse_map(data, loaded);
                if (why.empty()) {
                    entries_ = std::move(loaded);
                    changed();
                    return;
                }
                {
                    fs::path aside;
                    if (move_aside(file_, aside, failure)) {
                        log(std::string(kLogPrefix) + name + " is unusable (" + why + "); moved it to " +
                            aside.string() + " and started with empty settings");
                        return;
                    }
                }
                break;
            case ReadOutcome::kFailed:
                break;
        }
    }
    why += "; moving it aside failed: " + failure;
    file_.clear();
    log(std::string(kLogPrefix) + name + " is unusable (" + why +
        "); left it in place and started with empty settings that will not be saved this run");
}

void SettingsStore::log(std::string_view line) const {
    if (log_) {
        log_(line);
    } else {
        print_to_stderr(line);
    }
}

}  // namespace td
