// Interned names: operation and message names become small integer ids once, so dispatch
// compares integers and never strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace td {

class NameId {
  public:
    constexpr NameId() = default;
    static NameId intern(std::string_view text);
    // Looks a name up without adding it; an unknown name gives an invalid id.
    static NameId find(std::string_view text);

    constexpr bool valid() const { return value_ != 0; }
    constexpr std::uint32_t value() const { return value_; }
    const std::string& text() const;

    friend constexpr bool operator==(NameId a, NameId b) { return a.value_ == b.value_; }
    friend constexpr auto operator<=>(NameId a, NameId b) { return a.value_ <=> b.value_; }

  private:
    explicit constexpr NameId(std::uint32_t v) : value_(v) {}
    std::uint32_t value_ = 0;
};

}  // namespace td

template <>
struct std::hash<td::NameId> {
    std::size_t operator()(td::NameId id) const noexcept { return id.value(); }
};
