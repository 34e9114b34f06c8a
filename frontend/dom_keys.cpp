// Browser key names to the game's keys.
#include "frontend/dom_keys.h"

namespace td::frontend {

namespace {
struct Named {
    std::string_view dom;
    Key key;
};
constexpr Named kNamed[] = {{" ", Key::Space},          {"Enter", Key::Enter},
                            {"Tab", Key::Tab},          {"Backspace", Key::Backspace},
                            {"Escape", Key::Escape},    {"ArrowUp", Key::Up},
                            {"ArrowDown", Key::Down},   {"ArrowLeft", Key::Left},
                            {"ArrowRight", Key::Right}, {"PageUp", Key::PageUp},
                            {"PageDown", Key::PageDown}};
}  // namespace

DomKey dom_key(std::string_view name) {
    using Steer = DeviceInput::Steer;
    DomKey k;
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c >= 'a' && c <= 'z') k.key = static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
        if (c >= '0' && c <= '9') k.key = static_cast<Key>(static_cast<int>(Key::Digit0) + (c - '0'));
        if (c == 'a') k.steer = Steer::Left;
        if (c == 'd') k.steer = Steer::Right;
        if (c == 'w') k.steer = Steer::Up;
        if (c == 's') k.steer = Steer::Down;
    }
    for (const Named& n : kNamed)
        if (n.dom == name) k.key = n.key;
    if (name == "ArrowLeft") k.steer = Steer::Left;
    if (name == "ArrowRight") k.steer = Steer::Right;
    if (name == "ArrowUp") k.steer = Steer::Up;
    if (name == "ArrowDown") k.steer = Steer::Down;
    // A keyboard's Escape is the back key, as on the desktop. A phone's back key (and a keyboard's
    // browser-back key) reaches a page as the history going back, which the page turns into it.
    k.back = name == "Escape";
    return k;
}

bool feed_dom_key(DeviceInput& input, std::string_view name, bool down, bool repeat) {
    const DomKey k = dom_key(name);
    if (k.back && down && !repeat) input.press_back();
    if (k.steer) input.steer(*k.steer, down);
    if (k.key) input.set_key(*k.key, down);
    return k.taken();
}

}  // namespace td::frontend
