// Names the game sends by broadcast, declared once. Interned on first use of this header's
// accessors, so dispatch compares integers.
#pragma once

#include "engine/core/name.h"

namespace game::messages {

inline td::NameId landingDownGear() {
    static const td::NameId id = td::NameId::intern("landingDownGear");
    return id;
}
inline td::NameId switchCamera() {
    static const td::NameId id = td::NameId::intern("switchCamera");
    return id;
}
inline td::NameId fuel_end_force() {
    static const td::NameId id = td::NameId::intern("fuel_end_force");
    return id;
}
inline td::NameId planecontroller_destroy() {
    static const td::NameId id = td::NameId::intern("planecontroller_destroy");
    return id;
}
// "level1_Button" .. "level20_Button", sent to the menu object.
td::NameId level_button(int n);

}  // namespace game::messages
