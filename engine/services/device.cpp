// Device services: address checks and the opener process, the deterministic local clock and the
// language taken from the locale environment.
#include "engine/services/device.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "engine/runtime/engine.h"

namespace td {

namespace {

// Long enough for any store or social page; longer input is not an address the game makes.
constexpr std::size_t kMaxUrlLength = 4096;

// Plain ASCII ranges, so the result does not depend on the C locale and a negative char is simply
// refused.
bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_unreserved(char c) {
    return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool is_sub_delim(char c) {
    return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}
// Lets '%' through on its own; is_openable_url checks the two hex digits after it.
bool is_url_char(char c) {
    return is_unreserved(c) || is_sub_delim(c) ||
           std::string_view(":/?#[]@%").find(c) != std::string_view::npos;
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Only `s` is lowered, so `prefix` must be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(s[i]) != prefix[i]) return false;
    return true;
}

// A registered name: unreserved characters, %-escapes and sub-delimiters, with at least one
// letter or digit.
bool is_reg_name(std::string_view host) {
    // Without this, a host made of punctuation alone, such as "..." or "-", would pass.
    bool has_alnum = false;
    for (char c : host) {
        if (!is_unreserved(c) && !is_sub_delim(c) && c != '%') return false;
        has_alnum = has_alnum || is_alpha(c) || is_digit(c);
    }
    return has_alnum;
}

bool is_ip_literal(std::string_view inside) {
    if (inside.find(':') == std::string_view::npos) return false;
    for (char c : inside)
        if (!is_hex(c) && c != ':' && c != '.') return false;
    return true;
}

bool is_port(std::string_view port) {
    // Five digits at most keep the sum at 99999 or less, so it cannot overflow before the range
    // test. An empty port is refused, so "host:" fails.
    if (port.empty() || port.size() > 5) return false;
    long v = 0;
    for (char c : port) {
        if (!is_digit(c)) return false;
        v = v * 10 + (c - '0');
    }
    return v <= 65535;
}

bool is_authority(std::string_view authority) {
    if (authority.empty()) return false;
    // The split is at the last '@', and an earlier one is then found in the user part and refused,
    // so "a@b@host" fails.
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view user = authority.substr(0, at);
        if (user.find_first_of("[]@") != std::string_view::npos) return false;
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    bool has_port = false;
    // Removing "user@" can leave nothing, hence the emptiness test before front(). An empty host
    // then fails in is_reg_name.
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos || !is_ip_literal(authority.substr(1, close - 1))) return false;
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return false;
            has_port = true;
            port = after.substr(1);
        }
        return !has_port || is_port(port);
    }
    // With the split at the first colon, a second one lands in the port and fails its digit test:
    // "host:80:90" gives the port "80:90".
    const auto colon = authority.find(':');
    if (colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        has_port = true;
    }
    return is_reg_name(host) && (!has_port || is_port(port));
}

// Rejected input is quoted into the log with anything unprintable escaped.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    // The unsigned type keeps bytes from 0x80 up positive, so each escape is exactly four
    // characters and fits the buffer.
    for (unsigned char c : s.substr(0, 200)) {
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (s.size() > 200) out += "...";
    return out + "\"";
}

}  // namespace

// Checks the whole text first, then the scheme, the authority and the rest. The helpers for the
// authority rely on that first pass for well-formed % escapes.
bool is_openable_url(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrlLength) return false;
    for (std::size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        if (!is_url_char(c)) return false;
        // Both digits must lie inside the text: "%4" at the very end is refused before url[i + 2]
        // is read.
        if (c == '%' && (i + 2 >= url.size() || !is_hex(url[i + 1]) || !is_hex(url[i + 2]))) return false;
    }
    std::string_view rest;
    if (starts_with_nocase(url, "http://"))
        rest = url.substr(7);
    else if (starts_with_nocase(url, "https://"))
        rest = url.substr(8);
    else
        return false;
    // With no path, query or fragment, `end` is npos and the authority is all of `rest`.
    const auto end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    if (!is_authority(authority)) return false;
    if (end == std::string_view::npos) return true;
    const std::string_view tail = rest.substr(end);
    // Brackets belong to an IP literal host only; a fragment is the last part.
    if (tail.find_first_of("[]") != std::string_view::npos) return false;
    const auto hash = tail.find('#');
    return hash == std::string_view::npos || tail.find('#', hash + 1) == std::string_view::npos;
}

std::string_view language_for_locale(std::string_view locale) {
    // Takes the leading letters only: "fr_FR.UTF-8" gives "fr". "C", an empty locale and other
    // languages fall through to English.
    std::string code;
    for (char c : locale) {
        if (!is_alpha(c)) break;
        code += lower(c);
    }
    if (code == "ru" || code == "rus") return "Russian";
    if (code == "fr" || code == "fra" || code == "fre") return "French";
    return "English";
}

std::string_view system_language_from_environment() {
    // The first variable that is set and not empty decides, even if its language is not one of
    // those known; the later ones are then not consulted.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return language_for_locale(value);
    }
    return "English";
}

// ---- Device ----

Device::Device(Engine& engine) : engine_(engine) {
    // The wall clock's fields are converted as they stand. tm counts years from 1900 and months
    // from 0, so 124 and 2 become 2024 and 3.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) {
        clock_seconds_ =
            static_cast<double>(to_epoch_seconds({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                  local.tm_hour, local.tm_min, local.tm_sec}));
    }
}

