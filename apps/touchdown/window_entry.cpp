// Hands the window driver to the runner at start-up in every program that links it in (the window
// program, the window tests and benches).
#include "apps/touchdown/shot.h"
#include "apps/touchdown/window.h"
#include "apps/touchdown/window_program.h"

namespace {

const bool provided = [] {
    touchdown::provide_linked_window(&touchdown::play_in_window, &touchdown::shot_command);
    return true;
}();

}  // namespace
