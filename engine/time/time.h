// Time as the game sees it: scaled and unscaled frame time, game time, the fixed physics step.
// With a time scale of 0 frames still run, scaled time stands still and no physics step runs.
#pragma once

#include <cstdint>

namespace td {

struct Time {
    float delta_time = 0.0f;           // scaled frame time (the fixed step inside physics hooks)
    float unscaled_delta_time = 0.0f;  // real frame time
    float smooth_delta_time = 0.0f;    // unscaled frame time, smoothed over recent frames
    float time_scale = 1.0f;
    double time = 0.0;           // scaled seconds since start: the clock of delayed calls and routines
    double unscaled_time = 0.0;  // real seconds since start
    float fixed_delta_time = 0.02f;
    float maximum_delta_time = 1.0f / 3.0f;  // physics catch-up is capped at this much per frame
    std::uint64_t frame_count = 0;
    int target_frame_rate = -1;  // as asked by the game; the headless driver keeps its own rate
    bool in_physics_step = false;

    // Advances the clocks by one frame of `real_dt` seconds.
    void advance(float real_dt) {
        unscaled_delta_time = real_dt;
        delta_time = real_dt * time_scale;
        smooth_delta_time =
            frame_count == 0 ? real_dt : smooth_delta_time + (real_dt - smooth_delta_time) * 0.2f;
        time += delta_time;
        unscaled_time += real_dt;
        ++frame_count;
    }
};

}  // namespace td
