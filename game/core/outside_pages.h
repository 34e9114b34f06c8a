// The outside pages the game opens, each with one address whichever screen opens it: the menu's
// links, the store's page-visit rewards and a mission's rate link all go through this table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace td {
class Engine;
}

namespace game {

enum class OutsidePage { GameStore, DeveloperStore, Instagram, VK, Facebook, YouTube };

struct OutsidePageAddress {
    OutsidePage page;
    std::string_view name;     // for reports
    std::string_view address;  // the setting
};

inline constexpr std::array<OutsidePageAddress, 6> kOutsidePages{{
    {OutsidePage::GameStore, "the game's app-store page", "https://touchdown.example/store/touchdown"},
    {OutsidePage::DeveloperStore, "the maker's developer page", "https://touchdown.example/store/developer"},
    {OutsidePage::Instagram, "the maker's Instagram page", "https://touchdown.example.com/social/instagram"},
    {OutsidePage::VK, "the maker's VK page", "https://touchdown.example.com/social/vk"},
    {OutsidePage::Facebook, "the maker's Facebook page", "https://touchdown.example.com/social/facebook"},
    {OutsidePage::YouTube, "the maker's YouTube channel", "https://touchdown.example.com/social/youtube"},
}};

// In the order of the enumeration, so a page's entry is kOutsidePages[page].
static_assert([] {
    for (std::size_t i = 0; i < kOutsidePages.size(); ++i)
        if (static_cast<std::size_t>(kOutsidePages[i].page) != i) return false;
    return true;
}());

constexpr std::string_view page_address(OutsidePage page) {
    for (const auto& p : kOutsidePages)
        if (p.page == page) return p.address;
    return {};
}

// Opens the page on the engine's device; an engine without one opens nothing.
void open_page(td::Engine& engine, OutsidePage page);

}  // namespace game
