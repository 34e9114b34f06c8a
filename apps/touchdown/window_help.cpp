// The window's controls as the runner's help and the README list them; built with or without the
// window layer, so `touchdown play --help` reads the same everywhere.
#include <string>

#include "apps/touchdown/window.h"

namespace touchdown {

std::string window_controls_help() {
    return "Window controls:\n"
           "  mouse / touch        tap and drag the on-screen controls (the mouse is one finger)\n"
           "  arrows or W A S D    steer (moves the joystick knob)\n"
           "  R / Page Up          throttle up        F / Page Down   throttle down\n"
           "  G gear   B brake (hold)   Space boost   H hold (hold)   C camera\n"
           "  Escape               back (pause in a mission, close a panel)\n"
           "  F11 full screen      F12 screenshot to the data directory\n"
           "  controller           left stick steers, right/left trigger throttle up/down,\n"
           "                       A gear, B brake, X boost, Y hold, right shoulder camera, Back = back\n"
           "Recording: `touchdown play --record game.replay` writes the game to game.replay when the\n"
           "window closes; `touchdown replay game.replay` replays it headless and prints the same hash.\n";
}

}  // namespace touchdown
