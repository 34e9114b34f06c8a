// The tags the flight rules test, declared once: scene files tag their objects with these, and the
// runner's field check and bot look for the same ones.
#pragma once

#include <string_view>

namespace game::tags {

inline constexpr std::string_view Environment = "Environment";  // ground and scenery
inline constexpr std::string_view Water = "Water";
inline constexpr std::string_view FinishZone = "srazufin";  // entered while moving: landing accepted
inline constexpr std::string_view LandingPad = "landstay";  // stopped on: landing accepted
inline constexpr std::string_view RouteZone = "box_Trig";   // leaving it raises the route alert
inline constexpr std::string_view Player = "Player";

}  // namespace game::tags
