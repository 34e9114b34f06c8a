// The shortest decimal form of a float or double: the fewest significant digits that read back as
// exactly that value, the nearest to it when several such have as few. These are the digits every
// number the game prints starts from, computed here with exact integer arithmetic so that every
// build (whatever its C++ library offers) prints the same text.
#pragma once

#include <cstddef>
#include <string>

namespace td {

// A positive decimal: digit i ('0'..'9') has place value 10^(exponent - i); no trailing zeros.
struct ShortestDecimal {
    static constexpr int kMaxDigits = 17;
    char digits[kMaxDigits] = {};
    int count = 0;
    int exponent = 0;
};

// For finite values greater than zero; the sign is ignored.
ShortestDecimal shortest_decimal(double value);
ShortestDecimal shortest_decimal(float value);

// The double nearest to the float's shortest decimal form, so 0.1f gives 0.1, not 0.100000001490116;
// zeros, infinities and NaN as they are.
double shortest_as_double(float value);

// The value as std::to_chars(first, last, value) without a format writes it: the shorter of
// fixed ("1234.5", "0.001") and scientific ("1e+20") notation on the shortest digits, fixed on a
// tie; whole numbers in fixed notation exactly; "inf", "-inf", "nan", "-nan", "0", "-0".
std::string shortest_text(float value);

}  // namespace td