// Collects openers that have already finished without waiting for the others. A failure found here
// is still reported through log_, so whatever that callback uses must be alive until now.
Device::~Device() {
    reap(false);
}

void Device::note(std::string_view line) const {
    // A string_view need not end in a null, so the fallback passes its length explicitly.
    if (log_)
        log_(line);
    else
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// True means the address was accepted and recorded, not that a page opened. With launch_ off no
// process starts, and an opener's failure shows up only later, in reap.
bool Device::open_url(std::string_view url) {
    if (!is_openable_url(url)) {
        rejected_.emplace_back(url);
        note("open_url: rejected " + quoted(url));
        return false;
    }
    opened_.emplace_back(url);
    if (launch_) launch(opened_.back());
    return true;
}

void Device::launch(const std::string& url) {
    // Everything the child needs is made before fork: after it, only exec-safe calls.
    std::string program = opener_;
    // execvp wants writable char pointers, hence the copies. The address is passed as one argument
    // with no shell between, so '&' or ';' in it has no special meaning.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    const pid_t pid = fork();
    if (pid < 0) {
        note("open_url: could not start " + program + ": fork failed");
        return;
    }
    if (pid == 0) {
        // Detached from the game's terminal and its input, so the opener outlives nothing it
        // should not and reads nothing meant for the game.
        setsid();
        const int null_fd = open("/dev/null", O_RDONLY);
        if (null_fd >= 0) {
            dup2(null_fd, STDIN_FILENO);
            // If standard input was already closed, open can return descriptor 0 itself, and
            // closing it would undo the redirection.
            if (null_fd != STDIN_FILENO) close(null_fd);
        }
        // execvp returns only on failure. _exit then ends the child without running the game's
        // exit handlers or flushing its copied output buffers, and 127 lets reap report that the
        // opener could not be started.
        execvp(argv[0], argv);
        _exit(127);
    }
    children_.push_back(pid);
}

// Collects finished children and counts those that failed. With `block` it waits for each in turn;
// without it, running ones stay in the list for a later call.
void Device::reap(bool block) {
    for (std::size_t i = 0; i < children_.size();) {
        int status = 0;
        pid_t r;
        // A signal can interrupt the wait, which says nothing about the child, so the call is
        // repeated.
        do {
            r = waitpid(children_[i], &status, block ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == 0) {
            ++i;
            continue;
        }
        // An opener killed by a signal counts as failed with code -1. If waitpid itself fails, the
        // child is dropped from the list without being counted.
        if (r == children_[i] && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            ++failed_openers_;
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            note("open_url: " + opener_ + (code == 127 ? " could not be started" : " failed") + " (status " +
                 std::to_string(code) + ")");
        }
        // The last entry takes the freed place, so `i` stays put to examine it next. Order in the
        // list is not kept.
        children_[i] = children_.back();
        children_.pop_back();
    }
}

// Returns only the failures found by this call; those already collected by end_frame are in the
// running total but not in the result.
int Device::wait_for_openers() {
    const int before = failed_openers_;
    reap(true);
    return failed_openers_ - before;
}

void Device::quit() {
    quit_requested_ = true;
    engine_.quit();
}

LocalDateTime Device::now() const {
    // floor rather than a plain cast, which rounds towards zero: -0.5 must become -1, the last
    // second of 1969, not 0.
    return from_epoch_seconds(static_cast<std::int64_t>(std::floor(clock_seconds_)));
}

namespace {

// Whether a clock reading lies in the range the clock holds.
bool in_clock_range(double seconds) {
    static const double earliest = static_cast<double>(to_epoch_seconds(Device::kEarliest));
    static const double latest = static_cast<double>(to_epoch_seconds(Device::kLatest));
    // The upper bound is one second past `latest` and exclusive, so fractions within the last
    // second still count as in range, matching the floor in now().
    return seconds >= earliest && seconds < latest + 1.0;
}

[[noreturn]] void out_of_clock_range(const std::string& what) {
    throw std::out_of_range(what + " leaves the clock's range, " + format_date_time(Device::kEarliest) +
                            " to " + format_date_time(Device::kLatest));
}

}  // namespace

// The range is checked before anything is stored, so a throw leaves both the time and the running
// mode as they were. With `running` false, frames no longer move the clock, but advance_clock
// still does.
void Device::set_clock(const LocalDateTime& t, bool running) {
    const double seconds = static_cast<double>(to_epoch_seconds(t));
    if (!in_clock_range(seconds)) out_of_clock_range("the time " + format_date_time(t));
    manual_clock_ = !running;
    clock_seconds_ = seconds;
}

void Device::advance_clock(double seconds) {
    const double moved = clock_seconds_ + seconds;
    // Negative moves are allowed as long as the result stays in range. On a throw the clock is
    // unchanged.
    if (!std::isfinite(seconds) || !in_clock_range(moved)) {
        char text[64];
        std::snprintf(text, sizeof text, "a move of %g s", seconds);
        out_of_clock_range(text);
    }
    clock_seconds_ = moved;
}

std::string Device::system_language() const {
    if (language_override_) return *language_override_;
    return std::string(system_language_from_environment());
}

void Device::begin_frame(Engine& engine) {
    // Unscaled time keeps the clock at real speed when game time is slowed or paused.
    if (!manual_clock_) clock_seconds_ += engine.time().unscaled_delta_time;
}

void Device::end_frame(Engine&) {
    // Polling every frame without blocking keeps finished openers from lingering as zombie
    // processes.
    if (!children_.empty()) reap(false);
}

}  // namespace td
