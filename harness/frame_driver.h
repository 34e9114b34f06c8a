// How a driver that runs frames itself (the campaign's road, a scenario) shares the loop with the
// one who owns it (the window): after every frame it calls the owner back, and the owner takes its
// events, draws and keeps the pace. Nothing stops a driver by throwing through a frame: the callback
// returns false, and the driver stops before the next frame.
#pragma once

#include <functional>

namespace touchdown {

// Called after each frame the driver runs; false: stop now. Empty: nobody to call.
using BetweenFrames = std::function<bool()>;

}  // namespace touchdown
