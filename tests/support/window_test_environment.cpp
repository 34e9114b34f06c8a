// Every window test runs offscreen on Mesa's software renderer with one render thread (so frames
// are the same on every machine) and without a sound device, unless the caller chose otherwise.
#include <cstdlib>

namespace {

const bool environment_set = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "1", 0);
    return true;
}();

}  // namespace
