// Interned names of the menu's level-button messages.
#include "game/core/messages.h"

#include <array>
#include <string>

namespace game::messages {

// Turns a level number into its interned message name through a table built on the first call;
// numbers outside 1 to 20 give a default NameId.
td::NameId level_button(int n) {
    static const std::array<td::NameId, 21> ids = [] {
        std::array<td::NameId, 21> out{};
        for (int i = 1; i <= 20; ++i)
            out[static_cast<std::size_t>(i)] = td::NameId::intern("level" + std::to_string(i) + "_Button");
        return out;
    }();
    return n >= 1 && n <= 20 ? ids[static_cast<std::size_t>(n)] : td::NameId();
}

}  // namespace game::messages
