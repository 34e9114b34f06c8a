// The window driver is linked into a program of its own, touchdown-window, kept beside this binary.
// `touchdown` itself stays one self-contained program that never maps SDL, GL and their dozens of
// libraries, so headless commands start fast; a windowed `play` and a `shot` hand the command line
// over to the window program, which is the same runner with the window driver linked in.
#pragma once

#include <iosfwd>
#include <string>

#include "harness/runtime_setup.h"

namespace touchdown {

struct WindowGameConfig;
struct ShotConfig;

inline constexpr const char* kWindowProgramFile = "touchdown-window";

using WindowPlayEntry = int (*)(const Options&, const WindowGameConfig&, std::ostream&, std::ostream&);
using WindowShotEntry = int (*)(const Options&, const ShotConfig&, std::ostream&, std::ostream&);

struct LinkedWindow {
    WindowPlayEntry play = nullptr;
    WindowShotEntry shot = nullptr;
};

// Called by the window driver's own start-up code in every program that links it in.
void provide_linked_window(WindowPlayEntry play, WindowShotEntry shot);

// The window driver of this program, or nullptr when it is not linked in.
const LinkedWindow* linked_window();

// Replaces this process with the window program from this executable's own folder (never PATH, the
// working directory or the environment; no shell), with the same arguments after argv[0]. Returns
// only when it cannot do that, with `why` saying why in a few words. argv null means the command
// line runs inside a host (a test) that must not be replaced: the window program is never started.
void start_window_program(int argc, const char* const* argv, std::string& why);

}  // namespace touchdown
