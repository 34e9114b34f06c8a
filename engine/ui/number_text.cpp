// The formatter rounds the value's shortest decimal digits, half away from zero. Those digits lie
// within half a float step of the value itself, so unless the scaled value sits within a few steps
// of a rounding midpoint, rounding it directly gives the same number, and the same number gives the
// same text.
#include "engine/ui/number_text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/math/format.h"

namespace td {

NumberText::NumberText(std::string_view pattern) : pattern_(pattern) {
    if (!is_valid_pattern(pattern))
        throw std::invalid_argument("invalid number pattern: " + std::string(pattern));
    const std::size_t dot = pattern.find('.');
    const std::size_t decimals = dot == std::string_view::npos ? 0 : pattern.size() - dot - 1;
    const std::size_t padded = dot == std::string_view::npos ? pattern.size() : dot;
    // A sign, the integer digits (39 for the largest float, or the padding), the point and the
    // decimals, and the NUL; "-Infinity" is shorter.
    constexpr std::size_t kLargestFloatDigits = 39;
    buf_.assign(1 + std::max(padded, kLargestFloatDigits) + (decimals > 0 ? 1 + decimals : 0) + 1, '\0');
    // A float's 24 bits times 5^d stay exact in a double up to d = 12; more always formats.
    scale_ = decimals <= 12 ? std::pow(10.0, static_cast<double>(decimals)) : 0.0;
}

bool NumberText::shown_number(float value, long long& out) const {
    if (scale_ == 0.0 || !std::isfinite(value)) return false;
    const double a = std::fabs(static_cast<double>(value)) * scale_;  // exact
    if (!(a < 1e15)) return false;
    const double whole = std::floor(a);
    const double fraction = a - whole;
    // Half a float step is at most |value| * 2^-24; four times that, scaled, is the slack.
    if (std::fabs(fraction - 0.5) <= a * 0x1p-22) return false;
    const double rounded = fraction > 0.5 ? whole + 1.0 : whole;
    out = static_cast<long long>(value < 0.0f ? -rounded : rounded);
    return true;
}

void NumberText::show(Text& label, float value) {
    long long number = 0;
    const bool keyed = shown_number(value, number);
    if (!keyed || !keyed_ || number != number_) {
        const std::size_t n = format_pattern_to(buf_.data(), buf_.size(), value, pattern_);
        len_ = n < buf_.size() ? n : buf_.size() - 1;
        keyed_ = keyed;
        number_ = number;
        ++formats_;
    }
    // Someone else may have written the label since.
    if (label.text != text()) label.set_text(text());
}

}  // namespace td
