// Calendar arithmetic after the well-known days-from-civil / civil-from-days formulas, which count
// days in 400-year eras starting on March 1 so that the leap day falls at the end of a year.
#include "engine/services/date_time.h"

#include <cstdio>

namespace td {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Rounds towards negative infinity where C++ division truncates towards zero, so times before 1970
// land in the right day: -1 / 86400 gives 0, and the correction makes it -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
    // January and February count as the last months of the year before, which puts the leap day at
    // the year's end.
    y -= m <= 2;
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;                                   // [0, 399]
    // Months are renumbered from March = 0, and (153 * m + 2) / 5 gives the days before each:
    // April is 1, so 155 / 5 = 31, the length of March.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;  // [0, 365]
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
    // 719468 is the number of days from March 1 of year 0 to January 1, 1970, so that date comes
    // out as day 0.
    return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far in the era before dividing by 365; without this the
    // last days of a year could be counted into the next.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the shift made in days_from_civil: January and February go back to the following
    // calendar year.
    year = static_cast<int>(y + (month <= 2));
}

// Does no bounds check, so the caller must know that at + count fits in the text. `out` is written
// only when every character is a digit.
bool digits(std::string_view s, std::size_t at, std::size_t count, int& out) {
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

bool is_valid(const LocalDateTime& t) {
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= days_in_month(t.year, t.month) &&
           t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

std::int64_t to_epoch_seconds(const LocalDateTime& t) {
    // Carry months over into years first so days_from_civil sees a month in 1..12.
    const std::int64_t months = static_cast<std::int64_t>(t.year) * 12 + (t.month - 1);
    // Month 13 of 2023 gives 2023 * 12 + 12 = 24288 months, which is year 2024, month 1. Month 0
    // goes back to December of the year before.
    const std::int64_t y = floor_div(months, 12);
    const std::int64_t m = months - y * 12 + 1;
    // The day is added after the conversion, so day 0 or day 32 simply runs into the neighbouring
    // month.
    const std::int64_t days = days_from_civil(y, m, 1) + (t.day - 1);
    return days * kSecondsPerDay + static_cast<std::int64_t>(t.hour) * 3600 +
           static_cast<std::int64_t>(t.minute) * 60 + t.second;
}

LocalDateTime from_epoch_seconds(std::int64_t seconds) {
    const std::int64_t days = floor_div(seconds, kSecondsPerDay);
    // Floor division keeps the rest within 0 to 86399 even for negative counts: -1 second is day
    // -1 with rest 86399, or 12/31/1969 23:59:59.
    const std::int64_t rest = seconds - days * kSecondsPerDay;
    LocalDateTime t;
    civil_from_days(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::string format_date_time(const LocalDateTime& t) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year,
                                t.hour, t.minute, t.second);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::optional<LocalDateTime> parse_date_time(std::string_view s) {
    // MM/DD/YYYY HH:MM:SS
    // 0123456789012345678
    if (s.size() != 19 || s[2] != '/' || s[5] != '/' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    LocalDateTime t;
    // The length check above is what makes these fixed offsets valid to read.
    if (!digits(s, 0, 2, t.month) || !digits(s, 3, 2, t.day) || !digits(s, 6, 4, t.year) ||
        !digits(s, 11, 2, t.hour) || !digits(s, 14, 2, t.minute) || !digits(s, 17, 2, t.second))
        return std::nullopt;
    if (!is_valid(t)) return std::nullopt;
    return t;
}

}  // namespace td
