// The window driver's entry points: looked up by name when the binary loads the module, and handed
// over at start-up where the driver is linked into the program.
#include "apps/touchdown/shot.h"
#include "apps/touchdown/window.h"
#include "apps/touchdown/window_module.h"

extern "C" {

__attribute__((visibility("default"))) int touchdown_window_version() {
    return touchdown::kWindowModuleVersion;
}

__attribute__((visibility("default"))) int touchdown_window_play(const touchdown::Options& options,
                                                                 const touchdown::WindowGameConfig& config,
                                                                 std::ostream& out, std::ostream& err) {
    return touchdown::play_in_window(options, config, out, err);
}

__attribute__((visibility("default"))) int touchdown_window_shot(const touchdown::Options& options,
                                                                 const touchdown::ShotConfig& config,
                                                                 std::ostream& out, std::ostream& err) {
    return touchdown::shot_command(options, config, out, err);
}
}

namespace {

const bool provided = [] {
    touchdown::provide_linked_window(&touchdown_window_play, &touchdown_window_shot);
    return true;
}();

}  // namespace
