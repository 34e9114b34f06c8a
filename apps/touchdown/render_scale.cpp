// Reading and keeping the render scale.
#include "apps/touchdown/render_scale.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/storage/settings_store.h"

namespace touchdown {

// Reads a typed share or percentage, checks it and keeps it in the settings store as a whole
// percent. Typed text passes a character filter, a full parse and a range check before it becomes
// a float, and a stored percent is checked again on reading. Both readers write `why` only when
// they refuse a value, so a caller that tests it must pass in an empty string.
std::optional<float> parse_render_scale(std::string_view text, std::string& why) {
    const bool percent = !text.empty() && text.back() == '%';
    const std::string_view number = percent ? text.substr(0, text.size() - 1) : text;
    // strtod, not from_chars: the WebAssembly build's C++ library has no floating-point from_chars.
    // What from_chars would refuse is refused first: a plus sign, spaces, hexadecimal, inf and nan.
    const std::string digits(number);
    const bool plain = !digits.empty() && digits.find_first_not_of("0123456789.eE-") == std::string::npos;
    char* end = nullptr;
    double value = plain ? std::strtod(digits.c_str(), &end) : 0.0;
    // Allowed characters can still form no number: "1-2" stops the parse early, and "1e999"
    // overflows to infinity.
    if (!plain || end != digits.c_str() + digits.size() || !std::isfinite(value)) {
        why = "expected a number such as 0.5 or 50% (the share of the window's size the 3D view is drawn at)";
        return std::nullopt;
    }
    if (percent) value /= 100.0;
    // Compared after the division, so "50%" passes as 0.5 while "0.5%" becomes 0.005 and is
    // refused.
    if (value < kMinRenderScalePercent / 100.0 || value > 1.0) {
        why = "must lie from 0.25 (25%) to 1 (100%, full size)";
        return std::nullopt;
    }
    return static_cast<float>(value);
}

float stored_render_scale(const td::SettingsStore& store, std::string& why) {
    if (!store.has(kRenderScaleKey)) return 1.0f;
    const auto type = store.type_of(kRenderScaleKey);
    const int percent = store.get_int(kRenderScaleKey);
    if (type != td::SettingsStore::ValueType::kInt || percent < kMinRenderScalePercent || percent > 100) {
        why = "the stored " + std::string(kRenderScaleKey) + " is not a percentage from " +
              std::to_string(kMinRenderScalePercent) + " to 100; drawing at full size";
        return 1.0f;
    }
    return static_cast<float>(percent) / 100.0f;
}

void store_render_scale(td::SettingsStore& store, float scale) {
    // Rounding to a whole percent loses finer steps: 0.333 is stored as 33 and read back as 0.33.
    store.set_int(kRenderScaleKey, static_cast<int>(std::lround(scale * 100.0f)));
}

}  // namespace touchdown
