// Device: what the game asks of the machine it runs on: keeping the screen on, opening web
// addresses in the desktop's browser, quitting, the local date and time, and the user's language.
//
// The clock is deterministic. By default it starts at the system's local time when the Device is
// made (with the engine, at start-up) and then moves only with the engine's unscaled frame time,
// so a run driven by fixed frames sees the same time steps every run. set_clock switches to a
// manual clock that stands still until advance_clock moves it; tests use that.
#pragma once

#include <sys/types.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/system.h"
#include "engine/services/date_time.h"
#include "engine/storage/settings_store.h"

namespace td {

// Whether `url` is an absolute http:// or https:// address with a host, written only with the
// characters of a URL (so no blanks, no control characters, nothing outside ASCII) and with
// well-formed %-escapes and port. Shell characters such as ';' or '$' are legal in a URL and are
// accepted: the address is handed to the opener as one argument, never through a shell.
bool is_openable_url(std::string_view url);

// "English", "Russian" or "French" for a locale name such as "ru_RU.UTF-8": the language code at
// its start ("ru"/"rus" and "fr"/"fra"/"fre", in any case) decides; anything else is English.
std::string_view language_for_locale(std::string_view locale);
// The language of the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
std::string_view system_language_from_environment();

class Engine;

class Device : public EngineSystem {
  public:
    explicit Device(Engine& engine);
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device() override;

    // Set by the game; a headless run only keeps the flag.
    bool keep_screen_awake = false;

    // Accepts the address when is_openable_url says so and records it; anything else is logged as
    // rejected and refused. With launching on, an accepted address is also handed to the opener.
    bool open_url(std::string_view url);
    const std::vector<std::string>& opened_urls() const { return opened_; }
    const std::vector<std::string>& rejected_urls() const { return rejected_; }

    // Off by default so that tests and scripted runs never start a browser; the desktop runner
    // turns it on. The opener (default "xdg-open") is found on PATH and started with the address
    // as its only argument, by fork and exec; the Device does not wait for it, it only collects
    // finished openers at the end of frames.
    void set_launch_externally(bool on) { launch_ = on; }
    bool launch_externally() const { return launch_; }
    void set_opener(std::string program) { opener_ = std::move(program); }
    const std::string& opener() const { return opener_; }
    // Blocks until every opener started so far has exited, and collects them (for tests and
    // shutdown). Returns how many had exited unsuccessfully.
    int wait_for_openers();
    std::size_t openers_running() const { return children_.size(); }

    // Asks the engine to quit (which flushes the store) and remembers that it was asked.
    void quit();
    bool quit_requested() const { return quit_requested_; }

    // The clock holds the dates the stored text form can write: years 0 to 9999.
    static constexpr LocalDateTime kEarliest{0, 1, 1, 0, 0, 0};
    static constexpr LocalDateTime kLatest{9999, 12, 31, 23, 59, 59};

    LocalDateTime now() const;
    // Sets the clock to `t`: a manual clock standing there, or with `running` one that moves on
    // with the frames (a recorded window game's clock, replayed). A time outside kEarliest to
    // kLatest throws std::out_of_range and changes nothing.
    void set_clock(const LocalDateTime& t, bool running = false);
    // Moves either clock by `seconds` (may be negative). A move that is not finite or would leave
    // kEarliest to kLatest throws std::out_of_range and changes nothing.
    void advance_clock(double seconds);
    bool clock_is_manual() const { return manual_clock_; }

    // The user's language name ("English", "Russian", "French"): the override when set, else the
    // environment's.
    std::string system_language() const;
    void set_system_language(std::optional<std::string> language) {
        language_override_ = std::move(language);
    }

    // Where rejections and opener failures are reported; empty prints to stderr.
    void set_log(LogSink log) { log_ = std::move(log); }

    void begin_frame(Engine& engine) override;
    void end_frame(Engine& engine) override;

  private:
    void launch(const std::string& url);
    void reap(bool block);
    void note(std::string_view line) const;

    Engine& engine_;
    std::vector<std::string> opened_;
    std::vector<std::string> rejected_;
    std::vector<pid_t> children_;
    std::string opener_ = "xdg-open";
    std::optional<std::string> language_override_;
    LogSink log_;
    double clock_seconds_ = 0.0;  // local time as seconds since the epoch of the wall clock
    int failed_openers_ = 0;
    bool launch_ = false;
    bool manual_clock_ = false;
    bool quit_requested_ = false;
};

}  // namespace td
