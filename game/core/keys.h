// Every key the game keeps in the settings store, spelled once. Components name keys only
// through these constants.
#pragma once

#include <array>
#include <string_view>

namespace game::keys {

// Holds the strings that identify saved values, as compile-time constants. The individual
// constants feed two tables below: plane_owned, indexed by aircraft number, and all, which gathers
// the complete set of 28. The string is what a stored value is found under, so changing one cuts
// the game off from values saved earlier, while renaming a constant affects only the code. A new
// key needs its own constant, an entry in all and a larger array size: too many entries fail to
// compile, too few leave empty ones at the end.
inline constexpr std::string_view p_Cash = "p_Cash";
// HeliController::startSound reads this one as an integer; a negative value leaves the engine
// sound as it was.
inline constexpr std::string_view health_Index = "health_Index";
// The unnumbered key comes first and the suffixes then run from three to seven; no constant exists
// for two.
inline constexpr std::string_view level_Unlocked = "level_Unlocked";
inline constexpr std::string_view level_Unlocked_three = "level_Unlocked_three";
inline constexpr std::string_view level_Unlocked_four = "level_Unlocked_four";
inline constexpr std::string_view level_Unlocked_five = "level_Unlocked_five";
inline constexpr std::string_view level_Unlocked_six = "level_Unlocked_six";
inline constexpr std::string_view level_Unlocked_seven = "level_Unlocked_seven";
inline constexpr std::string_view level_played = "level_played";
inline constexpr std::string_view AdStatus = "AdStatus";
// HeliController::on_start writes 0 here, so a value left by an earlier flight does not carry
// over.
inline constexpr std::string_view Failed = "Failed";
inline constexpr std::string_view Demo = "Demo";
inline constexpr std::string_view SFX = "SFX";
inline constexpr std::string_view BackgroundSound = "BackgroundSound";
// The six aircraft keys sit in plane_owned at the index of their own number, so plane_owned[3] is
// plane_3.
inline constexpr std::string_view plane_1 = "plane_1";
inline constexpr std::string_view plane_2 = "plane_2";
inline constexpr std::string_view plane_3 = "plane_3";
inline constexpr std::string_view plane_4 = "plane_4";
inline constexpr std::string_view plane_5 = "plane_5";
inline constexpr std::string_view plane_6 = "plane_6";
inline constexpr std::string_view lastTime = "lastTime";
// From here to youtube_reward the stored text differs from the constant's name, so search code for
// the constant and saved data for the text.
inline constexpr std::string_view rate_reward = "7HiddenButton";
// This text is a prefix of the next three, which add a final digit, so only an exact match tells
// them apart.
inline constexpr std::string_view instagram_reward = "1HiddenButton";
inline constexpr std::string_view vk_reward = "1HiddenButton1";
inline constexpr std::string_view facebook_reward = "1HiddenButton2";
inline constexpr std::string_view youtube_reward = "1HiddenButton3";
inline constexpr std::string_view EnterShop = "EnterShop";
inline constexpr std::string_view localization = "localization";

// Ownership of aircraft 1 to 6 (aircraft 0 is always owned and has no key).
inline constexpr std::array<std::string_view, 7> plane_owned = {"",      plane_1, plane_2, plane_3,
                                                                plane_4, plane_5, plane_6};

// The full list, for tools and tests.
inline constexpr std::array<std::string_view, 28> all = {p_Cash,
                                                         health_Index,
                                                         level_Unlocked,
                                                         level_Unlocked_three,
                                                         level_Unlocked_four,
                                                         level_Unlocked_five,
                                                         level_Unlocked_six,
                                                         level_Unlocked_seven,
                                                         level_played,
                                                         AdStatus,
                                                         Failed,
                                                         Demo,
                                                         SFX,
                                                         BackgroundSound,
                                                         plane_1,
                                                         plane_2,
                                                         plane_3,
                                                         plane_4,
                                                         plane_5,
                                                         plane_6,
                                                         lastTime,
                                                         rate_reward,
                                                         instagram_reward,
                                                         vk_reward,
                                                         facebook_reward,
                                                         youtube_reward,
                                                         EnterShop,
                                                         localization};

// The value "AdStatus" holds when ads are on; the only value the game writes.
inline constexpr std::string_view kAdStatusOn = "true";

}  // namespace game::keys
