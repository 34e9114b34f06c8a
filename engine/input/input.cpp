// Input: one call to the source per frame; the previous frame is kept for sources that need it.
#include "engine/input/input.h"

#include "engine/runtime/engine.h"

namespace td {

void Input::begin_frame(Engine& engine) {
    advance(engine.time().frame_count);
}

void Input::advance(std::uint64_t frame) {
    ++frames_taken_;
    previous_ = current_;
    // Copied from one kept blank state: building a fresh one sets every touch slot field by field.
    static const InputState blank{};
    current_ = blank;
    if (source_) source_->fill(current_, previous_, frame);
}

}  // namespace td
