// Where a frame's input comes from: the device, a script, or a recording. The Input system asks its
// source once per frame, at the start of the frame.
#pragma once

#include <cstdint>

#include "engine/input/input_state.h"

namespace td {

class InputSource {
  public:
    virtual ~InputSource() = default;
    // Writes frame `frame`'s input into `next`, which arrives in its default state; `previous` is
    // what the last frame saw. Must not allocate.
    virtual void fill(InputState& next, const InputState& previous, std::uint64_t frame) = 0;
    // The source this one passes frames on from (a recorder's), or null.
    virtual InputSource* wrapped_source() const { return nullptr; }
};

}  // namespace td
