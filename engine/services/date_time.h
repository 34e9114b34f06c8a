// Local calendar date-times: conversion to and from a count of seconds, and the text form the game
// stores ("MM/DD/YYYY HH:MM:SS"). The values are local time already, so no time zone is applied:
// the seconds count is simply seconds since 01/01/1970 00:00:00 on the same wall clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace td {

struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to the month's length
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

bool is_leap_year(int year);
int days_in_month(int year, int month);
// Whether every field is in range (any year; month 1-12; the month's days; 0-23, 0-59, 0-59).
bool is_valid(const LocalDateTime& t);

// Proleptic Gregorian calendar both ways. Out-of-range fields carry over (month 13 is January of
// the next year, second 60 the next minute) so arithmetic on the fields stays simple.
std::int64_t to_epoch_seconds(const LocalDateTime& t);
LocalDateTime from_epoch_seconds(std::int64_t seconds);

// "MM/DD/YYYY HH:MM:SS" with zero padding, e.g. "03/07/2024 09:05:00". Years below 0 or above 9999
// do not fit the form and are written as they are, which the parser rejects.
std::string format_date_time(const LocalDateTime& t);
// The exact form above and nothing else: two-digit month and day, four-digit year, one space,
// two-digit fields, no surrounding blanks, and a real date and time (no 02/30, no 24:00:00).
std::optional<LocalDateTime> parse_date_time(std::string_view text);

}  // namespace td
