// Handles to components: a delayed call or routine keeps a handle, not a pointer, so that one
// whose component is gone is dropped silently when it comes due.
#pragma once

#include <cstdint>

namespace td {

struct ComponentHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live component

    bool valid() const { return generation != 0; }
    friend bool operator==(ComponentHandle, ComponentHandle) = default;
};

}  // namespace td
