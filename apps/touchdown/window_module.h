// The window driver lives in a module of its own (libtouchdown_window.so beside the binary), so
// headless commands start without loading SDL, GL and their dozens of libraries. The module runs on
// this binary's engine and game code: it leaves those symbols to the executable, which exports them.
#pragma once

#include <iosfwd>
#include <string>

#include "apps/touchdown/runtime_setup.h"

namespace touchdown {

struct WindowGameConfig;
struct ShotConfig;

// Bumped whenever an entry point or a struct passed through one changes.
inline constexpr int kWindowModuleVersion = 1;
inline constexpr const char* kWindowModuleFile = "libtouchdown_window.so";

using WindowPlayEntry = int (*)(const Options&, const WindowGameConfig&, std::ostream&, std::ostream&);
using WindowShotEntry = int (*)(const Options&, const ShotConfig&, std::ostream&, std::ostream&);

struct WindowModule {
    WindowPlayEntry play = nullptr;
    WindowShotEntry shot = nullptr;
};

// Called by the window driver's own start-up code: a program that links the driver in (the window
// tests) uses it as it is and never loads the module.
void provide_linked_window(WindowPlayEntry play, WindowShotEntry shot);

// Loads the module from the folder of this executable (never from PATH, the working directory or
// the environment) once per process, unless the driver is linked in. nullptr when it is missing or unusable;
// `why` then says why in a few words.
const WindowModule* load_window_module(std::string& why);

}  // namespace touchdown

extern "C" {
int touchdown_window_version();
int touchdown_window_play(const touchdown::Options& options, const touchdown::WindowGameConfig& config,
                          std::ostream& out, std::ostream& err);
int touchdown_window_shot(const touchdown::Options& options, const touchdown::ShotConfig& config,
                          std::ostream& out, std::ostream& err);
}
