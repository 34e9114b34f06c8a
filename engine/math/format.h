// Number patterns for on-screen values such as scores ("000") and timers ("0.0").
//
// A pattern is one or more '0' (the minimum number of integer digits, padded with leading zeros),
// optionally followed by '.' and one or more '0' (the exact number of decimals). Values are rounded
// half away from zero on their shortest decimal form, i.e. the digits that print for the float or
// double as given: 0.0005 with "0.000" is "0.001", 2.5 with "0" is "3". A '-' sign precedes the padded
// digits and is dropped when the rounded value is zero ("-0.4" with "0" is "0"). NaN and infinities
// print as "NaN", "Infinity" and "-Infinity".
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

namespace td {

bool is_valid_pattern(std::string_view pattern);

// Writes the text into buf followed by a NUL, never more than n bytes in total (like snprintf) and
// without allocating. Returns the full length of the text, so the output was complete when the result
// is below n. An invalid pattern writes an empty string and returns 0.
std::size_t format_pattern_to(char* buf, std::size_t n, double value, std::string_view pattern);
std::size_t format_pattern_to(char* buf, std::size_t n, float value, std::string_view pattern);
std::size_t format_integer_pattern_to(char* buf, std::size_t n, bool negative, unsigned long long magnitude,
                                      std::string_view pattern);

template <std::integral T>
std::size_t format_pattern_to(char* buf, std::size_t n, T value, std::string_view pattern) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the most negative value representable.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    return format_integer_pattern_to(buf, n, negative, magnitude, pattern);
}

// Allocating forms; throw std::invalid_argument for an invalid pattern.
std::string format_pattern(double value, std::string_view pattern);
std::string format_pattern(float value, std::string_view pattern);
std::string format_integer_pattern(bool negative, unsigned long long magnitude, std::string_view pattern);

template <std::integral T>
std::string format_pattern(T value, std::string_view pattern) {
    const bool negative = value < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    return format_integer_pattern(negative, magnitude, pattern);
}

// Plain decimal text of value.
std::string to_text(int value);
// Non-allocating form with the same buffer contract as format_pattern_to.
std::size_t to_text_to(char* buf, std::size_t n, int value);

}  // namespace td
