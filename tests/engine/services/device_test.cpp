// Device services: which addresses may be opened and that an accepted one reaches the opener as one
// untouched argument (no shell); quitting; the deterministic clock; calendar conversion and the
// stored text form; and the language taken from the locale environment.
#include "engine/services/device.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/runtime/engine.h"
#include "tests/support/platform.h"
#include "tests/support/temp_dir.h"

namespace td {
namespace {

namespace fs = std::filesystem;

// Gives each test its own engine with a Device in it. Tests move time by running the engine's
// frames and read the effect back from the device.
class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device.set_log([this](std::string_view line) { lines.emplace_back(line); });
    }
    Engine engine;
    // The engine must be declared above this line: members are initialised in order of
    // declaration, and this initialiser already calls the engine.
    Device& device = engine.add_system<Device>(engine);
    std::vector<std::string> lines;
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Url, OnlyAbsoluteWebAddressesWithAHostAreOpenable) {
    struct Case {
        const char* url;
        bool ok;
    };
    // Near pairs mark the borders: "%20" passes, but "%zz" and "%2" lack two hex digits; port 8080
    // passes, but 99999 is above 65535 and an empty port is refused. Brackets may enclose the host
    // but not appear in the path, and a user name does not replace a host. Raw bytes outside
    // printable ASCII are refused.
    const Case cases[] = {
        {"http://example.com", true},
        {"https://example.com/", true},
        {"https://play.example.com/store/apps/details?id=com.x.y&hl=en#top", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"https://example.com:8080/a", true},
        {"https://user:pw@example.com/", true},
        {"http://[2001:db8::1]:80/", true},
        {"https://a.com/p%20q", true},
        // ';' and '$' are URL characters; without a shell they are harmless.
        {"https://a.com;rm%20-rf%20/", true},
        {"https://a.com/x;y=$(id)&'z'", true},
        {"https://a.com;rm -rf /", false},  // blanks are not
        {"https://x y", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user@/", false},
        {"https://:80/", false},
        {"https://...", false},
        {"-rf", false},
        {"", false},
        {"example.com", false},
        {"http:/example.com", false},
        {" https://a.com", false},
        {"https://a.com\n", false},
        {"https://a.com/\x01", false},
        {"https://a.com/\x7f", false},
        {"https://a.com/caf\xc3\xa9", false},
        {"https://a.com/\"quoted\"", false},
        {"https://a.com/a|b", false},
        {"https://a.com/a<b>", false},
        {"https://a.com/%zz", false},
        {"https://a.com/%2", false},
        {"https://a.com:99999/", false},
        {"https://a.com:8x/", false},
        {"https://a.com:/", false},
        {"https://[::1/", false},
        {"https://[zz::1]/", false},
        {"https://a.com/[x]", false},
        {"https://a.com/#a#b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_openable_url(c.url), c.ok) << '"' << c.url << '"';
    // The prefix has 14 characters, so this address has 5014, each of them legal. Length alone can
    // be the reason for refusing it.
    EXPECT_FALSE(is_openable_url("https://a.com/" + std::string(5000, 'a')));
}

TEST_F(DeviceTest, OpenUrlRecordsAcceptedAddressesAndLogsRejectedOnes) {
    EXPECT_TRUE(device.open_url("https://example.com/a"));
    EXPECT_FALSE(device.open_url("file:///etc/passwd"));
    EXPECT_FALSE(device.open_url("https://a.com\x1b[2J"));
    EXPECT_TRUE(device.open_url("http://example.com/b"));
    EXPECT_EQ(device.opened_urls(),
              (std::vector<std::string>{"https://example.com/a", "http://example.com/b"}));
    // The list keeps the refused address byte for byte, escape character included; it is the log
    // line that spells the escape out as \x1B.
    EXPECT_EQ(device.rejected_urls(),
              (std::vector<std::string>{"file:///etc/passwd", "https://a.com\x1b[2J"}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("rejected \"file:///etc/passwd\""), std::string::npos);
    // Control characters are not passed through to the log.
    EXPECT_NE(lines[1].find("\\x1B[2J"), std::string::npos) << lines[1];
    // Launching is off unless the runner turns it on.
    EXPECT_EQ(device.openers_running(), 0u);
}

TEST_F(DeviceTest, TheOpenerGetsTheAddressAsItsOnlyArgumentWithoutAShell) {
    if (const char* why = test::cannot_fork()) GTEST_SKIP() << why;
    test::TempDir dir{"td-device"};
    const fs::path out = dir / "argv.txt";
    // This script becomes the opener. It writes its argument count, a bar and its first argument,
    // so one untouched argument gives "1|" followed by the address, while splitting would change
    // the count.
    const fs::path opener = dir / "opener";
    {
        // The inner block closes the stream before the script is run: the text must be on disk by
        // then, and Linux refuses to execute a file that is still open for writing.
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << "'\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    device.set_opener(opener.string());
    device.set_launch_externally(true);
    // A shell would run the command substitution and split on ';'.
    const std::string url = "https://a.com/x;touch%20pwned?q=$(id)&r='1'";
    ASSERT_TRUE(device.open_url(url));
    EXPECT_EQ(device.wait_for_openers(), 0);
    EXPECT_EQ(read_file(out), "1|" + url);
    EXPECT_EQ(device.openers_running(), 0u);

    // An opener that cannot be started is reported when it is collected, at a frame's end.
    device.set_opener((dir / "missing-opener").string());
    // Still true: the result says that the address was accepted, not that a program was started
    // for it.
    ASSERT_TRUE(device.open_url("https://example.com/"));
    EXPECT_EQ(device.wait_for_openers(), 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("could not be started"), std::string::npos) << lines.back();
}

// Follows one unsaved value through quitting: it is changed in memory only, and after quit() it
// must be on disk, with the request visible on both device and engine.
TEST_F(DeviceTest, QuitAsksTheEngineWhichFlushesTheStore) {
    test::TempDir dir{"td-device"};
    engine.set_store(SettingsStore::open(dir / "settings.dat"));
    engine.store().set_int("p_Cash", 5);
    EXPECT_FALSE(device.quit_requested());
    device.quit();
    EXPECT_TRUE(device.quit_requested());
    EXPECT_TRUE(engine.quit_requested());
    EXPECT_FALSE(engine.store().has_unsaved_changes());
    EXPECT_EQ(SettingsStore::open(dir / "settings.dat").get_int("p_Cash"), 5);
}

TEST_F(DeviceTest, TheDefaultClockStartsAtSystemTimeAndMovesWithUnscaledFrameTime) {
    const LocalDateTime start = device.now();
    EXPECT_TRUE(is_valid(start));
    EXPECT_GE(start.year, 2020);
    EXPECT_FALSE(device.clock_is_manual());
    engine.time().time_scale = 0.0f;  // a paused game still sees the clock move
    engine.run_frames(10, 0.5f);
    // Ten frames of 0.5 s make 5 s, although the time scale is zero and the test itself takes far
    // less real time. The 60 s added by hand below come on top, hence 65.
    EXPECT_EQ(to_epoch_seconds(device.now()) - to_epoch_seconds(start), 5);
    device.advance_clock(60);
    EXPECT_EQ(to_epoch_seconds(device.now()) - to_epoch_seconds(start), 65);
}

TEST_F(DeviceTest, TheManualClockStandsStillUntilMoved) {
    device.set_clock({2024, 2, 28, 23, 59, 30});
    EXPECT_TRUE(device.clock_is_manual());
    engine.run_frames(100, 0.5f);
    EXPECT_EQ(device.now(), (LocalDateTime{2024, 2, 28, 23, 59, 30}));
    device.advance_clock(30);
    EXPECT_EQ(device.now(), (LocalDateTime{2024, 2, 29, 0, 0, 0}));
    // A day and half a second: the reading shows whole seconds, so it lands on 00:00:00, but the
    // half is kept. The next half second completes it and the reading becomes 00:00:01. Going back
    // 2 s then crosses midnight into the leap day.
    device.advance_clock(86400.5);
    EXPECT_EQ(device.now(), (LocalDateTime{2024, 3, 1, 0, 0, 0}));
    device.advance_clock(0.5);
    EXPECT_EQ(device.now(), (LocalDateTime{2024, 3, 1, 0, 0, 1}));
    device.advance_clock(-2);
    EXPECT_EQ(device.now(), (LocalDateTime{2024, 2, 29, 23, 59, 59}));
}

TEST_F(DeviceTest, TheClockRefusesToLeaveTheYearsItsTextFormHolds) {
    device.set_clock({2024, 6, 1, 12, 0, 0});
    const LocalDateTime before = device.now();
    // 9223372036854775807.0 rounds to 2^63, one past the largest 64-bit integer, so it must be
    // refused before any conversion to an integer. 1e12 s fits an integer but is over 31,000
    // years. NaN is neither below nor above a limit, so a check for being outside the range would
    // let it through.
    for (double move :
         {9223372036854775807.0, 1e300, -1e300, 1e12, -1e12, std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(move);
        EXPECT_THROW(device.advance_clock(move), std::out_of_range);
        EXPECT_EQ(device.now(), before);
    }
    EXPECT_THROW(device.set_clock({10000, 1, 1, 0, 0, 0}), std::out_of_range);
    EXPECT_THROW(device.set_clock({-1, 12, 31, 23, 59, 59}), std::out_of_range);
    EXPECT_EQ(device.now(), before);
    // The ends themselves are held.
    device.set_clock(Device::kLatest);
    EXPECT_EQ(device.now(), Device::kLatest);
    EXPECT_THROW(device.advance_clock(1), std::out_of_range);
    device.set_clock(Device::kEarliest);
    EXPECT_THROW(device.advance_clock(-0.5), std::out_of_range);
    // Half a second past the earliest time is inside the range, and the reading drops the
    // fraction, so it still equals kEarliest.
    device.advance_clock(0.5);
    EXPECT_EQ(device.now(), Device::kEarliest);
}

TEST(DateTime, EpochSecondsAgreeWithKnownDates) {
    struct Case {
        LocalDateTime t;
        std::int64_t seconds;
    };
    // Rows sit where such arithmetic easily goes wrong: -1 needs rounding down across the epoch,
    // 2147483648 is 2^31 and overflows 32 bits, 1 March 2000 follows a leap day, and 1 March 1900
    // follows 28 February, since 1900 is no leap year.
    const Case cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{1969, 12, 31, 23, 59, 59}, -1},
        {{2000, 3, 1, 0, 0, 0}, 951868800},
        {{2024, 2, 29, 23, 59, 59}, 1709251199},
        {{2038, 1, 19, 3, 14, 8}, 2147483648},
        {{1900, 3, 1, 0, 0, 0}, -2203891200},
        {{9999, 12, 31, 23, 59, 59}, 253402300799},
        {{1, 1, 1, 0, 0, 0}, -62135596800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(format_date_time(c.t));
        EXPECT_EQ(to_epoch_seconds(c.t), c.seconds);
        EXPECT_EQ(from_epoch_seconds(c.seconds), c.t);
    }
    // Out-of-range fields carry over.
    EXPECT_EQ(from_epoch_seconds(to_epoch_seconds({2023, 13, 1, 0, 0, 0})),
              (LocalDateTime{2024, 1, 1, 0, 0, 0}));
    // 24:00:60 on 31 January carries twice: 60 s become one minute and hour 24 becomes the next
    // day, which gives 1 February 00:01:00. Below, month 0 is the December before.
    EXPECT_EQ(from_epoch_seconds(to_epoch_seconds({2024, 1, 31, 24, 0, 60})),
              (LocalDateTime{2024, 2, 1, 0, 1, 0}));
    EXPECT_EQ(from_epoch_seconds(to_epoch_seconds({2024, 0, 1, 0, 0, 0})),
              (LocalDateTime{2023, 12, 1, 0, 0, 0}));
}

TEST(DateTime, SecondsRoundTripAcrossCenturiesAndDaysFollowEachOther) {
    // Stepping a prime number of seconds visits every hour, minute and day position over time.
    // The C library's UTC breakdown is the same calendar arithmetic, so it serves as the oracle.
    // Where time_t has 32 bits, the oracle covers only its own range; the round trips cover all.
    int compared = 0;
    // Covers about 1843 to 2223 in 1201 steps. With a 32-bit time_t some 429 of them can still be
    // compared, so the count checked below passes 400 either way; that check keeps the oracle from
    // being skipped unnoticed.
    for (std::int64_t s = -4'000'000'000; s < 8'000'000'000; s += 9'999'991) {
        const LocalDateTime t = from_epoch_seconds(s);
        if (s >= std::numeric_limits<std::time_t>::min() && s <= std::numeric_limits<std::time_t>::max()) {
            const std::time_t ct = static_cast<std::time_t>(s);
            std::tm tm{};
            ASSERT_NE(gmtime_r(&ct, &tm), nullptr);
            ASSERT_EQ(t, (LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                        tm.tm_sec}))
                << s;
            ++compared;
        }
        ASSERT_EQ(to_epoch_seconds(t), s);
        if (t.year >= 0 && t.year <= 9999) {
            ASSERT_EQ(parse_date_time(format_date_time(t)), t);
        }
    }
    EXPECT_GT(compared, 400);
    // Consecutive days around leap days.
    for (int year : {1900, 2000, 2023, 2024}) {
        LocalDateTime t{year, 2, 28, 12, 0, 0};
        const LocalDateTime next = from_epoch_seconds(to_epoch_seconds(t) + 86400);
        EXPECT_EQ(next.month, is_leap_year(year) ? 2 : 3) << year;
        EXPECT_EQ(next.day, is_leap_year(year) ? 29 : 1) << year;
    }
}

TEST(DateTime, TextFormIsMonthDayYearAndTheParserIsStrict) {
    EXPECT_EQ(format_date_time({2024, 3, 7, 9, 5, 0}), "03/07/2024 09:05:00");
    EXPECT_EQ(parse_date_time("12/31/1999 23:59:59"), (LocalDateTime{1999, 12, 31, 23, 59, 59}));
    EXPECT_EQ(parse_date_time("02/29/2024 00:00:00"), (LocalDateTime{2024, 2, 29, 0, 0, 0}));
    // Wrong widths, separators, stray blanks and out-of-range fields, plus signs where a lenient
    // number reader would take "+024" as 24. 24:00:00 is refused here although to_epoch_seconds
    // would carry it into the next day.
    const char* rejected[] = {
        "",
        "3/07/2024 09:05:00",
        "03/7/2024 09:05:00",
        "03/07/24 09:05:00",
        "03/07/2024 9:05:00",
        "03/07/2024 09:05",
        "03/07/2024",
        " 03/07/2024 09:05:00",
        "03/07/2024 09:05:00 ",
        "03/07/2024  09:05:00",
        "03-07-2024 09:05:00",
        "03/07/2024T09:05:00",
        "03/07/2024 09.05.00",
        "13/01/2024 00:00:00",
        "00/01/2024 00:00:00",
        "01/00/2024 00:00:00",
        "02/30/2024 00:00:00",
        "02/29/2023 00:00:00",
        "04/31/2024 00:00:00",
        "01/01/2024 24:00:00",
        "01/01/2024 00:60:00",
        "01/01/2024 00:00:60",
        "0a/01/2024 00:00:00",
        "01/01/+024 00:00:00",
        "01/01/-024 00:00:00",
        "01/01/2024 00:00:0\xd9",
    };
    for (const char* text : rejected) EXPECT_EQ(parse_date_time(text), std::nullopt) << '"' << text << '"';
}

TEST(Language, LocaleNamesMapToTheGamesLanguages) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // "run_XX" and "frr_DE" start with the letters of ru and fr but are other codes, so matching a
    // prefix is not enough. Letter case is ignored, and a locale that names neither Russian nor
    // French gives English.
    const Case cases[] = {
        {"ru_RU.UTF-8", "Russian"}, {"ru", "Russian"},          {"RU_ru", "Russian"},
        {"rus", "Russian"},         {"fr_FR.UTF-8", "French"},  {"fr_CA@euro", "French"},
        {"fra", "French"},          {"en_US.UTF-8", "English"}, {"de_DE.UTF-8", "English"},
        {"C", "English"},           {"POSIX", "English"},       {"", "English"},
        {"run_XX", "English"},      {"frr_DE", "English"},      {"C.UTF-8", "English"},
    };
    for (const Case& c : cases) EXPECT_EQ(language_for_locale(c.locale), c.language) << c.locale;
}

// Sets the locale variables for one test and puts back what was there.
class LocaleEnvironment {
  public:
    LocaleEnvironment() {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            // An optional keeps a variable that was unset apart from one that was set to an empty
            // string, so that the destructor can bring back either state.
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
    }
    ~LocaleEnvironment() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void set(const char* name, const char* value) { setenv(name, value, 1); }

  private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DeviceTest, SystemLanguageReadsLcAllThenLcMessagesThenLang) {
    LocaleEnvironment env;
    EXPECT_EQ(device.system_language(), "English");
    env.set("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(device.system_language(), "French");
    env.set("LC_MESSAGES", "ru_RU.UTF-8");
    EXPECT_EQ(device.system_language(), "Russian");
    env.set("LC_ALL", "en_GB.UTF-8");
    EXPECT_EQ(device.system_language(), "English");
    env.set("LC_ALL", "");  // set but empty: the next one counts
    EXPECT_EQ(device.system_language(), "Russian");
    // An explicit choice wins over the environment, and passing nullopt drops it. The variables
    // are read again at each call, as the changes above take effect without any reset.
    device.set_system_language("French");
    EXPECT_EQ(device.system_language(), "French");
    device.set_system_language(std::nullopt);
    EXPECT_EQ(device.system_language(), "Russian");
}

}  // namespace
}  // namespace td
