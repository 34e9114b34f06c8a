// NumberText: a label that shows a number through a pattern (engine/math/format.h) every frame,
// formatting again only when the digits shown would change. A read-out such as a speed moves a
// little every frame but mostly shows the same digits, and formatting is the costly part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ui/text.h"

namespace td {

class NumberText {
  public:
    // The pattern must be valid and outlive this (a literal).
    explicit NumberText(std::string_view pattern);

    // Leaves label's text exactly as format_pattern(value, pattern) would set it.
    void show(Text& label, float value);
    // The text last shown.
    std::string_view text() const { return {buf_.data(), len_}; }
    // How many times show() had to format, for tests.
    std::uint64_t formats() const { return formats_; }

  private:
    // The rounded number the text is made of (value times ten to the decimals, rounded half away
    // from zero); false where that cannot be told without formatting.
    bool shown_number(float value, long long& out) const;

    std::string_view pattern_;
    double scale_ = 1.0;  // ten to the number of decimals
    bool keyed_ = false;  // whether number_ describes buf_
    long long number_ = 0;
    std::vector<char> buf_;  // sized for the longest text the pattern can give
    std::size_t len_ = 0;
    std::uint64_t formats_ = 0;
};

}  // namespace td
