// What a browser's key (a KeyboardEvent's `key`: "a", "7", " ", "ArrowUp", "Escape"...) is to the
// game, as the desktop maps SDL's keys: the td::Key it is, whether it steers, whether it is the back
// key. Letters count in either case (Shift held or Caps Lock on).
#pragma once

#include <optional>
#include <string_view>

#include "frontend/device_input.h"

namespace td::frontend {

struct DomKey {
    std::optional<Key> key;
    std::optional<DeviceInput::Steer> steer;
    bool back = false;
    // Whether the game takes it, so the page does not also act on it (scroll on arrows or Space).
    bool taken() const { return key.has_value() || steer.has_value() || back; }
};

DomKey dom_key(std::string_view key);

// Feeds one key event to `input`; returns whether the game took the key.
bool feed_dom_key(DeviceInput& input, std::string_view key, bool down, bool repeat);

}  // namespace td::frontend
