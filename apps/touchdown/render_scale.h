// The render scale, the window's setting for slow machines: the 3D view is drawn at this share of
// the window's width and height and stretched over it, while the canvas stays sharp. The player
// sets it with `touchdown play --render-scale F`, which keeps it in the store for later games.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace td {
class SettingsStore;
}

namespace touchdown {

// The stored setting, in percent of the window's size.
inline constexpr std::string_view kRenderScaleKey = "render_scale";
inline constexpr int kMinRenderScalePercent = 25;

// "0.5", "1", "50%": a share from 0.25 to 1. None, with the reason in `why`, for anything else.
std::optional<float> parse_render_scale(std::string_view text, std::string& why);
// The stored setting; 1 when there is none. A stored value that is no percentage from 25 to 100
// gives 1, with the reason in `why` (the window draws at full size and says so).
float stored_render_scale(const td::SettingsStore& store, std::string& why);
void store_render_scale(td::SettingsStore& store, float scale);

}  // namespace touchdown
