// A float's bits, for comparing results bit for bit. memcpy, not std::bit_cast: the WebAssembly
// build's C++ library (libc++ 13) has no bit_cast.
#pragma once

#include <cstdint>
#include <cstring>

namespace td_test {

inline std::uint32_t float_bits(float v) {
    std::uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

}  // namespace td_test
